/*
 * Checks LocationItemAdapter, the per-row wrapper of one location item: display names and hints
 * per kind of item, plain text pass-through, saving, disposal, renaming and notes with the
 * OnDisplayNameChanged signal, the expanded flag, CompareTo ordering and Equals. The fixture lays
 * out a data folder with a dated subfolder, a settings folder and a logger location. Data() looks
 * items up in the data repository's list by path, and Settings() builds in-memory configs owned by
 * a chosen location.
 */
#include "ui/LocationItemAdapter.h"

#include "locations/Location.h"
#include "locations/LocationItemNode.h"
#include "locations/Repository.h"
#include "logger/USB2440QRTConfig.h"
#include "logger/USB2440QRTDeviceInfo.h"
#include "ui/StringConversion.h"

#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace vtx;
using vtx::test::TempTree;

namespace {

class ItemAdapterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // log00012 has a sibling event file; for log00013 the event name is a folder holding
        // inner.txt, and run.csv sits at the top.
        m_tree.File("data/20100507/log00012.dat");
        m_tree.File("data/20100507/log00012.evt");
        m_tree.File("data/20100507/log00013.dat");
        m_tree.File("data/20100507/log00013.evt/inner.txt");
        m_tree.File("data/run.csv");
        m_data = std::make_shared<Repository>("Data", m_tree.Path("data"), DATA_FOLDER);
        m_settingsFolder = std::make_shared<Repository>("Settings", m_tree.Folder("settings"), SETTINGS_FOLDER);
        // A logger location whose path is no folder; configs it owns show the logger forms of
        // names and hints.
        m_logger = std::make_shared<Location>("Logger", "usb-0001", LOGGER_DEVICE);
    }

    LocationItemPtr Data(const std::string& relative)
    {
        // Looks an item up by full path in the repository's data list; tests assert that one was
        // found.
        return m_data->GetItem(m_data->DataLogList(), m_tree.Path("data/" + relative));
    }

    std::shared_ptr<Config> Settings(const std::shared_ptr<Location>& owner, const std::string& relative,
                                     const std::string& name)
    {
        // Built in memory only: file name, name and owner are set, and nothing is written.
        auto settings = std::make_shared<qrt7700::USB2440QRTConfig>(USB2440QRT);
        settings->FileName(m_tree.Path(relative));
        settings->Name(name);
        settings->Loc(owner);
        return settings;
    }

    TempTree m_tree;
    std::shared_ptr<Repository> m_data;
    std::shared_ptr<Repository> m_settingsFolder;
    std::shared_ptr<Location> m_logger;
};

} // namespace

TEST_F(ItemAdapterTest, DisplayNamesAndHintsOfEachKind)
{
    struct Case {
        const char* what;
        LocationItemPtr item;
        std::string name;
        std::string notes;
        QString displayName;
        QString hint;
    };
    // Settings are built unnamed and get each case's name in the loop. A settings file in a folder
    // shows "name (path below the folder)", a logger's shows "name(Log Settings)" with the full
    // path in its hint, and a data file with an event partner appends "/.evt" and then any name in
    // parentheses.
    const Case cases[] = {
        {"settings file", Settings(m_settingsFolder, "settings/sub/a.set", ""), "Daily", "", "Daily (sub/a.set)",
         "File: sub/a.set"},
        {"unnamed settings file", Settings(m_settingsFolder, "settings/a.set", ""), "", "Pumps", "a.set",
         "File: a.set\nNotes: Pumps"},
        {"logger's settings", Settings(m_logger, "x/log_cfg.set", ""), "Daily", "", "Daily(Log Settings)",
         QStringLiteral("File: ") + NetString(m_tree.Path("x/log_cfg.set"))},
        {"logger's unnamed settings", Settings(m_logger, "x/log_cfg.set", ""), "", "", "Log Settings",
         QStringLiteral("File: ") + NetString(m_tree.Path("x/log_cfg.set"))},
        {"device information", std::make_shared<qrt7700::USB2440QRTDeviceInfo>(), "", "", "Device Info", "File: "},
        {"data file with event file", Data("20100507/log00012.dat"), "", "", "log00012.dat/.evt",
         "File: 20100507/log00012.dat"},
        {"named data file", Data("20100507/log00012.dat"), "Tank 3", "", "log00012.dat/.evt (Tank 3)",
         "File: 20100507/log00012.dat"},
        {"event name that is a folder", Data("20100507/log00013.dat"), "", "", "log00013.dat",
         "File: 20100507/log00013.dat"},
        {"CSV file", Data("run.csv"), "", "", "run.csv", "File: run.csv"},
        {"folder node", Data("20100507"), "", "n", "20100507", "File: 20100507\nNotes: n"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.item, nullptr) << c.what;
        // Name and notes are set on every pass, so a case over the same file as an earlier one
        // starts from its own values.
        c.item->Name(c.name);
        c.item->Description(c.notes);
        const LocationItemAdapter adapter(c.item);
        EXPECT_EQ(adapter.DisplayName(), c.displayName) << c.what;
        EXPECT_EQ(adapter.Hint(), c.hint) << c.what;
    }
}

