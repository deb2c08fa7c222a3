/*
 * Exercises LocationAdapter over real folders built in a TempTree. Each test wraps a folder in a
 * Repository, reads the adapter's flat row list and turns it into indented text lines, so expected
 * trees can be written as string lists. DataFolderAdapterTest covers expansion, caching, adding,
 * removing and file collection on one fixture folder. The settings tests drive the New command
 * through a ConfigCreator that is installed only for a scope. The last tests check texts per
 * location type and the static adapter lists, which mirror the LocationsManager singleton and so
 * are reset before and after use.
 */
#include "ui/LocationAdapter.h"

#include "locations/LocationsManager.h"
#include "locations/Repository.h"
#include "logger/Config.h"
#include "logger/USB2440QRTConfig.h"
#include "ui/ConfigCreator.h"
#include "ui/StringConversion.h"

#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <algorithm>
#include <filesystem>
#include <functional>

using namespace vtx;
using vtx::test::TempTree;
using Lines = std::vector<std::string>;

namespace {

// One line per row: two spaces per level, the path below root, "/" after a node.
Lines Rows(LocationAdapter& location, const std::string& root)
{
    Lines lines;
    for (const LocationItemAdapterPtr& row : location.Items()) {
        // Indent is two spaces per level: a level-2 row such as b/d/e.dat gets four spaces.
        std::string line(2 * static_cast<std::size_t>(row->Level()), ' ');
        // Cuts the root and its separator by length alone, so every row path must lie below root;
        // with root "/t/data", "/t/data/b/c.dat" becomes "b/c.dat".
        line += StlString(row->Path()).substr(root.size() + 1);
        // The trailing slash is what tells node rows apart in the expected lists.
        if (row->IsNode())
            line += "/";
        lines.push_back(line);
    }
    return lines;
}

// Writes a settings file that reads back as a record of that name.
std::string SettingsFile(const TempTree& tree, const std::string& relative, const std::string& name)
{
    // The name set here is what a settings folder later shows in DisplayName, e.g. "Beta (b.set)".
    qrt7700::USB2440QRTConfig settings(USB2440QRT);
    settings.Name(name);
    // Save writes a single file, so the parent folder is created first for paths such as
    // "elsewhere/b.set".
    std::filesystem::create_directories(std::filesystem::path(tree.Path(relative)).parent_path());
    // EXPECT rather than ASSERT: a failed save is recorded, but the path is still returned.
    EXPECT_TRUE(settings.Save(tree.Path(relative)));
    return tree.Path(relative);
}

// A wizard stand-in: counts its calls and answers with what make gives.
class ScriptedCreator final : public ConfigCreator {
public:
    // make decides the answer of each call; returning nullptr plays a cancelled wizard.
    explicit ScriptedCreator(std::function<std::shared_ptr<Config>(LocationAdapter&)> make) : m_make(std::move(make)) {}
    std::shared_ptr<Config> CreateConfig(LocationAdapter& location) override
    {
        // Counted before make runs, so a cancelled call still shows in calls.
        ++calls;
        return m_make(location);
    }
    // Read by tests to prove the wizard ran once, or never.
    int calls = 0;

private:
    std::function<std::shared_ptr<Config>(LocationAdapter&)> m_make;
};

// Installs a creator globally for its lifetime and installs nullptr on destruction, not any
// earlier creator, so a finished test leaves no wizard behind for the next one.
class ScopedCreator {
public:
    explicit ScopedCreator(std::shared_ptr<ConfigCreator> creator) { ConfigCreator::Install(std::move(creator)); }
    ~ScopedCreator() { ConfigCreator::Install(nullptr); }
};

class DataFolderAdapterTest : public ::testing::Test {
protected:
    // Top-level rows come out as z.dat, b/, a.dat; b holds c.dat and the node d, which holds e.dat
    // and the CSV file f.csv.
    void SetUp() override { Open({"a.dat", "b/c.dat", "b/d/e.dat", "b/d/f.csv", "z.dat"}); }

