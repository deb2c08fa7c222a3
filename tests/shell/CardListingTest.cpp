#include "shell/explorer/LocationReader.h"
#include "shell/explorer/VolumeMonitor.h"

#include "locations/DeviceStorage.h"
#include "locations/Repository.h"
#include "mkdat/DatFileWriter.h"

#include "../support/FakeVolumes.h"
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
#include <QTest>
#include <QTreeView>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

// A card of thousands of recordings is read on a worker: the window keeps
// drawing and taking input, shows that the card is being read and how far,
// and lists the card once it is read; a card swapped or pulled meanwhile
// leaves no rows of the card that went.
namespace {

namespace fs = std::filesystem;

class CardListingTest : public ::testing::Test, protected TallixTest::StartedWindow {
protected:
    void SetUp() override
    {
        m_card = m_tree.Folder("CARD");
        m_tree.Folder("data");
        m_previous = vtx::Volumes::Install(m_volumes);
        m_volumes->AddCard(m_card, "LOGGER", 0x1A2B3C);
        m_volumes->SetReady(m_card, false);
        Launch({std::make_shared<vtx::Repository>("Data", m_tree.Path("data"), vtx::DATA_FOLDER),
                std::make_shared<vtx::DeviceStorage>("LOGGER", m_card, vtx::QRT_7729)});
        m_monitor = m_explorer->findChild<Tallix::VolumeMonitor*>();
        auto* reader = m_explorer->findChild<Tallix::LocationReader*>();
        m_notice = m_explorer->findChild<QLabel*>(QStringLiteral("readingNotice"));
        ASSERT_TRUE(m_monitor && reader && m_notice);
        reader->SetPace([this](int found) { m_gate.Pass(found); });
    }

    void TearDown() override
    {
        m_gate.Open();
        CloseWindow();
        vtx::Volumes::Install(m_previous);
    }

    // count recordings LOG00001.DAT and on, named name in their headers, and
    // a settings file named settings.
    void WriteCard(int count, const std::string& name, const std::string& settings)
    {
        mkdat::DatDescription description;
        description.name = name;
        description.scans = 1;
        const std::string first = m_card + "/LOG00001.DAT";
        std::string error;
        ASSERT_TRUE(mkdat::DatFileWriter(description).Write(first, error)) << error;
        for (int i = 2; i <= count; ++i) {
            char leaf[32];
            std::snprintf(leaf, sizeof leaf, "/LOG%05d.DAT", i);
            fs::copy_file(first, m_card + leaf);
        }
        TallixTest::WriteSettings(m_card + "/log_cfg.set", settings);
    }


    QString DriveName() const { return QString::fromStdString("LOGGER[" + m_card + "]"); }



    void InsertCard()
    {
        m_volumes->SetReady(m_card, true);
        m_monitor->Rescan();
    }

    // The read is held on its worker while the window answers: the notice
    // tells how far it got.
    ::testing::AssertionResult HeldWhileTheWindowAnswers(int found)
    {
        const QString told = QStringLiteral("Reading %1...\n%2 files found").arg(DriveName(), QLocale().toString(found));
        if (!QTest::qWaitFor([&] { return m_gate.Held() && m_notice->isVisible() && m_notice->text() == told; }))
            return ::testing::AssertionFailure() << "notice " << m_notice->isVisible() << " \""
                                                 << m_notice->text().toStdString() << "\"";
        return ::testing::AssertionSuccess();
    }

    TallixTest::TempHome m_home;
    vtx::test::TempTree m_tree;
    std::string m_card;
    std::shared_ptr<vtx::FakeVolumes> m_volumes = std::make_shared<vtx::FakeVolumes>();
    std::shared_ptr<vtx::Volumes> m_previous;
    TallixTest::ReadGate m_gate;
    Tallix::VolumeMonitor* m_monitor = nullptr;
    QLabel* m_notice = nullptr;
};

} // namespace

