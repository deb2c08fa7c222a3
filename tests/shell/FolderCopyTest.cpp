#include "shell/explorer/CopyWorker.h"
#include "shell/explorer/FolderMonitor.h"
#include "shell/explorer/LocationDrop.h"
#include "shell/explorer/VolumeMonitor.h"

#include "locations/DeviceStorage.h"
#include "locations/Repository.h"
#include "mkdat/DatFileWriter.h"

#include "../support/FakeVolumes.h"
#include "../support/TempTree.h"
#include "HeldWorker.h"
#include "ItemRowsInStep.h"
#include "ModalScript.h"
#include "StartedWindow.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBrush>
#include <QDeadlineTimer>
#include <QMimeData>
#include <QProgressDialog>
#include <QScreen>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

using TallixTest::ItemRowsInStep;
using TallixTest::ModalScript;

// Recordings collected from a card into a data folder through the window:
// dragged as rows or dropped as folders from another program, copied off the
// window's thread while the window draws, cancelled, and listed as they are
// on disk.
namespace {

void WriteDataFile(const std::string& path)
{
    mkdat::DatDescription description;
    description.postScanCount = 10;
    std::string error;
    ASSERT_TRUE(mkdat::DatFileWriter(description).Write(path, error)) << error;
}

// A card with two recordings in its root and two in its folder 20100508,
// each with its event file, and a data folder with one recording.
class FolderCopyTest : public ::testing::Test, protected TallixTest::StartedWindow {
protected:
    void SetUp() override
    {
        m_previous = vtx::Volumes::Install(m_volumes);
        m_card = m_tree.Folder("CARD");
        m_volumes->AddCard(m_card, "LOGGER", 0x1A2B3C);
        m_tree.Folder("CARD/20100508");
        for (const char* name :
             {"CARD/log00001", "CARD/log00002", "CARD/20100508/log00003", "CARD/20100508/log00004"}) {
            WriteDataFile(m_tree.Path(std::string(name) + ".dat"));
            m_tree.File(std::string(name) + ".evt", "events");
        }
        m_tree.Folder("data");
        WriteDataFile(m_tree.Path("data/a.dat"));
    }

    void TearDown() override
    {
        CloseWindow();
        vtx::Volumes::Install(m_previous);
    }

    void StartWindow()
    {
        Launch({std::make_shared<vtx::Repository>("Data", m_tree.Path("data"), vtx::DATA_FOLDER),
                std::make_shared<vtx::DeviceStorage>("LOGGER", m_card, vtx::QRT_7729)});
        ASSERT_TRUE(ItemRowsInStep(*m_explorer));
    }

    QString DriveName() const { return QString::fromStdString("LOGGER[" + m_card + "]"); }
    bool OnCard(const char* leaf) const { return std::filesystem::exists(m_card + "/" + leaf); }

    // Where the data folder's rules put a recording of the card's 20100508 folder.
    std::string Collected(const std::string& leaf) const { return "data/QRT-00012345/2010-05-08/" + leaf; }

    // The card's folder 20100508 dropped by path, as from another program.
    std::unique_ptr<QMimeData> CardFolder() const
    {
        auto data = std::make_unique<QMimeData>();
        data->setUrls({QUrl::fromLocalFile(QString::fromStdString(m_tree.Path("CARD/20100508")))});
        return data;
    }

    // Waits until the script has answered every window it expected and none is open.
    static bool Answered(const ModalScript& script)
    {
        return QTest::qWaitFor([&] { return script.Done() && !QApplication::activeModalWidget(); });
    }


    QProgressDialog* Progress() const { return m_form->findChild<QProgressDialog*>(QStringLiteral("copyProgress")); }

    // The data folder's rows of recordings below its folders, as the user
    // reads them, and the pairs of data and event files on its disk there,
    // sorted; no temporary file may be left.
    void ListedAndOnDisk(QStringList& listed, QStringList& onDisk)
    {
        Select(QStringLiteral("Data"));
        ExpandAll();
        for (const QString& row : Rows()) {
            if (row.startsWith(QStringLiteral("    log")))
                listed.append(row);
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_tree.Path("data"))) {
            const std::string leaf = entry.path().filename().string();
            EXPECT_FALSE(leaf.ends_with(".tmp")) << leaf;
            if (entry.path().extension() != ".dat" || entry.path().parent_path() == m_tree.Path("data"))
                continue;
            const bool events = std::filesystem::exists(std::filesystem::path(entry.path()).replace_extension(".evt"));
            onDisk.append(QStringLiteral("    %1%2").arg(QString::fromStdString(leaf), events ? "/.evt" : ""));
        }
        listed.sort();
        onDisk.sort();
    }