    // A data folder of these files, in a fresh tree.
    void Open(const Lines& files)
    {
        // Clears any earlier layout so a test can call Open again with other files in the same
        // tree.
        std::filesystem::remove_all(m_tree.Path("data"));
        for (const std::string& file : files)
            m_tree.File("data/" + file);
        // A new Repository and adapter each time, so no expanded flags or cached rows survive from
        // the folder SetUp made.
        m_folder = std::make_shared<Repository>("Data", m_tree.Path("data"), DATA_FOLDER);
        m_adapter = std::make_shared<LocationAdapter>(m_folder);
    }

    // Expands or collapses the node at row index the way the explorer does.
    void Toggle(int index)
    {
        // at() throws on an index past the rows instead of reading beyond them.
        const LocationItemAdapterPtr node = m_adapter->Items().at(static_cast<std::size_t>(index));
        // The item's flag is flipped first and PrepareNodes is then told the new state, so it
        // inserts the children on expanding and drops the visible rows under the node on
        // collapsing.
        node->IsExpanded(!node->IsExpanded());
        m_adapter->PrepareNodes(index, node->IsExpanded());
    }

    Lines Rows() { return ::Rows(*m_adapter, m_tree.Path("data")); }
    // The rows a fresh adapter shows for the same location.
    Lines FreshRows()
    {
        // Built over the same Repository, so expanded flags kept on its items carry over;
        // comparing with Rows() checks that the incremental row edits match a rebuild from
        // scratch.
        LocationAdapter fresh(m_folder);
        return ::Rows(fresh, m_tree.Path("data"));
    }

    TempTree m_tree;
    std::shared_ptr<Repository> m_folder;
    std::shared_ptr<LocationAdapter> m_adapter;
};

} // namespace

TEST_F(DataFolderAdapterTest, RowsShowExpandedNodesDepthFirstAndCollapsingHidesExactlyTheirRows)
{
    // Before any expansion only the three top-level entries show, in descending path order with
    // the node among the files.
    EXPECT_EQ(Rows(), (Lines{"z.dat", "b/", "a.dat"}));
    Toggle(1);
    Toggle(2);
    // Inside a node the child node d comes before the file c.dat, and f.csv comes before e.dat.
    const Lines twoLevels{"z.dat", "b/", "  b/d/", "    b/d/f.csv", "    b/d/e.dat", "  b/c.dat", "a.dat"};
    EXPECT_EQ(Rows(), twoLevels);
    // Counts all visible rows under a node at any depth: row 1 (b/) has b/d/, its two files and
    // b/c.dat, so 4; row 2 (b/d/) has 2.
    EXPECT_EQ(m_adapter->ObtainExpandedChildrenCount(1), 4);
    EXPECT_EQ(m_adapter->ObtainExpandedChildrenCount(2), 2);
    // A file row has no children, and index 7 is one past the seven rows; both give 0 rather than
    // failing.
    EXPECT_EQ(m_adapter->ObtainExpandedChildrenCount(0), 0);
    EXPECT_EQ(m_adapter->ObtainExpandedChildrenCount(7), 0);

    // Collapsing the outer node keeps the inner one's flag: expanding it
    // again brings both levels back at once.
    Toggle(1);
    EXPECT_EQ(Rows(), (Lines{"z.dat", "b/", "a.dat"}));
    Toggle(1);
    EXPECT_EQ(Rows(), twoLevels);
    // A fresh adapter shows the same two levels, so the expanded flags live on the location's
    // items, not in the adapter.
    EXPECT_EQ(FreshRows(), twoLevels);

    Toggle(2);
    // Collapsing b/d/ removes just its two file rows; the rows after it shift up.
    EXPECT_EQ(Rows(), (Lines{"z.dat", "b/", "  b/d/", "  b/c.dat", "a.dat"}));
    // A repeated expansion does not show the children twice; a file row has none.
    m_adapter->Items()[1]->IsExpanded(true);
    // Row 1 is already expanded, so this second expansion must not insert its children again.
    m_adapter->PrepareNodes(1, true);
    // Row 0 is a file and 99 is past the end: both calls leave the rows as they are.
    m_adapter->PrepareNodes(0, true);
    m_adapter->PrepareNodes(99, true);
    EXPECT_EQ(Rows(), (Lines{"z.dat", "b/", "  b/d/", "  b/c.dat", "a.dat"}));
}