TEST_F(CardListingTest, ACardOfThousandsIsListedWhileTheWindowKeepsDrawing)
{
    constexpr int Recordings = 4000;
    WriteCard(Recordings, "Tank", "Daily");
    ASSERT_EQ(m_explorer->CurrentLocation()->Name(), QStringLiteral("Data"));

    // Put in, the card is read at once; chosen meanwhile, it shows that it is
    // being read, its details and nothing to act on.
    m_gate.HoldAt(Recordings / 2);
    InsertCard();
    ClickEntry(DriveName());
    ASSERT_TRUE(HeldWhileTheWindowAnswers(Recordings / 2));
    EXPECT_EQ(m_explorer->CurrentLocation()->Name(), DriveName());
    EXPECT_TRUE(Rows().isEmpty());
    auto* details = m_form->findChild<QLabel*>(QStringLiteral("lblLocationName"));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->text(), DriveName());
    EXPECT_FALSE(Command("deleteItemToolStripButton")->isEnabled());
    EXPECT_FALSE(Command("convertToolStripButton")->isEnabled());
    EXPECT_FALSE(m_form->grab().isNull());

    // Read, it is listed and its first row chosen, as a card chosen is.
    m_gate.Open();
    ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
    const QStringList rows = Rows();
    ASSERT_EQ(rows.size(), Recordings + 1);
    EXPECT_EQ(rows.first(), QStringLiteral("Daily (log_cfg.set)"));
    EXPECT_EQ(rows.last(), QStringLiteral("LOG00001.DAT (Tank)"));
    EXPECT_FALSE(m_notice->isVisible());
    ASSERT_TRUE(m_explorer->CurrentItem());
    EXPECT_EQ(m_explorer->CurrentItem()->DisplayName(), QStringLiteral("Daily (log_cfg.set)"));
    EXPECT_TRUE(TallixTest::ItemRowsInStep(*m_explorer));

    // Chosen again after a recording went, the card is read again on the
    // worker: its rows stay as listed until the read is in, then follow it.
    ClickEntry(QStringLiteral("Data"));
    fs::remove(m_card + "/LOG00002.DAT");
    m_gate.HoldAt(1);
    ClickEntry(DriveName());
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_gate.Held(); }));
    EXPECT_EQ(Rows().size(), Recordings + 1);
    EXPECT_FALSE(m_notice->isVisible());
    m_gate.Open();
    ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
    EXPECT_EQ(Rows().size(), Recordings);
    EXPECT_FALSE(Rows().contains(QStringLiteral("LOG00002.DAT (Tank)")));
    EXPECT_TRUE(TallixTest::ItemRowsInStep(*m_explorer));
}

// Whatever the read of a card found, a card that replaced it or left the
// drive while it ran decides the rows, even before the window hears of it.
TEST_F(CardListingTest, ACardSwappedOrPulledDuringItsReadLeavesNoRowsOfIt)
{
    for (const bool swapped : {true, false}) {
        SCOPED_TRACE(swapped ? "swapped" : "pulled");
        fs::remove_all(m_card);
        fs::create_directory(m_card);
        WriteCard(20, "First", "One");
        m_gate.HoldAt(10);
        InsertCard();
        ClickEntry(DriveName());
        ASSERT_TRUE(HeldWhileTheWindowAnswers(10));

        if (swapped) {
            fs::remove_all(m_card);
            fs::create_directory(m_card);
            WriteCard(2, "Second", "Two");
            m_volumes->Remount(m_card);
        } else {
            m_volumes->SetReady(m_card, false);
        }
        m_gate.Open();
        ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
        const QStringList second{"Two (log_cfg.set)", "LOG00002.DAT (Second)", "LOG00001.DAT (Second)"};
        EXPECT_EQ(Rows(), swapped ? second : QStringList());
        EXPECT_FALSE(m_notice->isVisible());
        EXPECT_TRUE(TallixTest::ItemRowsInStep(*m_explorer));

        // Told, the window shows the same.
        m_monitor->Rescan();
        ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
        const vtx::LocationAdapterPtr drive = m_explorer->FindLocations(vtx::SD_DRIVE).at(0);
        if (swapped) {
            EXPECT_EQ(Rows(), second);
            EXPECT_EQ(m_explorer->CurrentLocation(), drive.get());
        } else {
            EXPECT_NE(m_explorer->CurrentLocation(), drive.get());
            EXPECT_TRUE(drive->Items().empty());
        }
        EXPECT_TRUE(TallixTest::ItemRowsInStep(*m_explorer));
        m_volumes->SetReady(m_card, false);
        m_monitor->Rescan();
        ClickEntry(QStringLiteral("Data"));
    }
}

