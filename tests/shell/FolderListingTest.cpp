#include "shell/explorer/FolderMonitor.h"
#include "shell/explorer/LocationReader.h"

#include "locations/Repository.h"

#include "../support/TempTree.h"
#include "ItemRowsInStep.h"
#include "ReadGate.h"
#include "StartedWindow.h"
#include "TypedSettings.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

// Settings and data folders are read on a worker, as cards are: the window
// keeps drawing and taking input while a folder of thousands of recordings is
// read, shows that it is being read the first time, and lists it once read;
// what the user does meanwhile (choosing another location, an edit, Refresh,
// a drop) is not lost.
namespace {

namespace fs = std::filesystem;

constexpr int Recordings = 2000;

class FolderListingTest : public ::testing::Test, protected TallixTest::StartedWindow {
protected:
    void SetUp() override
    {
        TallixTest::WriteSettings(m_tree.Folder("settings") + "/daily.set", "Daily");
        for (int i = 1; i <= Recordings; ++i)
            m_tree.File("data/" + Recording(i));
        // The settings folder is chosen at the start; the data folder is first read when chosen.
        Launch({std::make_shared<vtx::Repository>("Logger Settings", m_tree.Path("settings"), vtx::SETTINGS_FOLDER),
                std::make_shared<vtx::Repository>("Data", m_tree.Path("data"), vtx::DATA_FOLDER)});
        auto* reader = m_explorer->findChild<Tallix::LocationReader*>();
        m_notice = m_explorer->findChild<QLabel*>(QStringLiteral("readingNotice"));
        ASSERT_TRUE(reader && m_notice);
        reader->SetPace([this](int found) { m_gate.Pass(found); });
    }

    void TearDown() override
    {
        m_gate.Open();
        CloseWindow();
    }

    static std::string Recording(int number)
    {
        char leaf[32];
        std::snprintf(leaf, sizeof leaf, "LOG%05d.DAT", number);
        return leaf;
    }




    // The read is held on its worker while the window's own timers keep
    // firing; the notice tells how far the read got, when it shows.
    ::testing::AssertionResult HeldWhileTheWindowAnswers(int found, bool noticed)
    {
        int ticks = 0;
        QTimer timer;
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start();
        if (!QTest::qWaitFor([&] { return m_gate.Held(); }))
            return ::testing::AssertionFailure() << "the read was not held";
        const int held = ticks;
        if (!QTest::qWaitFor([&] { return ticks > held + 2; }))
            return ::testing::AssertionFailure() << "the window's timer stopped while the read was held";
        // The count is told now and then.
        const QString told = QStringLiteral("Reading Data...\n%1 files found").arg(QLocale().toString(found));
        const bool right = noticed ? QTest::qWaitFor([&] { return m_notice->isVisible() && m_notice->text() == told; })
                                   : !m_notice->isVisible();
        if (!right)
            return ::testing::AssertionFailure() << "notice " << m_notice->isVisible() << " \""
                                                 << m_notice->text().toStdString() << "\"";
        return ::testing::AssertionSuccess();
    }

    TallixTest::TempHome m_home;
    vtx::test::TempTree m_tree;
    TallixTest::ReadGate m_gate;
    QLabel* m_notice = nullptr;
};

} // namespace

TEST_F(FolderListingTest, AFolderOfThousandsIsListedWhileTheWindowKeepsDrawing)
{
    ASSERT_EQ(m_explorer->CurrentLocation()->Name(), QStringLiteral("Logger Settings"));

    // Chosen, the folder shows that it is being read, its details and nothing to act on.
    m_gate.HoldAt(Recordings / 2);
    ClickEntry(QStringLiteral("Data"));
    ASSERT_TRUE(HeldWhileTheWindowAnswers(Recordings / 2, true));
    EXPECT_EQ(m_explorer->CurrentLocation()->Name(), QStringLiteral("Data"));
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_TRUE(m_form->findChild<QWidget*>(QStringLiteral("DataStoreView")));
    EXPECT_FALSE(Command("deleteItemToolStripButton")->isEnabled());
    EXPECT_FALSE(Command("convertToolStripButton")->isEnabled());
    EXPECT_FALSE(m_form->grab().isNull());

    // Read, it is listed and its first row chosen, as a folder chosen is.
    m_gate.Open();
    ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
    const QStringList rows = Rows();
    ASSERT_EQ(rows.size(), Recordings);
    EXPECT_EQ(rows.first(), QString::fromStdString(Recording(Recordings)));
    EXPECT_EQ(rows.last(), QStringLiteral("LOG00001.DAT"));
    EXPECT_FALSE(m_notice->isVisible());
    EXPECT_TRUE(TallixTest::ChosenAndShown(*m_explorer, rows.first()));
    EXPECT_TRUE(TallixTest::ItemRowsInStep(*m_explorer));

    // Chosen again after a recording went, the folder looks at its files on
    // the worker: its rows stay as listed until the look is in, then follow it.
    ClickEntry(QStringLiteral("Logger Settings"));
    fs::remove(m_tree.Path("data/LOG00002.DAT"));
    m_gate.HoldAt(1);
    ClickEntry(QStringLiteral("Data"));
    ASSERT_TRUE(HeldWhileTheWindowAnswers(1, false));
    EXPECT_EQ(Rows().size(), Recordings);
    m_gate.Open();
    ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
    EXPECT_EQ(Rows().size(), Recordings - 1);
    EXPECT_FALSE(Rows().contains(QStringLiteral("LOG00002.DAT")));
    EXPECT_TRUE(TallixTest::ItemRowsInStep(*m_explorer));
}