TEST_F(DataFolderAdapterTest, RowsAreBuiltOnceAndRefreshedWhileTheFolderIsMissing)
{
    // Items() builds the rows on the first read and hands back the same adapters afterwards.
    const LocationItemAdapterPtr first = m_adapter->Items().front();
    EXPECT_EQ(m_adapter->Items().front(), first);

    // With the folder renamed away, each read of Items() builds new rows, so the front row differs
    // every time.
    std::filesystem::rename(m_tree.Path("data"), m_tree.Path("away"));
    const LocationItemAdapterPtr missing = m_adapter->Items().front();
    EXPECT_NE(missing, first);
    EXPECT_NE(m_adapter->Items().front(), missing) << "a missing folder is refreshed on every read";

    std::filesystem::rename(m_tree.Path("away"), m_tree.Path("data"));
    m_tree.File("data/y.dat");
    // Once the folder is back, the next read rescans it and picks up y.dat, which was written
    // while no rows were cached.
    EXPECT_EQ(Rows(), (Lines{"z.dat", "y.dat", "b/", "a.dat"}));
    const LocationItemAdapterPtr back = m_adapter->Items().front();
    // With the folder present again the rows are cached as before.
    EXPECT_EQ(m_adapter->Items().front(), back);

    m_tree.File("data/x.dat");
    // x.dat is written after caching, so Refresh is what makes the rows rescan and list it.
    m_adapter->Refresh();
    EXPECT_EQ(Rows(), (Lines{"z.dat", "y.dat", "x.dat", "b/", "a.dat"}));
}

TEST_F(DataFolderAdapterTest, AddingByPathTakesDataFilesForEventFilesAndRefusesTheRest)
{
    // b/ is expanded first so the test can check that adding keeps the open node's rows.
    Toggle(1);
    // Only m.evt has a data file of the same stem beside it; only.evt has none.
    m_tree.File("elsewhere/m.dat", "data");
    m_tree.File("elsewhere/m.evt", "events");
    m_tree.File("elsewhere/only.evt");
    m_tree.File("elsewhere/s.set");

    // Adding an event file's path copies its sibling data file into the folder, as the content
    // check on m.dat shows; the new row lands at top level between z.dat and b/.
    EXPECT_TRUE(m_adapter->Add(NetString(m_tree.Path("elsewhere/m.evt"))));
    EXPECT_EQ(m_tree.Read("data/m.dat"), "data");
    EXPECT_EQ(Rows(), (Lines{"z.dat", "m.dat", "b/", "  b/d/", "  b/c.dat", "a.dat"}));
    EXPECT_EQ(Rows(), FreshRows());

    // Refused: a settings file in a data folder, an event file without its data file, and a path
    // that does not exist.
    EXPECT_FALSE(m_adapter->Add(NetString(m_tree.Path("elsewhere/s.set"))));
    EXPECT_FALSE(m_adapter->Add(NetString(m_tree.Path("elsewhere/only.evt"))));
    EXPECT_FALSE(m_adapter->Add(NetString(m_tree.Path("elsewhere/missing.dat"))));
    EXPECT_FALSE(m_tree.Exists("data/s.set"));

    // A file of the folder itself is listed where it belongs, in an open node.
    m_tree.File("data/b/bb.dat");
    // Row 4 is "  b/c.dat" before the add; the new bb.dat row goes after it, at index 5.
    const LocationItemAdapterPtr kept = m_adapter->Items()[4];
    // The file already lies inside the folder and is added by its own path; the expanded node b/
    // lists it among its children.
    EXPECT_TRUE(m_adapter->Add(NetString(m_tree.Path("data/b/bb.dat"))));
    EXPECT_EQ(Rows(), (Lines{"z.dat", "m.dat", "b/", "  b/d/", "  b/c.dat", "  b/bb.dat", "a.dat"}));
    EXPECT_EQ(Rows(), FreshRows());
    EXPECT_EQ(m_adapter->Items()[4], kept) << "rows that stay keep their adapters";
}