// Refresh pressed while the card is read waits for that read and reads the
// card once more: a recording deleted after the first read passed it is gone
// from the rows.
TEST_F(CardListingTest, RefreshDuringAReadReadsTheCardAgainAfterIt)
{
    WriteCard(20, "First", "One");
    m_gate.HoldAt(20);
    InsertCard();
    ClickEntry(DriveName());
    ASSERT_TRUE(HeldWhileTheWindowAnswers(20));
    fs::remove(m_card + "/LOG00001.DAT");
    Command("refreshLocationButton")->trigger();
    EXPECT_TRUE(m_notice->isVisible());
    m_gate.Open();
    ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
    const QStringList rows = Rows();
    EXPECT_EQ(rows.size(), 20);
    EXPECT_FALSE(rows.contains(QStringLiteral("LOG00001.DAT (First)")));
    EXPECT_TRUE(TallixTest::ItemRowsInStep(*m_explorer));
}

// The window stays open to input while Refresh reads a card: settings edited
// before it, typed while it runs, or both, are still on screen and in the
// record when the read is in, with the row chosen and the editor open (as
// they are when nothing was edited), and Ctrl+S writes them; where the card's
// file was changed from outside meanwhile, the save asks before replacing it.
TEST_F(CardListingTest, SettingsEditedAroundARefreshReadAreKeptAndSaved)
{
    const TallixTest::WindowPrompter prompter(m_form.get());
    struct Case {
        const char* what;
        QString before;
        QString during;
        bool refreshAgain;
        bool changedOutside;
    };
    const Case cases[] = {
        {"nothing edited", {}, {}, false, false},
        {"edited before and typed during", QStringLiteral(" A"), QStringLiteral(" B"), false, false},
        {"typed during, Refresh pressed again meanwhile", {}, QStringLiteral(" B"), true, false},
        {"typed during, the card's file changed from outside", {}, QStringLiteral(" B"), false, true},
    };
    const std::string file = m_card + "/log_cfg.set";
    WriteCard(20, "First", "Daily");
    InsertCard();
    ClickEntry(DriveName());
    ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TallixTest::WriteSettings(file, "Daily");
        Command("refreshLocationButton")->trigger();
        ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));
        Click(QStringLiteral("Daily (log_cfg.set)"));
        ASSERT_TRUE(TallixTest::ShownNameBox(*m_form));
        ASSERT_EQ(TallixTest::ShownNameBox(*m_form)->text(), QStringLiteral("Daily"));

        QTest::keyClicks(TallixTest::ShownNameBox(*m_form), c.before);
        m_gate.HoldAt(10);
        Command("refreshLocationButton")->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_gate.Held(); }));
        if (c.changedOutside)
            TallixTest::WriteSettings(file, "Outside");
        ASSERT_TRUE(TallixTest::ShownNameBox(*m_form));
        QTest::keyClicks(TallixTest::ShownNameBox(*m_form), c.during);
        if (c.refreshAgain)
            Command("refreshLocationButton")->trigger();
        m_gate.Open();
        ASSERT_TRUE(TallixTest::ReadsTakenIn(*m_explorer));

        const QString name = QStringLiteral("Daily") + c.before + c.during;
        const bool edited = name != QStringLiteral("Daily");
        ASSERT_TRUE(m_explorer->CurrentItem());
        EXPECT_EQ(m_explorer->CurrentItem()->Name(), name);
        EXPECT_EQ(m_explorer->CurrentItem()->Dirty(), edited);
        EXPECT_EQ(Rows().value(0), name + QStringLiteral(" (log_cfg.set)"));
        EXPECT_TRUE(m_lists->items->selectionModel()->isRowSelected(0));
        ASSERT_TRUE(TallixTest::ShownNameBox(*m_form));
        EXPECT_EQ(TallixTest::ShownNameBox(*m_form)->text(), name);
        EXPECT_TRUE(TallixTest::ItemRowsInStep(*m_explorer));
        if (!edited)
            continue;

        EXPECT_TRUE(TallixTest::SavedByCtrlS(TallixTest::ShownNameBox(*m_form), file, QStringLiteral("log_cfg.set"),
                                             name, c.changedOutside));
        EXPECT_FALSE(m_explorer->CurrentItem()->Dirty());
    }
}