// Another location chosen while a folder is read is shown at once, and stays
// shown when the read is in; the folder, chosen again, is listed as read.
TEST_F(FolderListingTest, AnotherLocationChosenDuringTheReadIsTheOneShown)
{
    m_gate.HoldAt(Recordings / 2);
    ClickEntry(QStringLiteral("Data"));
    ASSERT_TRUE(HeldWhileTheWindowAnswers(Recordings / 2, true));

    ClickEntry(QStringLiteral("Logger Settings"));
    EXPECT_EQ(m_explorer->CurrentLocation()->Name(), QStringLiteral("Logger Settings"));
    EXPECT_EQ(Rows(), QStringList{"Daily (daily.set)"});
    EXPECT_FALSE(m_notice->isVisible());
    m_gate.Open();
    ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
    EXPECT_EQ(m_explorer->CurrentLocation()->Name(), QStringLiteral("Logger Settings"));
    EXPECT_TRUE(TallixTest::ChosenAndShown(*m_explorer, QStringLiteral("Daily (daily.set)")));
    EXPECT_TRUE(TallixTest::ItemRowsInStep(*m_explorer));

    ClickEntry(QStringLiteral("Data"));
    EXPECT_EQ(Rows().size(), Recordings);
    EXPECT_TRUE(TallixTest::ChosenAndShown(*m_explorer, QString::fromStdString(Recording(Recordings))));
    ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
    EXPECT_EQ(Rows().size(), Recordings);
    EXPECT_TRUE(TallixTest::ItemRowsInStep(*m_explorer));
}

// Refresh pressed while the folder is read, and recordings dropped on it
// meanwhile, are not lost: the folder is read once more after that read, and
// lists what the drop copied in and what changed outside.
TEST_F(FolderListingTest, RefreshAndADropDuringAReadAreNotLost)
{
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "a drop" : "Refresh");
        ClickEntry(QStringLiteral("Data"));
        ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
        const int listed = static_cast<int>(Rows().size());

        m_gate.HoldAt(Recordings / 2);
        Command("refreshLocationButton")->trigger();
        ASSERT_TRUE(HeldWhileTheWindowAnswers(Recordings / 2, false));
        const std::string gone = Recording(drop ? 3 : 1);
        const std::string added = Recording(drop ? 9998 : 9999);
        fs::remove(m_tree.Path("data/" + gone));
        m_tree.File("data/" + added);
        if (drop) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(QString::fromStdString(m_tree.File("outside/log07777.dat")))});
            ASSERT_TRUE(Dropped(QStringLiteral("Data"), data));
            EXPECT_TRUE(Rows().contains(QStringLiteral("log07777.dat")));
        } else {
            Command("refreshLocationButton")->trigger();
        }
        m_gate.Open();
        ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
        const QStringList rows = Rows();
        EXPECT_EQ(rows.size(), listed + (drop ? 1 : 0));
        EXPECT_FALSE(rows.contains(QString::fromStdString(gone)));
        EXPECT_TRUE(rows.contains(QString::fromStdString(added)));
        EXPECT_EQ(rows.contains(QStringLiteral("log07777.dat")), drop);
        EXPECT_TRUE(TallixTest::ItemRowsInStep(*m_explorer));
        ClickEntry(QStringLiteral("Logger Settings"));
        ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
    }
}