TEST_F(DataFolderAdapterTest, CopyingAnItemOfAnotherLocationPlacesItsRowByTheFoldersOrder)
{
    TempTree other;
    other.File("src/q.dat", "recording");
    other.File("src/w.set");
    const auto source = std::make_shared<Repository>("Source", other.Path("src"), DATA_FOLDER);
    LocationAdapter sourceAdapter(source);
    // The source folder holds q.dat and w.set, yet as a data folder it lists just q.dat, so the
    // front row is the data file.
    const LocationItemAdapterPtr q = sourceAdapter.Items().front();
    ASSERT_EQ(StlString(q->Path()), other.Path("src/q.dat"));

    // Adding an item rather than a path copies it from the other location; the rows grow from 3 to
    // 4, in the places a fresh scan gives.
    ASSERT_TRUE(m_adapter->Add(*q));
    EXPECT_EQ(Rows(), FreshRows());
    EXPECT_EQ(Rows().size(), 4u);

    // The same directory seen as a settings folder lists only w.set, which gives a settings item
    // to offer the data folder.
    const auto settingsFolder = std::make_shared<Repository>("S", other.Path("src"), SETTINGS_FOLDER);
    LocationAdapter settingsAdapter(settingsFolder);
    ASSERT_EQ(settingsAdapter.Items().size(), 1u);
    EXPECT_FALSE(m_adapter->Add(*settingsAdapter.Items().front())) << "a data folder takes no settings file";
    EXPECT_EQ(Rows().size(), 4u);
}

TEST_F(DataFolderAdapterTest, ACopiedDataFileIsListedInTheNodeOfItsFolderAsAScanListsIt)
{
    // Items() and its size are read afresh on each pass, so rows inserted by an expansion are
    // visited too and nested nodes open in the same sweep.
    const auto expandAll = [](LocationAdapter& location) {
        for (std::size_t row = 0; row < location.Items().size(); ++row) {
            const LocationItemAdapterPtr item = location.Items()[row];
            if (item->IsNode() && !item->IsExpanded()) {
                item->IsExpanded(true);
                location.PrepareNodes(static_cast<int>(row), true);
            }
        }
    };
    TempTree other;
    other.File("src/20100507/q.dat", "recording");
    LocationAdapter source(std::make_shared<Repository>("Source", other.Path("src"), DATA_FOLDER));
    // The top row of the source is the dated folder node; asking it for its data files yields
    // q.dat, one level down.
    const ItemAdapterList files = source.ObtainAllDataFiles(source.Items().at(0));
    ASSERT_EQ(files.size(), 1u);

    ASSERT_TRUE(m_adapter->Add(*files[0]));
    expandAll(*m_adapter);
    // A separate Repository over the same folder shares no expanded flags, so it is expanded the
    // same way before the rows are compared.
    LocationAdapter scanned(std::make_shared<Repository>("Data", m_tree.Path("data"), DATA_FOLDER));
    expandAll(scanned);
    const Lines rows = Rows();
    EXPECT_EQ(rows, ::Rows(scanned, m_tree.Path("data")));
    // The rules put it into a dated folder: one level down.
    const auto copy = std::find_if(rows.begin(), rows.end(), [](const std::string& row) {
        return row.ends_with("/q.dat");
    });
    ASSERT_NE(copy, rows.end());
    // Exactly two leading spaces means level 1: inside one folder node under the root.
    EXPECT_TRUE(copy->starts_with("  ") && !copy->starts_with("    ")) << *copy;
}

TEST_F(DataFolderAdapterTest, RemovingANodeTakesItsVisibleRowsAndDeletesOnlyIt)
{
    // CSV files in the same layout; expanding rows 1 and 2 gives seven rows.
    Open({"a.csv", "b/c.csv", "b/d/e.csv", "b/d/f.csv", "z.csv"});
    Toggle(1);
    Toggle(2);
    // 7 is one past the last index and -1 is below the first; both are refused without change.
    EXPECT_FALSE(m_adapter->RemoveAt(7)) << "the row count is past the rows";
    EXPECT_FALSE(m_adapter->RemoveAt(-1));
    EXPECT_EQ(Rows().size(), 7u);

    const LocationItemAdapterPtr node = m_adapter->Items()[2];
    // Removing row 2 (b/d/) takes it and its two visible children off the list and deletes the
    // folder with its files.
    EXPECT_TRUE(m_adapter->RemoveAt(2));
    EXPECT_EQ(Rows(), (Lines{"z.csv", "b/", "  b/c.csv", "a.csv"}));
    EXPECT_FALSE(m_tree.Exists("data/b/d"));
    EXPECT_TRUE(m_tree.Exists("data/b/c.csv"));
    // The pointer was taken before removal; it shows the removed adapter lets go of its item.
    EXPECT_EQ(node->Item(), nullptr) << "the removed row's adapter is disposed";

    // Removing a file row deletes just that file.
    EXPECT_TRUE(m_adapter->RemoveAt(0));
    EXPECT_FALSE(m_tree.Exists("data/z.csv"));
    EXPECT_EQ(Rows(), (Lines{"b/", "  b/c.csv", "a.csv"}));
}