    // The two recordings of the card's folder are on disk, whole, and listed.
    void ExpectFolderCollected()
    {
        QStringList listed, onDisk;
        ListedAndOnDisk(listed, onDisk);
        EXPECT_EQ(listed, QStringList({"    log00003.dat/.evt", "    log00004.dat/.evt"}));
        EXPECT_EQ(listed, onDisk);
        EXPECT_TRUE(ItemRowsInStep(*m_explorer));
    }

    // The card's row of its folder 20100508, as a drag from the item list carries it.
    std::unique_ptr<QMimeData> CardFolderRow()
    {
        Select(DriveName());
        const int row = static_cast<int>(Rows().indexOf(QStringLiteral("20100508")));
        EXPECT_GE(row, 0) << Rows().join('|').toStdString();
        return std::unique_ptr<QMimeData>(m_lists->items->model()->mimeData({m_lists->items->model()->index(row, 0)}));
    }

    TallixTest::TempHome m_home;
    vtx::test::TempTree m_tree;
    std::string m_card;
    std::shared_ptr<vtx::FakeVolumes> m_volumes = std::make_shared<vtx::FakeVolumes>();
    std::shared_ptr<vtx::Volumes> m_previous;
};

// Holds the copy's worker in its first file until released.
class HeldCopy : public TallixTest::HeldWorker {
public:
    explicit HeldCopy(Tallix::LocationDrop& drops)
    {
        QObject::connect(&drops, &Tallix::LocationDrop::CopyStarted, &drops,
                         [this](Tallix::CopyWorker* worker) { HoldIn(worker, &Tallix::CopyWorker::FileStarted); });
    }
};

TEST_F(FolderCopyTest, ACollectedDataFileIsListedInsideItsFolderNodeAsAFreshReadListsIt)
{
    m_tree.Folder("CARD/20100507");
    WriteDataFile(m_tree.Path("CARD/20100507/log00005.dat"));
    m_tree.File("CARD/20100507/log00005.evt", "events");
    StartWindow();
    Select(DriveName());
    ExpandAll();
    Click(QStringLiteral("  log00005.dat/.evt"));
    const QModelIndexList dragged = m_lists->items->selectionModel()->selectedRows();
    ASSERT_EQ(dragged.size(), 1);
    const std::unique_ptr<QMimeData> data(m_lists->items->model()->mimeData(dragged));

    // Dragged onto the data folder: copied there, which becomes current.
    ASSERT_TRUE(Dropped(QStringLiteral("Data"), *data));
    ASSERT_EQ(m_explorer->CurrentLocation()->Name(), QStringLiteral("Data"));
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
    EXPECT_TRUE(OnCard("20100507/log00005.dat"));
    ExpandAll();
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
    const QStringList collected = Rows();
    const auto copy = std::find_if(collected.begin(), collected.end(), [](const QString& row) {
        return row.trimmed() == QStringLiteral("log00005.dat/.evt");
    });
    ASSERT_NE(copy, collected.end()) << collected.join('|').toStdString();
    EXPECT_TRUE(copy->startsWith(QStringLiteral("  "))) << collected.join('|').toStdString();

    // A fresh read of the folder lists it just so.
    Command("refreshLocationButton")->trigger();
    EXPECT_EQ(Rows(), collected);
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
}