// The window stays open to input while a settings folder is read again
// (Refresh, or the look when it is chosen): settings typed meanwhile are still
// on screen and in the record when the read is in, with the row chosen and
// the editor open, and Ctrl+S writes them; where the file was changed from
// outside meanwhile, the save asks before replacing it, and where it was
// deleted, the save writes it again.
TEST_F(FolderListingTest, SettingsTypedDuringTheirFoldersReadAreKeptAndSaved)
{
    const TallixTest::WindowPrompter prompter(m_form.get());
    enum class Outside { Nothing, Changed, Deleted };
    struct Case {
        const char* what;
        bool chosen;
        bool refreshAgain;
        Outside outside;
    };
    const Case cases[] = {
        {"Refresh", false, false, Outside::Nothing},
        {"Refresh pressed again meanwhile", false, true, Outside::Nothing},
        {"Refresh, the file changed from outside", false, false, Outside::Changed},
        {"Refresh, the file deleted from outside", false, false, Outside::Deleted},
        {"chosen again, the file changed from outside", true, false, Outside::Changed},
    };
    const std::string file = m_tree.Path("settings/daily.set");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TallixTest::WriteSettings(file, "Daily");
        Command("refreshLocationButton")->trigger();
        ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
        if (c.chosen) {
            ClickEntry(QStringLiteral("Data"));
            ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
        }

        m_gate.HoldAt(1);
        if (c.chosen)
            ClickEntry(QStringLiteral("Logger Settings"));
        else
            Command("refreshLocationButton")->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_gate.Held(); }));
        if (c.outside == Outside::Changed)
            TallixTest::WriteSettings(file, "Outside");
        else if (c.outside == Outside::Deleted)
            fs::remove(file);
        if (!c.chosen)
            Click(QStringLiteral("Daily (daily.set)"));
        ASSERT_TRUE(TallixTest::ShownNameBox(*m_form));
        ASSERT_EQ(TallixTest::ShownNameBox(*m_form)->text(), QStringLiteral("Daily"));
        QTest::keyClicks(TallixTest::ShownNameBox(*m_form), QStringLiteral(" B"));
        if (c.refreshAgain)
            Command("refreshLocationButton")->trigger();
        m_gate.Open();
        ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));

        const QString name = QStringLiteral("Daily B");
        ASSERT_TRUE(m_explorer->CurrentItem());
        EXPECT_EQ(m_explorer->CurrentItem()->Name(), name);
        EXPECT_TRUE(m_explorer->CurrentItem()->Dirty());
        EXPECT_EQ(Rows(), QStringList{name + QStringLiteral(" (daily.set)")});
        EXPECT_TRUE(TallixTest::ChosenAndShown(*m_explorer, name + QStringLiteral(" (daily.set)")));
        ASSERT_TRUE(TallixTest::ShownNameBox(*m_form));
        EXPECT_EQ(TallixTest::ShownNameBox(*m_form)->text(), name);
        EXPECT_TRUE(TallixTest::ItemRowsInStep(*m_explorer));

        EXPECT_TRUE(TallixTest::SavedByCtrlS(TallixTest::ShownNameBox(*m_form), file, QStringLiteral("daily.set"),
                                             name, c.outside == Outside::Changed));
        EXPECT_FALSE(m_explorer->CurrentItem()->Dirty());
    }
}

// A folder that went while it was listed shows none of its files when chosen;
// back while shown, it is read anew on the worker and listed again.
TEST_F(FolderListingTest, AFolderGoneAndBackWhileShownIsReadAnewOnTheWorker)
{
    auto* folders = m_explorer->findChild<Tallix::FolderMonitor*>();
    ASSERT_TRUE(folders);
    const std::string path = m_tree.Path("data");
    ClickEntry(QStringLiteral("Data"));
    ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
    ASSERT_EQ(Rows().size(), Recordings);

    // The monitor looks at once, not when its watch is told.
    fs::rename(path, m_tree.Path("away"));
    folders->Recheck();
    EXPECT_EQ(m_explorer->CurrentLocation()->Name(), QStringLiteral("Logger Settings"));
    ClickEntry(QStringLiteral("Data"));
    ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
    EXPECT_EQ(m_explorer->CurrentLocation()->Name(), QStringLiteral("Data"));
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_TRUE(TallixTest::ItemRowsInStep(*m_explorer));

    fs::rename(m_tree.Path("away"), path);
    m_gate.HoldAt(Recordings / 2);
    folders->Recheck();
    ASSERT_TRUE(HeldWhileTheWindowAnswers(Recordings / 2, false));
    EXPECT_TRUE(Rows().isEmpty());
    m_gate.Open();
    ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
    EXPECT_EQ(Rows().size(), Recordings);
    EXPECT_TRUE(TallixTest::ItemRowsInStep(*m_explorer));
}