TEST_F(ItemAdapterTest, TextsPassThroughAndADisposedAdapterHasNone)
{
    LocationItemAdapter adapter(Data("20100507/log00012.dat"));
    // FullFileName is the file name alone, RelativePath the path below the folder, and Level 1
    // counts the dated folder above the file.
    EXPECT_EQ(adapter.FullFileName(), QStringLiteral("log00012.dat"));
    EXPECT_EQ(adapter.LocationName(), QStringLiteral("Data"));
    EXPECT_EQ(adapter.Path(), NetString(m_tree.Path("data/20100507/log00012.dat")));
    EXPECT_EQ(adapter.RelativePath(), QStringLiteral("20100507/log00012.dat"));
    EXPECT_EQ(adapter.Type(), DATA_LOG);
    EXPECT_EQ(adapter.Level(), 1);
    EXPECT_FALSE(adapter.IsNode());

    EXPECT_FALSE(adapter.Save()) << "a data file is never written";
    LocationItemAdapter csv(Data("run.csv"));
    // A CSV file can still be copied elsewhere, and the copy exists on disk afterwards.
    EXPECT_TRUE(csv.SaveCopyAs(NetString(m_tree.Path("copy.csv"))));
    EXPECT_TRUE(m_tree.Exists("copy.csv"));

    // After Dispose the adapter has no item, and text and type queries give empty strings and
    // zero.
    adapter.Dispose();
    EXPECT_EQ(adapter.Item(), nullptr);
    EXPECT_EQ(adapter.Name(), QString());
    EXPECT_EQ(adapter.DisplayName(), QString());
    EXPECT_EQ(adapter.Path(), QString());
    EXPECT_EQ(adapter.Type(), 0);
    EXPECT_FALSE(adapter.Save());
}

TEST_F(ItemAdapterTest, RenamingAndNotesMarkModifiedRenamingAnnouncesTheNewRowText)
{
    const auto settings = Settings(m_settingsFolder, "settings/a.set", "Daily");
    LocationItemAdapter adapter(settings);
    EXPECT_EQ(adapter.DisplayName(), QStringLiteral("Daily (a.set)"));
    // Records each emitted OnDisplayNameChanged with its adapter pointer and new row text.
    QSignalSpy spy(&adapter, &LocationItemAdapter::OnDisplayNameChanged);

    // The same name as before: no signal, and the config stays clean.
    adapter.Name(QStringLiteral("Daily"));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(settings->IsDirty());

    adapter.Description(QString());
    EXPECT_FALSE(settings->IsDirty()) << "the same notes again change nothing";
    // Notes are not part of the display name, so there is no signal, but the config becomes dirty.
    adapter.Description(QStringLiteral("Only notes"));
    EXPECT_EQ(settings->Description(), "Only notes");
    EXPECT_TRUE(settings->IsDirty()) << "the notes are saved with the file";
    EXPECT_EQ(spy.count(), 0);
    // Cleared so that the rename below is what makes it dirty.
    settings->SetDirty(false);

    // A change of letter case alone counts as a rename: one signal carrying the adapter and "daily
    // (a.set)", and the config is dirty again.
    adapter.Name(QStringLiteral("daily"));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].value<LocationItemAdapter*>(), &adapter);
    EXPECT_EQ(spy[0][1].toString(), QStringLiteral("daily (a.set)"));
    EXPECT_EQ(settings->Name(), "daily");
    EXPECT_TRUE(adapter.Dirty());
    EXPECT_EQ(adapter.DisplayName(), QStringLiteral("daily (a.set)"));
}

TEST_F(ItemAdapterTest, NodesAndTheirExpandedFlag)
{
    LocationItemAdapter node(Data("20100507"));
    EXPECT_TRUE(node.IsNode());
    EXPECT_EQ(node.Type(), DATA_FOLDER_NODE);
    EXPECT_FALSE(node.IsExpanded());
    // The flag is stored on the wrapped item, not in the adapter.
    node.IsExpanded(true);
    EXPECT_TRUE(node.Item()->IsExpanded());
}

TEST_F(ItemAdapterTest, CompareToIsNotSymmetric)
{
    const LocationItemAdapter top(Data("run.csv"));                        // level 0, CSV
    const LocationItemAdapter deep(Data("20100507/log00012.dat"));         // level 1, data file
    const LocationItemAdapter deeper(Data("20100507/log00013.dat"));       // level 1, data file
    // A deeper other: ascending paths, whatever the types.
    EXPECT_GT(top.CompareTo(deep), 0);
    // Otherwise the higher type code first.
    EXPECT_EQ(deep.CompareTo(top), CSV_LOG - DATA_LOG);
    // Same type and depth: descending paths.
    EXPECT_GT(deep.CompareTo(deeper), 0);
    // Swapping the two reverses the sign.
    EXPECT_LT(deeper.CompareTo(deep), 0);
    EXPECT_EQ(deep.CompareTo(deep), 0);

    // The same file: equal. Paths that differ only in letter case name two
    // files on Linux, so they are not.
    EXPECT_TRUE(deep.Equals(LocationItemAdapter(Data("20100507/log00012.dat"))));
    // A copy of the item that differs only in the letter case of its name and path.
    const auto upper = std::make_shared<LocationItem>(*Data("20100507/log00012.dat"));
    upper->FileNameSafeSet("LOG00012");
    upper->FilePathSafeSet(m_tree.Path("data/20100507/LOG00012.dat"));
    EXPECT_FALSE(deep.Equals(LocationItemAdapter(upper)));
}