TEST_F(FolderCopyTest, AFolderDraggedFromTheCardNamesTheFilesNotCopiedAndMakesNoEmptyFolder)
{
    m_tree.File(Collected("log00004.dat"), "an older recording");
    StartWindow();
    const std::unique_ptr<QMimeData> data = CardFolderRow();

    ModalScript script;
    script.Then(ModalScript::Press(QMessageBox::Ok));
    ASSERT_TRUE(Dropped(QStringLiteral("Data"), *data));
    ASSERT_TRUE(Answered(script));
    EXPECT_EQ(script.titles, QStringList{"Copy Incomplete"});
    EXPECT_EQ(script.texts.value(0), QString::fromStdString("These files were not copied to Data:\n\n" +
                                                            m_tree.Path("CARD/20100508/log00004.dat") + ": " +
                                                            m_tree.Path(Collected("log00004.dat")) +
                                                            " already exists"));

    EXPECT_EQ(m_tree.Read(Collected("log00004.dat")), "an older recording");
    EXPECT_FALSE(m_tree.Exists(Collected("log00004.evt")));
    EXPECT_TRUE(m_tree.Exists(Collected("log00003.dat")));
    EXPECT_EQ(m_tree.Read(Collected("log00003.evt")), "events");
    EXPECT_FALSE(m_tree.Exists("data/20100508"));
    // The data folder shows what is on its disk.
    ASSERT_EQ(m_explorer->CurrentLocation()->Name(), QStringLiteral("Data"));
    ExpandAll();
    EXPECT_EQ(Rows(), QStringList({"QRT-00012345", "  2010-05-08", "    log00004.dat", "    log00003.dat/.evt",
                                   "a.dat"}));
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
}

TEST_F(FolderCopyTest, AFolderDroppedFromAnotherProgramIsCollectedAsADragFromTheCardIs)
{
    StartWindow();
    const std::unique_ptr<QMimeData> data = CardFolder();
    ModalScript script;
    ASSERT_TRUE(Dropped(QStringLiteral("Data"), *data));
    EXPECT_TRUE(script.titles.isEmpty()) << script.texts.join('|').toStdString();
    for (const char* leaf : {"log00003.dat", "log00003.evt", "log00004.dat", "log00004.evt"})
        EXPECT_TRUE(m_tree.Exists(Collected(leaf))) << leaf;
    EXPECT_FALSE(m_tree.Exists("data/20100508"));
    ASSERT_EQ(m_explorer->CurrentLocation()->Name(), QStringLiteral("Data"));
    ExpandAll();
    EXPECT_EQ(Rows(), QStringList({"QRT-00012345", "  2010-05-08", "    log00004.dat/.evt", "    log00003.dat/.evt",
                                   "a.dat"}));

    // Dropped again, nothing is copied, and the box says so file by file.
    script.Then(ModalScript::Press(QMessageBox::Ok));
    EXPECT_TRUE(Dropped(QStringLiteral("Data"), *data));
    ASSERT_TRUE(Answered(script));
    EXPECT_EQ(script.titles, QStringList{"Copy Incomplete"});
    EXPECT_EQ(script.texts.value(0).count(QStringLiteral(" already exists")), 2) << script.texts.value(0).toStdString();
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
}

// A recording selected with its event file in another program and dropped:
// copied once, listed once, and nothing told as not copied.
TEST_F(FolderCopyTest, ARecordingDroppedWithItsEventFileIsCopiedOnceAndNothingIsToldAsNotCopied)
{
    StartWindow();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(m_tree.Path("CARD/log00001.dat"))),
                  QUrl::fromLocalFile(QString::fromStdString(m_tree.Path("CARD/log00001.evt")))});
    ModalScript script;
    ASSERT_TRUE(Dropped(QStringLiteral("Data"), data));
    EXPECT_TRUE(script.titles.isEmpty()) << script.texts.join('|').toStdString();
    EXPECT_EQ(m_tree.Read("data/log00001.dat"), m_tree.Read("CARD/log00001.dat"));
    EXPECT_EQ(m_tree.Read("data/log00001.evt"), "events");
    ASSERT_EQ(m_explorer->CurrentLocation()->Name(), QStringLiteral("Data"));
    EXPECT_EQ(Rows(), QStringList({"log00001.dat/.evt", "a.dat"}));
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
}

