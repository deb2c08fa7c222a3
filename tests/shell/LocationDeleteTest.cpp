#include "shell/explorer/DeleteWorker.h"
#include "shell/explorer/LocationDelete.h"
#include "shell/explorer/VolumeMonitor.h"

#include "locations/DeviceStorage.h"
#include "locations/Repository.h"

#include "../support/FakeVolumes.h"
#include "../support/TempTree.h"
#include "HeldWorker.h"
#include "ItemRowsInStep.h"
#include "ModalScript.h"
#include "StartedWindow.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBrush>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <string>

using TallixTest::ItemRowsInStep;
using TallixTest::ModalScript;
namespace fs = std::filesystem;

// Delete of many rows through the window: the files go on a worker while the
// window draws, Cancel keeps what is left listed, and a card taken out stops
// the deletion and leaves no rows of it.
namespace {

// A data folder and a card, each with two dated folders of recordings
// (a data file and its event file).
class LocationDeleteTest : public ::testing::Test, protected TallixTest::StartedWindow {
protected:
    static constexpr int PerFolder = 30;

    void SetUp() override
    {
        m_previous = vtx::Volumes::Install(m_volumes);
        m_card = m_tree.Folder("CARD");
        m_volumes->AddCard(m_card, "LOGGER", 0x1A2B3C);
        for (const std::string root : {"data", "CARD"}) {
            for (const std::string folder : {"20100507", "20100508"}) {
                for (int i = 0; i < PerFolder; ++i) {
                    const std::string name = root + "/" + folder + "/log" + std::to_string(10000 + i);
                    m_tree.File(name + ".dat", "scans");
                    m_tree.File(name + ".evt", "events");
                }
            }
        }
        Launch({std::make_shared<vtx::Repository>("Data", m_tree.Path("data"), vtx::DATA_FOLDER),
                std::make_shared<vtx::DeviceStorage>("LOGGER", m_card, vtx::QRT_7729)});
    }

    void TearDown() override
    {
        CloseWindow();
        vtx::Volumes::Install(m_previous);
    }

    QString DriveName() const { return QString::fromStdString("LOGGER[" + m_card + "]"); }
    Tallix::LocationDelete* Deletes() const { return m_explorer->findChild<Tallix::LocationDelete*>(); }
    QProgressDialog* Progress() const { return m_form->findChild<QProgressDialog*>(QStringLiteral("deleteProgress")); }

    // Chooses location and selects its two folder rows, as the user does before Delete.
    void ChooseFolders(const QString& location)
    {
        Select(location);
        QTreeView& items = *m_lists->items;
        QItemSelection folders;
        for (const QString& folder : {QStringLiteral("20100507"), QStringLiteral("20100508")}) {
            const QModelIndex row = items.model()->index(static_cast<int>(Rows().indexOf(folder)), 0);
            ASSERT_TRUE(row.isValid()) << folder.toStdString() << " not in " << Rows().join('|').toStdString();
            folders.select(row, row);
        }
        items.selectionModel()->select(folders, QItemSelectionModel::ClearAndSelect);
        items.setFocus();
    }

    void PressDelete() { QTest::keyClick(m_lists->items, Qt::Key_Delete); }

    // The recordings of location as its rows list them, all folders open, and
    // as they are on disk below root, both sorted: "20100507/log10000.dat/.evt".
    void ListedAndOnDisk(const QString& location, const std::string& root, QStringList& listed, QStringList& onDisk)
    {
        Select(location);
        ExpandAll();
        QString folder;
        for (const QString& row : Rows()) {
            if (!row.startsWith(QLatin1Char(' ')))
                folder = row;
            else
                listed.append(folder + QLatin1Char('/') + row.trimmed());
        }
        for (const auto& entry : fs::recursive_directory_iterator(m_tree.Path(root))) {
            if (entry.path().extension() != ".dat")
                continue;
            const bool events = fs::exists(fs::path(entry.path()).replace_extension(".evt"));
            onDisk.append(QString::fromStdString(entry.path().parent_path().filename().string() + "/"
                                                 + entry.path().filename().string())
                          + (events ? QStringLiteral("/.evt") : QString()));
        }
        listed.sort();
        onDisk.sort();
    }


    TallixTest::TempHome m_home;
    vtx::test::TempTree m_tree;
    std::string m_card;
    std::shared_ptr<vtx::FakeVolumes> m_volumes = std::make_shared<vtx::FakeVolumes>();
    std::shared_ptr<vtx::Volumes> m_previous;
};

// Holds the deletion's worker before the file after the first `files`.
class HeldDelete : public TallixTest::HeldWorker {
public:
    HeldDelete(Tallix::LocationDelete& deletes, int files)
    {
        QObject::connect(&deletes, &Tallix::LocationDelete::DeleteStarted, &deletes,
                         [this, files](Tallix::DeleteWorker* worker) {
                             HoldIn(worker, &Tallix::DeleteWorker::FileStarted,
                                    [files](int deleted) { return deleted >= files; });
                         });
    }
};

// Delete returns at once. While the worker is held in its first file, the
// window draws (a timer of its thread runs) but takes no input, its close
// box does not close it, and once the deletion has taken a moment the
// progress window counts the files deleted and offers Cancel.
TEST_F(LocationDeleteTest, TheWindowDrawsWhileADeleteRunsAndItsProgressWindowShowsAfterAMoment)
{
    ChooseFolders(QStringLiteral("Data"));
    HeldDelete held(*Deletes(), 0);
    QSignalSpy finished(Deletes(), &Tallix::LocationDelete::Finished);
    PressDelete();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.Holding(); }, 10000));
    EXPECT_FALSE(m_form->isEnabled());
    EXPECT_EQ(m_form->cursor().shape(), Qt::WaitCursor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Progress() && Progress()->isVisible(); }, 10000));
    EXPECT_EQ(Progress()->labelText(), QStringLiteral("0 files deleted"));
    EXPECT_EQ(Progress()->maximum(), 2 * PerFolder);
    EXPECT_TRUE(Progress()->findChild<QPushButton*>()->isEnabled());
    int ticks = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { ++ticks; });
    beat.start(5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 5; }, 5000));
    EXPECT_TRUE(held.Holding());
    EXPECT_FALSE(m_form->close());
    EXPECT_TRUE(finished.isEmpty());

    held.Release();
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(m_form->isEnabled());
    EXPECT_FALSE(Progress());
    EXPECT_TRUE(Rows().isEmpty()) << Rows().join('|').toStdString();
    EXPECT_TRUE(fs::is_empty(m_tree.Path("data")));
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
}