TEST_F(DataFolderAdapterTest, WhatCouldNotBeDeletedStaysShown)
{
    // The folder holds a file the node does not list, so the folder stays.
    Open({"a.csv", "b/c.csv", "b/d/e.csv", "b/d/f.csv", "b/d/readme.txt"});
    // After Open the rows are b/ and a.csv; expanding b/ puts b/d/ at row 1, and expanding that
    // shows its two CSV files.
    Toggle(0);
    Toggle(1);
    // The listed files of b/d are deleted, but readme.txt keeps the folder, so the removal reports
    // failure.
    EXPECT_FALSE(m_adapter->RemoveAt(1));
    EXPECT_TRUE(m_tree.Exists("data/b/d/readme.txt"));
    EXPECT_FALSE(m_tree.Exists("data/b/d/e.csv"));
    // The folder row stays, now with no children, and a fresh scan agrees.
    EXPECT_EQ(Rows(), (Lines{"b/", "  b/d/", "  b/c.csv", "a.csv"}));
    EXPECT_EQ(Rows(), FreshRows());
}

TEST_F(DataFolderAdapterTest, IndexOfFindsTheVerySameAdapterOnly)
{
    const ItemAdapterList& rows = m_adapter->Items();
    // IndexOf compares adapter pointers: the row's own adapter is found at 1.
    EXPECT_EQ(m_adapter->IndexOf(rows[1].get()), 1);
    const LocationItemAdapter twin(rows[1]->Item());
    EXPECT_TRUE(twin.Equals(*rows[1]));
    // A second adapter over the same item is Equal but not in the list, so IndexOf gives 3, the
    // row count, as its not-found result; nullptr gives the same.
    EXPECT_EQ(m_adapter->IndexOf(&twin), 3);
    EXPECT_EQ(m_adapter->IndexOf(nullptr), 3);
}

TEST_F(DataFolderAdapterTest, AllDataFilesOfANodeAtAnyDepthInChildOrder)
{
    const ItemAdapterList& rows = m_adapter->Items();
    // rows[1] is the collapsed node b/; its data files are still collected from all depths, and
    // f.csv is left out.
    const ItemAdapterList files = m_adapter->ObtainAllDataFiles(rows[1]);
    Lines paths;
    for (const LocationItemAdapterPtr& file : files)
        paths.push_back(StlString(file->RelativePath()));
    // b/d's file comes before b/c.dat, following the child order the rows use.
    EXPECT_EQ(paths, (Lines{"b/d/e.dat", "b/c.dat"}));
    EXPECT_NE(files.front(), nullptr);

    // For a data file row the result is that row itself, the very same adapter.
    const ItemAdapterList single = m_adapter->ObtainAllDataFiles(rows[0]);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single.front(), rows[0]);
    Toggle(1);
    Toggle(2);
    // After expanding, row 3 is b/d/f.csv; a CSV file yields nothing, and so does nullptr.
    EXPECT_TRUE(m_adapter->ObtainAllDataFiles(m_adapter->Items()[3]).empty()) << "a CSV file";
    EXPECT_TRUE(m_adapter->ObtainAllDataFiles(nullptr).empty());
}

