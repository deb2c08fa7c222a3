/*
 * Exercises the view for a data folder's destination path rules. It shows the folder and a fixed
 * sample recording, renders the sample's data and event destination paths from the folder's
 * PathBuilder, and writes each control's change straight into those rules. Filling the controls on
 * open writes nothing; clicks take effect at once, while a typed base name is trimmed and reaches
 * the registry file only when Enter ends the edit. Rules are compared as a seven-field tuple, and
 * one test checks they survive saving and restoring the locations registry.
 */
#include "shell/views/DataStoreView.h"

#include "locations/LocationType.h"
#include "locations/LocationsManager.h"
#include "locations/PathBuilder.h"
#include "locations/Repository.h"

#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <fstream>
#include <functional>
#include <tuple>

using Tallix::DataStoreView;

namespace {

// The seven rules as one comparable value.
auto Rules(const vtx::PathBuilder& rules)
{
    // Each getter is read once, so comparing two tuples catches a change to any of the seven
    // rules.
    return std::make_tuple(rules.DataLogBaseName(), rules.EventBaseName(), rules.FileExtension(),
                           rules.InsertDeviceName(), rules.InsertDeviceSerialNo(), rules.SplitDirectoryDate(),
                           rules.HyphenateDirectoryDate());
}

class DataStoreViewTest : public ::testing::Test {
protected:
    void SetUp() override { NewFolder(); }

    // Each call replaces the folder with a fresh one at the tree root, carrying default rules.
    void NewFolder() { m_folder = std::make_shared<vtx::Repository>("Field Data", m_tree.Root(), vtx::DATA_FOLDER); }

    // A shown view of the folder.
    std::unique_ptr<DataStoreView> Open()
    {
        auto view = std::make_unique<DataStoreView>(m_folder);
        view->show();
        return view;
    }

    template <class Control>
    static Control* Find(const QWidget& view, const char* name)
    {
        // EXPECT rather than ASSERT lets the lookup sit inside expressions; a missing control
        // fails the test naming its object name.
        auto* control = view.findChild<Control*>(QString::fromLatin1(name));
        EXPECT_TRUE(control) << name;
        return control;
    }

    static QString DataLine(const QWidget& view) { return Find<QLabel>(view, "lblDestPath")->text(); }
    static QString EventLine(const QWidget& view) { return Find<QLabel>(view, "lblDestEvt")->text(); }

    static void Type(QLineEdit* box, const QString& text)
    {
        // Selecting all first makes the typed text replace the box's content; keyClicks sends real
        // key events, the way an edit by the user arrives.
        box->selectAll();
        QTest::keyClicks(box, text);
    }