// The drop returns before anything is copied: the program the drag came from
// is free at once. While the worker is held in its first file, the progress
// window with its Cancel is up, the window keeps drawing (a timer of its
// thread runs) but takes no input, and its close box does not close it.
TEST_F(FolderCopyTest, ADropReturnsAtOnceAndTheWindowDrawsWhileTheCopyRuns)
{
    StartWindow();
    HeldCopy held(*Drops());
    QSignalSpy finished(Drops(), &Tallix::LocationDrop::Finished);
    const std::unique_ptr<QMimeData> data = CardFolder();
    ASSERT_TRUE(DropOn(QStringLiteral("Data"), *data));
    EXPECT_FALSE(m_tree.Exists(Collected("log00003.dat")));
    EXPECT_TRUE(finished.isEmpty());

    ASSERT_TRUE(QTest::qWaitFor([&] { return held.Holding(); }, 10000));
    ASSERT_TRUE(Progress());
    EXPECT_TRUE(Progress()->isVisible());
    EXPECT_TRUE(Progress()->findChild<QPushButton*>());
    EXPECT_FALSE(m_form->isEnabled());
    int ticks = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { ++ticks; });
    beat.start(5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 5; }, 5000));
    EXPECT_TRUE(held.Holding());
    EXPECT_FALSE(m_form->close());
    EXPECT_TRUE(m_form->isVisible());

    held.Release();
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_TRUE(m_form->isEnabled());
    EXPECT_FALSE(Progress());
    ExpectFolderCollected();
}

// Drive and folder changes reported while a copy runs wait for it: its
// copies are listed first, then the changes are applied. Here the data
// folder is reported gone (and later back) and the card taken out while the
// worker is held; the copies on disk are listed all the same.
TEST_F(FolderCopyTest, ChangesHeldDuringACopyAreAppliedOnceItsCopiesAreListed)
{
    StartWindow();
    const std::unique_ptr<QMimeData> data = CardFolderRow();
    auto* folders = m_explorer->findChild<Tallix::FolderMonitor*>();
    auto* drives = m_explorer->findChild<Tallix::VolumeMonitor*>();
    ASSERT_TRUE(folders && drives);

    HeldCopy held(*Drops());
    QSignalSpy finished(Drops(), &Tallix::LocationDrop::Finished);
    ASSERT_TRUE(DropOn(QStringLiteral("Data"), *data));
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.Holding(); }, 10000));
    emit folders->FolderRemoved(QString::fromStdString(m_tree.Path("data")));
    m_volumes->SetReady(m_card, false);
    emit drives->DriveRemoved(QString::fromStdString(m_card));
    // Held meanwhile: the card's entry is as it was.
    EXPECT_TRUE(Entry(DriveName()).isValid());
    EXPECT_FALSE(Greyed(DriveName()));
    held.Release();
    ASSERT_TRUE(finished.wait(30000));

    // Applied since: the drive shows no card, the data folder is greyed.
    EXPECT_TRUE(Greyed(QString::fromStdString("[" + m_card + "]")));
    EXPECT_TRUE(Greyed(QStringLiteral("Data")));
    emit folders->FolderRestored(QString::fromStdString(m_tree.Path("data")));
    ExpectFolderCollected();
}