TEST_F(DataFolderAdapterTest, PathRulesLiveInTheLocation)
{
    // Each setter on the adapter writes into the folder's PathBuilder, which is read back below
    // through the rules object.
    m_adapter->DataLogBaseName(QStringLiteral("run"));
    m_adapter->EventLogBaseName(QStringLiteral("ev"));
    m_adapter->IncludeDeviceName(true);
    m_adapter->IncludeSerialNo(false);
    m_adapter->SplitDateDirectory(true);
    const auto rules = m_folder->PathBuilder();
    EXPECT_EQ(rules->DataLogBaseName(), "run");
    EXPECT_EQ(rules->EventBaseName(), "ev");
    EXPECT_TRUE(rules->InsertDeviceName());
    EXPECT_FALSE(rules->InsertDeviceSerialNo());
    EXPECT_TRUE(rules->SplitDirectoryDate());
    EXPECT_FALSE(m_adapter->HyphenateDateDirectory());
    // Hyphenated and split date folders exclude each other: turning hyphenation on turns splitting
    // off.
    m_adapter->HyphenateDateDirectory(true);
    EXPECT_FALSE(m_adapter->SplitDateDirectory());
    EXPECT_EQ(m_adapter->DataLogBaseName(), QStringLiteral("run"));
    EXPECT_EQ(m_adapter->EventLogBaseName(), QStringLiteral("ev"));
    EXPECT_TRUE(m_adapter->IncludeDeviceName());
    EXPECT_FALSE(m_adapter->IncludeSerialNo());

    // The adapter's GetDestPath must give the same path as the rules themselves for the same
    // relative name, device name and serial number.
    const std::string expected = rules->GetDestPath("20100507/log00001.dat", "ZT-QRT-7729", "SN-1");
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(StlString(m_adapter->GetDestPath(QStringLiteral("20100507/log00001.dat"), QStringLiteral("ZT-QRT-7729"),
                                               QStringLiteral("SN-1"))),
              expected);
}

TEST(SettingsFolderAdapterTest, AddsCopiesCreatesAndRemovesSettingsFiles)
{
    TempTree tree;
    // a.set is named Alpha and sits in the settings folder; b.set lies outside it.
    SettingsFile(tree, "settings/a.set", "Alpha");
    const std::string outside = SettingsFile(tree, "elsewhere/b.set", "Beta");
    tree.File("elsewhere/c.dat");
    const auto folder = std::make_shared<Repository>("Settings", tree.Path("settings"), SETTINGS_FOLDER);
    LocationAdapter adapter(folder);
    // The settings folder lists only a.set.
    ASSERT_EQ(adapter.Items().size(), 1u);

    // Adding a settings file by path copies it in; a data file is refused.
    EXPECT_TRUE(adapter.Add(NetString(outside)));
    EXPECT_FALSE(adapter.Add(NetString(tree.Path("elsewhere/c.dat"))));
    ASSERT_EQ(adapter.Items().size(), 2u);
    EXPECT_EQ(adapter.Items()[1]->DisplayName(), QStringLiteral("Beta (b.set)"));

    const auto other = std::make_shared<Repository>("Other", tree.Path("elsewhere"), SETTINGS_FOLDER);
    LocationAdapter otherAdapter(other);
    // b.set already exists in the folder after the add above, so the copy of the other location's
    // item is stored as b0.set.
    EXPECT_TRUE(adapter.Add(*otherAdapter.Items().front()));
    ASSERT_EQ(adapter.Items().size(), 3u);
    EXPECT_EQ(adapter.Items()[2]->DisplayName(), QStringLiteral("Beta (b0.set)"));

    // The New command: nothing without a wizard, nothing when it is cancelled.
    EXPECT_EQ(adapter.Add(SETTINGS_FILE), nullptr);
    {
        const auto cancelled = std::make_shared<ScriptedCreator>([](LocationAdapter&) { return nullptr; });
        ScopedCreator scope(cancelled);
        // A creator that returns nullptr is asked once, and nothing is added.
        EXPECT_EQ(adapter.Add(SETTINGS_FILE), nullptr);
        EXPECT_EQ(cancelled->calls, 1);
        EXPECT_EQ(adapter.Items().size(), 3u);
    }
    const auto wizard = std::make_shared<ScriptedCreator>([](LocationAdapter& location) {
        // Builds the config through the location the adapter wraps, which here is a Repository, so
        // the cast holds.
        return std::dynamic_pointer_cast<Repository>(location.Loc())->NewConfig("Bridge", QRT_7729);
    });
    ScopedCreator scope(wizard);
    // DATA_LOG is not a type this folder creates, so nothing comes back.
    EXPECT_EQ(adapter.Add(DATA_LOG), nullptr);
    // The new config is written to log_cfg.set, gets a row at the end of the list and is no longer
    // dirty.
    const LocationItemAdapterPtr created = adapter.Add(SETTINGS_FILE);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(adapter.IndexOf(created.get()), 3);
    EXPECT_EQ(created->DisplayName(), QStringLiteral("Bridge (log_cfg.set)"));
    EXPECT_TRUE(tree.Exists("settings/log_cfg.set"));
    EXPECT_FALSE(created->Dirty());

    // Removing row 0 deletes a.set and moves the created row from index 3 to 2.
    EXPECT_TRUE(adapter.RemoveAt(0));
    EXPECT_FALSE(tree.Exists("settings/a.set"));
    EXPECT_EQ(adapter.Items().size(), 3u);
    EXPECT_EQ(adapter.Items()[2], created);
}