    vtx::test::TempTree m_tree;
    // Holds the registry file.
    vtx::test::TempTree m_store;
    std::shared_ptr<vtx::Repository> m_folder;
};

TEST_F(DataStoreViewTest, ShowsTheFolderAndTheSampleRecording)
{
    const auto view = Open();
    EXPECT_EQ(Find<QLabel>(*view, "lblLocationName")->text(), QStringLiteral("Field Data"));
    EXPECT_EQ(Find<QLabel>(*view, "lblLocationType")->text(), QStringLiteral("Data File Folder"));
    EXPECT_EQ(Find<QLabel>(*view, "lblLocationPath")->text(), QString::fromStdString(m_tree.Root()));
    EXPECT_EQ(Find<QLabel>(*view, "lblExampleDevice")->text(), QStringLiteral("ZT-QRT-7729"));
    EXPECT_EQ(Find<QLabel>(*view, "lblExampleSerialNo")->text(), QStringLiteral("123456789012"));
    EXPECT_EQ(Find<QLabel>(*view, "lblSourcePath")->text(), QStringLiteral("./20100507/log12345.dat"));
    EXPECT_EQ(Find<QLabel>(*view, "lblSourceEvt")->text(), QStringLiteral("./20100507/log12345.evt"));
    // By default the serial number goes in front, the device name does not, the date folder is
    // hyphenated and .dat becomes .csv: ./20100507/log12345.dat turns into
    // ./123456789012/2010-05-07/log12345.csv, and the event file takes the evt base name.
    EXPECT_EQ(DataLine(*view), QStringLiteral("./123456789012/2010-05-07/log12345.csv"));
    EXPECT_EQ(EventLine(*view), QStringLiteral("./123456789012/2010-05-07/evt12345.csv"));
    EXPECT_TRUE(Find<QRadioButton>(*view, "radioHyphenate")->toolTip().contains(QStringLiteral("./YYYY-MM-DD/*")));
}

// Filling the controls by code must not write back, not even a base name with
// white space around it that an edit would trim.
TEST_F(DataStoreViewTest, OpeningTheViewChangesNothing)
{
    struct Case {
        const char* name;
        std::function<void(vtx::PathBuilder&)> set;
        const char* selectedRadio;
    };
    const std::vector<Case> cases = {
        {"defaults", [](vtx::PathBuilder&) {}, "radioHyphenate"},
        {"split, device name, no serial, padded names",
         [](vtx::PathBuilder& r) {
             r.SplitDirectoryDate(true);
             r.InsertDeviceName(true);
             r.InsertDeviceSerialNo(false);
             // Padding and an empty event base name stay as set, since only an edit trims.
             r.DataLogBaseName("  run ");
             r.EventBaseName("");
         },
         "radioSplitDateDir"},
        {"neither date form",
         [](vtx::PathBuilder& r) {
             // With neither date form set, the plain keep option is the radio that must be
             // checked.
             r.HyphenateDirectoryDate(false);
             r.SplitDirectoryDate(false);
         },
         "radioDoNothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewFolder();
        vtx::PathBuilder& rules = *m_folder->PathBuilder();
        c.set(rules);
        const auto before = Rules(rules);
        const auto view = Open();
        // Lets any signal queued while the controls were filled reach the view before the rules
        // are compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(Rules(rules), before);

        // The checked radio, the boxes and the untrimmed texts must all mirror the rules as set.
        EXPECT_TRUE(Find<QRadioButton>(*view, c.selectedRadio)->isChecked());
        EXPECT_EQ(Find<QCheckBox>(*view, "chkIncludeDeviceName")->isChecked(), rules.InsertDeviceName());
        EXPECT_EQ(Find<QCheckBox>(*view, "chkIncludeSerialNo")->isChecked(), rules.InsertDeviceSerialNo());
        EXPECT_EQ(Find<QLineEdit>(*view, "txtDataBase")->text().toStdString(), rules.DataLogBaseName());
        EXPECT_EQ(Find<QLineEdit>(*view, "txtEventBase")->text().toStdString(), rules.EventBaseName());
    }
}

// Each step acts on the view opened with the default rules and leaves its
// change in place for the next one.
TEST_F(DataStoreViewTest, ExampleFollowsEveryOptionAndEachChangeIsWrittenAtOnce)
{
    const auto view = Open();
    vtx::PathBuilder& rules = *m_folder->PathBuilder();
    auto* dataBase = Find<QLineEdit>(*view, "txtDataBase");
    auto* eventBase = Find<QLineEdit>(*view, "txtEventBase");
    auto* keep = Find<QRadioButton>(*view, "radioDoNothing");
    auto* split = Find<QRadioButton>(*view, "radioSplitDateDir");
    auto* hyphenate = Find<QRadioButton>(*view, "radioHyphenate");
    auto* deviceName = Find<QCheckBox>(*view, "chkIncludeDeviceName");
    auto* serialNo = Find<QCheckBox>(*view, "chkIncludeSerialNo");

    struct Step {
        const char* name;
        std::function<void()> act;
        QString data;
        QString event;
    };
    // Steps chain: split acts with the serial still on, so the date becomes 2010/05/07 under it;
    // serial off then acts on the kept form, giving ./20100507/. Typing '  data  ' is trimmed to
    // data, and clearing the data base name leaves the number alone: 12345.csv.
    const std::vector<Step> steps = {
        {"device name on", [&] { deviceName->click(); },
         "./ZT-QRT-7729/123456789012/2010-05-07/log12345.csv", "./ZT-QRT-7729/123456789012/2010-05-07/evt12345.csv"},
        {"device name off", [&] { deviceName->click(); },
         "./123456789012/2010-05-07/log12345.csv", "./123456789012/2010-05-07/evt12345.csv"},
        {"split", [&] { split->click(); },
         "./123456789012/2010/05/07/log12345.csv", "./123456789012/2010/05/07/evt12345.csv"},
        {"keep the same", [&] { keep->click(); },
         "./123456789012/20100507/log12345.csv", "./123456789012/20100507/evt12345.csv"},
        {"serial number off", [&] { serialNo->click(); },
         "./20100507/log12345.csv", "./20100507/evt12345.csv"},
        {"hyphenate", [&] { hyphenate->click(); },
         "./2010-05-07/log12345.csv", "./2010-05-07/evt12345.csv"},
        {"serial number on", [&] { serialNo->click(); },
         "./123456789012/2010-05-07/log12345.csv", "./123456789012/2010-05-07/evt12345.csv"},
        {"data base name typed with spaces", [&] { Type(dataBase, QStringLiteral("  data  ")); },
         "./123456789012/2010-05-07/data12345.csv", "./123456789012/2010-05-07/evt12345.csv"},
        {"event base name", [&] { Type(eventBase, QStringLiteral("events")); },
         "./123456789012/2010-05-07/data12345.csv", "./123456789012/2010-05-07/events12345.csv"},
        {"empty data base name", [&] { dataBase->clear(); },
         "./123456789012/2010-05-07/12345.csv", "./123456789012/2010-05-07/events12345.csv"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(DataLine(*view), step.data);
        EXPECT_EQ(EventLine(*view), step.event);
        // The example is built from the folder's own rules, so they hold the change.
        EXPECT_EQ(QString::fromStdString(rules.GetDestPath("./20100507/log12345.dat", "ZT-QRT-7729", "123456789012")),
                  step.data);
        EXPECT_EQ(QString::fromStdString(rules.GetDestPath("./20100507/log12345.evt", "ZT-QRT-7729", "123456789012")),
                  step.event);
    }
    // After the last step the event base keeps the typed value and the cleared data box stays
    // empty rather than falling back to a default.
    EXPECT_EQ(rules.EventBaseName(), "events");
    EXPECT_EQ(dataBase->text(), QString());
}

TEST_F(DataStoreViewTest, DateChoicesExcludeEachOtherInTheRules)
{
    const auto view = Open();
    const vtx::PathBuilder& rules = *m_folder->PathBuilder();
    // Each date radio sets its own flag and clears the other in the rules; keep the same clears
    // both.
    Find<QRadioButton>(*view, "radioSplitDateDir")->click();
    EXPECT_TRUE(rules.SplitDirectoryDate());
    EXPECT_FALSE(rules.HyphenateDirectoryDate());
    Find<QRadioButton>(*view, "radioHyphenate")->click();
    EXPECT_FALSE(rules.SplitDirectoryDate());
    EXPECT_TRUE(rules.HyphenateDirectoryDate());
    Find<QRadioButton>(*view, "radioDoNothing")->click();
    EXPECT_FALSE(rules.SplitDirectoryDate());
    EXPECT_FALSE(rules.HyphenateDirectoryDate());
}

TEST_F(DataStoreViewTest, TypingTrimsOnlyTheEditedBaseName)
{
    const auto view = Open();
    const vtx::PathBuilder& rules = *m_folder->PathBuilder();
    // Leading and trailing spaces and tabs go, inner spaces stay, and the other base name is
    // untouched.
    Type(Find<QLineEdit>(*view, "txtDataBase"), QStringLiteral("  data  "));
    EXPECT_EQ(rules.DataLogBaseName(), "data");
    EXPECT_EQ(rules.EventBaseName(), "evt");
    Type(Find<QLineEdit>(*view, "txtEventBase"), QStringLiteral("\tev t "));
    EXPECT_EQ(rules.EventBaseName(), "ev t");
    EXPECT_EQ(rules.DataLogBaseName(), "data");
}

// The rules belong to the folder: what the view wrote comes back from the
// registry file, and a view opened on the restored folder shows it.
// Each edit is in the registry file when it ends (a click at once, a base
// name at Enter): the next start finds it without a save at the close.
TEST_F(DataStoreViewTest, EditsReachTheRegistryFileWhenTheyEnd)
{
    const std::string file = m_store.Path("locations.xml");
    vtx::LocationsManager::destroy();
    // The registry is destroyed and restored from a file in the separate store tree, so the later
    // checks can read that file to see what was written.
    vtx::LocationsManager::instance().Restore(file);
    ASSERT_TRUE(vtx::LocationsManager::instance().Add("Field Data", m_tree.Root(), vtx::DATA_FOLDER));
    // Finds the folder by path among the data folders of the registry as it is now, so the same
    // lookup works again after a restore.
    const auto registered = [&]() -> std::shared_ptr<vtx::Location> {
        for (const auto& location : vtx::LocationsManager::instance().GetLocations(vtx::DATA_FOLDER)) {
            if (location->Path() == m_tree.Root())
                return location;
        }
        return nullptr;
    };
    {
        const auto location = registered();
        ASSERT_TRUE(location);
        DataStoreView view(location);
        view.show();
        // Reads the whole registry file as it is on disk at the moment of the call.
        const auto stored = [&file] {
            std::ifstream in(file, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        // A click is written at once: the file holds the new flag before the next step.
        Find<QCheckBox>(view, "chkIncludeDeviceName")->click();
        EXPECT_NE(stored().find("<_insertDeviceName>1<"), std::string::npos);
        Find<QCheckBox>(view, "chkIncludeSerialNo")->click();
        Find<QRadioButton>(view, "radioSplitDateDir")->click();
        EXPECT_NE(stored().find("<_splitDirDate>1<"), std::string::npos);
        // Typing alone leaves the file byte for byte as it was; Enter ends the edit and writes it.
        for (const auto& [box, text] : {std::pair{"txtDataBase", " run "}, std::pair{"txtEventBase", "marks"}}) {
            const std::string before = stored();
            Type(Find<QLineEdit>(view, box), QString::fromLatin1(text));
            EXPECT_EQ(stored(), before);
            QTest::keyClick(Find<QLineEdit>(view, box), Qt::Key_Return);
            EXPECT_NE(stored(), before);
        }
    }
    // Dropping the registry and restoring it from the same file proves the edits were on disk, not
    // only in memory.
    vtx::LocationsManager::destroy();

    vtx::LocationsManager::instance().Restore(file);
    const auto restored = registered();
    ASSERT_TRUE(restored);
    const vtx::PathBuilder& rules = *restored->PathBuilder();
    // ' run ' is stored trimmed; the serial box was clicked off from its default, and split
    // replaced hyphenate.
    EXPECT_EQ(rules.DataLogBaseName(), "run");
    EXPECT_EQ(rules.EventBaseName(), "marks");
    EXPECT_TRUE(rules.InsertDeviceName());
    EXPECT_FALSE(rules.InsertDeviceSerialNo());
    EXPECT_TRUE(rules.SplitDirectoryDate());
    EXPECT_FALSE(rules.HyphenateDirectoryDate());

    DataStoreView view(restored);
    view.show();
    EXPECT_TRUE(Find<QRadioButton>(view, "radioSplitDateDir")->isChecked());
    // The restored rules drive the example: device name, no serial, split date, and the stored
    // base names.
    EXPECT_EQ(DataLine(view), QStringLiteral("./ZT-QRT-7729/2010/05/07/run12345.csv"));
    EXPECT_EQ(EventLine(view), QStringLiteral("./ZT-QRT-7729/2010/05/07/marks12345.csv"));
    // Destroyed again so the registry restored from this test's file does not outlive the test.
    vtx::LocationsManager::destroy();
}

// A base name holds only what the registry file can: a control character,
// typed or pasted, is refused in the box itself.
TEST_F(DataStoreViewTest, ABaseNameTakesNoCharacterTheFileCannotHold)
{
    const auto view = Open();
    const vtx::PathBuilder& rules = *m_folder->PathBuilder();
    for (const char* name : {"txtDataBase", "txtEventBase"}) {
        SCOPED_TRACE(name);
        auto* box = Find<QLineEdit>(*view, name);
        box->clear();
        QTest::keyClicks(box, QStringLiteral("ab"));
        // An insert holding a control character is refused whole, so the c and d around the escape
        // are lost too; a lone high surrogate is refused, while é is accepted.
        box->insert(QStringLiteral("\x01"));
        box->insert(QStringLiteral("c\x1b" "d"));
        box->insert(QString(QChar(0xD800)));
        box->insert(QStringLiteral("\u00e9"));
        EXPECT_EQ(box->text(), QStringLiteral("ab\u00e9"));
    }
    // The rules hold é as its UTF-8 bytes, matching the box's text.
    EXPECT_EQ(rules.DataLogBaseName(), "ab\xc3\xa9");
    EXPECT_EQ(rules.EventBaseName(), "ab\xc3\xa9");
}

TEST_F(DataStoreViewTest, RendersToAPngFile)
{
    const auto view = Open();
    view->resize(560, 460);
    // Device name on, so the picture shows that part of the example.
    Find<QCheckBox>(*view, "chkIncludeDeviceName")->click();
    QCoreApplication::processEvents();
    // TALLIX_SCREENSHOT_DIR comes from the build; mkpath creates the folder when it is missing.
    const QDir folder(QStringLiteral(TALLIX_SCREENSHOT_DIR));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    EXPECT_TRUE(view->grab().save(folder.filePath(QStringLiteral("data-folder-view.png")), "PNG"));
}

} // namespace