// A long collect shows what it did so far, copies and refusals apart, and
// Cancel is pressed from the worker's own report of its twenty-first file,
// which waits until the press was made, so that file stops at once: the
// files copied before are listed, none is left cut short, and the refusals
// are named.
TEST_F(FolderCopyTest, ALongCollectShowsProgressAndACancelledOneListsWhatWasCopiedAndLeavesNoPartialFile)
{
    constexpr int Count = 1000;
    for (int i = 0; i < Count; ++i) {
        const std::string name = "CARD/20100508/log" + std::to_string(10000 + i);
        std::filesystem::copy_file(m_tree.Path("CARD/20100508/log00003.dat"), m_tree.Path(name + ".dat"));
        m_tree.File(name + ".evt", "events");
    }
    // Collected before, at either end of the folder: whichever comes first is refused.
    for (const int i : {0, 1, 2, 3, 4, 995, 996, 997, 998, 999}) {
        const std::string name = "log" + std::to_string(10000 + i);
        m_tree.File(Collected(name + ".dat"), "an older recording");
        m_tree.File(Collected(name + ".evt"), "older events");
    }
    StartWindow();
    const std::unique_ptr<QMimeData> data = CardFolder();

    QString label;
    bool windowDisabled = false;
    std::atomic<bool> pressed{false};
    QObject::connect(Drops(), &Tallix::LocationDrop::CopyStarted, Drops(), [&](Tallix::CopyWorker* worker) {
        QObject::connect(
            worker, &Tallix::CopyWorker::FileStarted, worker,
            [&, worker](int copied) {
                if (copied < 20 || pressed.exchange(true))
                    return;
                QMetaObject::invokeMethod(
                    Progress(),
                    [&] {
                        label = Progress()->labelText();
                        windowDisabled = !m_form->isEnabled();
                        Progress()->findChild<QPushButton*>()->click();
                    },
                    Qt::QueuedConnection);
                const QDeadlineTimer deadline(20000);
                while (!worker->Cancelled() && !deadline.hasExpired())
                    QThread::msleep(1);
            },
            Qt::DirectConnection);
    });
    ModalScript script;
    script.Then(ModalScript::Press(QMessageBox::Ok));
    ASSERT_TRUE(Dropped(QStringLiteral("Data"), *data));
    ASSERT_TRUE(Answered(script));
    const QRegularExpressionMatch counts =
        QRegularExpression(QStringLiteral("^(\\d+) files copied, (\\d+) not copied\\. Copying .+\\.\\.\\.$")).match(label);
    ASSERT_TRUE(counts.hasMatch()) << label.toStdString();
    EXPECT_EQ(counts.captured(1).toInt(), 20);
    EXPECT_EQ(counts.captured(2).toInt(), 5);
    EXPECT_TRUE(windowDisabled);
    EXPECT_TRUE(m_form->isEnabled());
    EXPECT_EQ(script.titles, QStringList{"Copy Incomplete"});
    EXPECT_EQ(script.texts.value(0).count(QStringLiteral(" already exists")), 5) << script.texts.value(0).toStdString();

    // On disk: whole pairs only, those of the twenty recordings copied and of
    // the ten collected before, and no temporary file. The list shows what is
    // on the disk.
    QStringList listed, onDisk;
    ListedAndOnDisk(listed, onDisk);
    EXPECT_EQ(onDisk.size(), 30);
    EXPECT_EQ(onDisk.filter(QStringLiteral("/.evt")).size(), onDisk.size());
    EXPECT_EQ(listed, onDisk);
    EXPECT_TRUE(ItemRowsInStep(*m_explorer));
}

// The box of a drop that left a thousand files out, each named by a long
// path, fits the screen with its buttons on it (this test runs on a 1024x600
// screen as well): it names the first files and how many more there are, and
// its details name them all.
TEST_F(FolderCopyTest, ABoxOfAThousandFailuresFitsTheScreenWithItsButtons)
{
    StartWindow();
    vtx::CopyFailures failures;
    for (int i = 0; i < 1000; ++i) {
        const std::string leaf = "log" + std::to_string(10000 + i) + ".evt";
        failures.push_back({m_tree.Path("CARD/20100508/" + leaf), m_tree.Path(Collected(leaf)) + " already exists"});
    }
    QRect screen, frame;
    QList<QRect> buttons;
    QString text, details;
    ModalScript script;
    script.Then([&](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        ASSERT_TRUE(box);
        screen = box->screen()->availableGeometry();
        frame = box->frameGeometry();
        for (const QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
            if (button->isVisible())
                buttons.append(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
        }
        text = box->text();
        details = box->detailedText();
        box->button(QMessageBox::Ok)->click();
    });
    Drops()->ReportNotCopied(QStringLiteral("Data"), failures);
    ASSERT_TRUE(Answered(script));

    EXPECT_TRUE(screen.contains(frame)) << frame.height() << " high on " << screen.height();
    EXPECT_EQ(buttons.size(), 2);
    for (const QRect& button : buttons)
        EXPECT_TRUE(screen.contains(button)) << button.y();
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_GT(lines.size(), 3);
    EXPECT_EQ(lines.first(), QStringLiteral("These files were not copied to Data:"));
    const qsizetype named = text.count(QStringLiteral(" already exists"));
    EXPECT_GT(named, 0);
    EXPECT_EQ(lines.last(), QStringLiteral("... and %1 more.").arg(1000 - named));
    EXPECT_EQ(details.count(QStringLiteral(" already exists")), 1000);
}

} // namespace