TEST(NewSettingsTest, ADataFolderOpensNoWizard)
{
    TempTree tree;
    const auto wizard = std::make_shared<ScriptedCreator>([](LocationAdapter&) { return nullptr; });
    ScopedCreator scope(wizard);
    // A data folder returns nullptr for SETTINGS_FILE without asking the installed wizard.
    LocationAdapter adapter(std::make_shared<Repository>("Data", tree.Folder("data"), DATA_FOLDER));
    EXPECT_EQ(adapter.Add(SETTINGS_FILE), nullptr);
    EXPECT_EQ(wizard->calls, 0);

    LocationAdapter notReady(std::make_shared<Repository>("S", tree.Folder("settings"), SETTINGS_FOLDER));
    // A settings folder marked not ready refuses both the New command and adding by path, and the
    // wizard is still never called.
    notReady.IsReady(false);
    EXPECT_FALSE(notReady.IsReady());
    EXPECT_EQ(notReady.Add(SETTINGS_FILE), nullptr);
    EXPECT_FALSE(notReady.Add(NetString(tree.File("x.set"))));
    EXPECT_EQ(wizard->calls, 0);
}

TEST(LocationTextsTest, NamesHintsAndSerialNumbersByType)
{
    struct Case {
        std::int32_t type;
        std::string notes;
        QString typeName;
        QString hint;
    };
    const QString path = QStringLiteral("/data/loc");
    // A hint joins "Path: " (for a logger device "Serial No.: ") with the path, then "Type: " when
    // the type has a name, then "Notes: " when notes are set; a logger device shows no notes.
    const Case cases[] = {
        {SETTINGS_FOLDER, "", "Logger Settings Folder", "Path: /data/loc\nType: Logger Settings Folder"},
        {DATA_FOLDER, "Tank farm", "Data File Folder", "Path: /data/loc\nType: Data File Folder\nNotes: Tank farm"},
        {SD_DRIVE, "", "SD Drive", "Path: /data/loc\nType: SD Drive"},
        // A location of the logger type that is no logger object.
        {LOGGER_DEVICE, "ignored", "Logger Device", "Serial No.: /data/loc\nType: Logger Device"},
        {3, "n", "", "Path: /data/loc\nNotes: n"},
    };
    for (const Case& c : cases) {
        // A plain Location is enough for these texts; no folder is scanned.
        const auto location = std::make_shared<Location>("Loc", StlString(path), c.type);
        location->Description(c.notes);
        LocationAdapter adapter(location);
        EXPECT_EQ(adapter.TypeName(), c.typeName) << c.type;
        EXPECT_EQ(adapter.Hint(), c.hint) << c.type;
        // SerialNo returns the path for every type here.
        EXPECT_EQ(adapter.SerialNo(), path) << c.type;
        EXPECT_EQ(adapter.Name(), QStringLiteral("Loc"));
        EXPECT_EQ(adapter.Type(), c.type);
    }

    LocationAdapter disposed(std::make_shared<Location>("Loc", StlString(path), DATA_FOLDER));
    // Notes set on the adapter are stored on the wrapped location.
    disposed.Description(QStringLiteral("notes"));
    EXPECT_EQ(disposed.Loc()->Description(), "notes");
    // Dispose releases the location; afterwards each query shown falls back to an empty or zero
    // value.
    disposed.Dispose();
    EXPECT_EQ(disposed.Loc(), nullptr);
    EXPECT_EQ(disposed.Type(), 0);
    EXPECT_EQ(disposed.TypeName(), QString());
    EXPECT_TRUE(disposed.Items().empty());
    EXPECT_FALSE(disposed.IsReady());
    // Its name stays, for messages about a location that went.
    EXPECT_EQ(disposed.Name(), QStringLiteral("Loc"));
}