// Cancel pressed while the worker holds before its twenty-first file: the
// twenty files deleted are gone from disk and list, everything else is on
// disk and listed, and a cancel needs no box.
TEST_F(LocationDeleteTest, CancelPartWayLeavesTheListedRowsEqualToTheFilesOnDisk)
{
    ChooseFolders(QStringLiteral("Data"));
    HeldDelete held(*Deletes(), 20);
    ModalScript script;
    QSignalSpy finished(Deletes(), &Tallix::LocationDelete::Finished);
    PressDelete();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.Holding(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Progress() && Progress()->isVisible(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Progress()->labelText() == QStringLiteral("20 files deleted"); }, 5000));
    Progress()->findChild<QPushButton*>()->click();
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(script.titles.isEmpty()) << script.titles.join('|').toStdString();

    QStringList listed, onDisk;
    ListedAndOnDisk(QStringLiteral("Data"), "data", listed, onDisk);
    EXPECT_EQ(onDisk.size(), 2 * PerFolder - 20);
    EXPECT_EQ(onDisk.filter(QStringLiteral("/.evt")).size(), onDisk.size());
    EXPECT_EQ(listed, onDisk);
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
}

// The card goes while its files are deleted: the deletion stops before its
// next file and says why once its end is taken in; the removal, held until
// then, leaves the drive greyed and listing nothing. Put back, the card
// shows what it holds: everything but the files deleted before.
TEST_F(LocationDeleteTest, ACardPulledMidDeleteStopsItWithTheReasonAndLeavesNoStaleRows)
{
    ChooseFolders(DriveName());
    auto* drives = m_explorer->findChild<Tallix::VolumeMonitor*>();
    ASSERT_TRUE(drives);
    HeldDelete held(*Deletes(), 3);
    ModalScript script;
    script.Then(ModalScript::Press(QMessageBox::Ok));
    QSignalSpy finished(Deletes(), &Tallix::LocationDelete::Finished);
    PressDelete();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.Holding(); }, 10000));
    m_volumes->SetReady(m_card, false);
    drives->Rescan();
    // Held meanwhile: the drive's entry is as it was.
    EXPECT_TRUE(Entry(DriveName()).isValid());
    EXPECT_FALSE(Greyed(DriveName()));
    ASSERT_TRUE(finished.wait(30000));

    ASSERT_EQ(script.titles, QStringList({"Delete Stopped"}));
    EXPECT_EQ(script.texts.value(0), QString::fromStdString("The card in " + m_card
                                                            + " was taken out or changed while its files were being "
                                                              "deleted, so the deletion stopped.\n\n"
                                                              "3 files were deleted before it stopped."));
    const QString cardless = QString::fromStdString("[" + m_card + "]");
    EXPECT_TRUE(Greyed(cardless));
    Select(cardless);
    EXPECT_TRUE(Rows().isEmpty()) << Rows().join('|').toStdString();
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));

    m_volumes->SetReady(m_card, true);
    drives->Rescan();
    QStringList listed, onDisk;
    ListedAndOnDisk(DriveName(), "CARD", listed, onDisk);
    EXPECT_EQ(onDisk.size(), 2 * PerFolder - 3);
    EXPECT_EQ(listed, onDisk);
}

// A file the system refuses to delete is named with the system's reason
// and stays listed; the others go.
TEST_F(LocationDeleteTest, AFileThatCannotBeDeletedIsNamedWithTheReasonAndStaysListed)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root deletes whatever the folder's permissions say";
    ::chmod(m_tree.Path("data/20100508").c_str(), 0500);
    ChooseFolders(QStringLiteral("Data"));
    ModalScript script;
    script.Then(ModalScript::Press(QMessageBox::Ok));
    ASSERT_TRUE(TallixTest::Deleted(*m_explorer, [&] { PressDelete(); }));
    ::chmod(m_tree.Path("data/20100508").c_str(), 0700);

    ASSERT_EQ(script.titles, QStringList({"Not Deleted"}));
    EXPECT_TRUE(script.texts.value(0).startsWith(
        QStringLiteral("These items could not be deleted:\n\n20100508/log10029.dat: Permission denied\n")))
        << script.texts.value(0).toStdString();
    QStringList listed, onDisk;
    ListedAndOnDisk(QStringLiteral("Data"), "data", listed, onDisk);
    EXPECT_EQ(onDisk.size(), PerFolder);
    EXPECT_EQ(listed, onDisk);
}

} // namespace