TEST(LocationListsTest, BuiltOnceFromTheRegistryAndChangedByCreateAndRemove)
{
    TempTree tree;
    // Both singletons are reset first, so the adapter lists are built from the three locations
    // registered below only.
    LocationAdapter::Destroy();
    LocationsManager::destroy();
    auto& registry = LocationsManager::instance();
    const auto data1 = std::make_shared<Repository>("D1", tree.Folder("d1"), DATA_FOLDER);
    const auto settings = std::make_shared<Repository>("S", tree.Folder("s"), SETTINGS_FOLDER);
    const auto data2 = std::make_shared<Repository>("D2", tree.Folder("d2"), DATA_FOLDER);
    ASSERT_TRUE(registry.Add(data1));
    ASSERT_TRUE(registry.Add(settings));
    ASSERT_TRUE(registry.Add(data2));

    LocationAdapterList& all = LocationAdapter::Locations();
    ASSERT_EQ(all.size(), 3u);
    // Settings folders are listed before data folders; within a type the order of registration
    // holds.
    EXPECT_EQ(all[0]->Loc(), settings);
    EXPECT_EQ(all[1]->Loc(), data1);
    EXPECT_EQ(all[2]->Loc(), data2);
    // Locations() builds its list once and returns the same object later.
    EXPECT_EQ(&LocationAdapter::Locations(), &all);
    // DataLocations holds the very adapters of Locations(), not copies.
    const LocationAdapterList& data = LocationAdapter::DataLocations();
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0], all[1]);
    EXPECT_EQ(data[1], all[2]);

    // A new data folder joins both lists at their ends; the registry refuses
    // a duplicate and a type it does not know.
    const LocationAdapterPtr created =
        LocationAdapter::Create(QStringLiteral("D3"), NetString(tree.Folder("d3")), DATA_FOLDER);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(all.back(), created);
    EXPECT_EQ(data.back(), created);
    // Create also registers the location, which appears at the end of the registry's data list.
    EXPECT_EQ(registry.GetLocations(DATA_FOLDER).back(), created->Loc());
    // The same folder as D3 under another name is refused, and so is type 3, which the registry
    // does not know.
    EXPECT_EQ(LocationAdapter::Create(QStringLiteral("again"), NetString(tree.Path("d3")), DATA_FOLDER), nullptr);
    EXPECT_EQ(LocationAdapter::Create(QStringLiteral("odd"), NetString(tree.Folder("odd")), 3), nullptr);
    const LocationAdapterPtr settings2 =
        LocationAdapter::Create(QStringLiteral("S2"), NetString(tree.Folder("s2")), SETTINGS_FOLDER);
    ASSERT_NE(settings2, nullptr);
    // 3 + D3 + S2 = 5 in all, and 2 + D3 = 3 data folders.
    EXPECT_EQ(all.size(), 5u);
    EXPECT_EQ(data.size(), 3u);
    // Both are removed so the lists are back to their three starting entries for the checks below.
    LocationAdapter::Remove(created);
    LocationAdapter::Remove(settings2);

    const LocationAdapterPtr removed = all[1];
    // all[1] is D1; Remove disposes its adapter and drops it from both lists and the registry, yet
    // leaves its folder on disk. Remove(nullptr) changes nothing.
    LocationAdapter::Remove(removed);
    LocationAdapter::Remove(nullptr);
    EXPECT_EQ(removed->Loc(), nullptr);
    ASSERT_EQ(all.size(), 2u);
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0]->Loc(), data2);
    EXPECT_EQ(registry.GetLocations(DATA_FOLDER), LocationList{data2});
    EXPECT_TRUE(tree.Exists("d1"));

    const LocationAdapterPtr kept = all[0];
    // Destroy disposes each adapter still listed.
    LocationAdapter::Destroy();
    EXPECT_EQ(kept->Loc(), nullptr);
    LocationsManager::destroy();
    // With the registry gone too, Locations() builds again and finds nothing.
    EXPECT_TRUE(LocationAdapter::Locations().empty());
    // Leaves no static adapter list behind for other tests.
    LocationAdapter::Destroy();
}
