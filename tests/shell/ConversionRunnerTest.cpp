/*
 * Drives the conversion runner against a fake export engine and checks what the user sees. During
 * a run the owning window is disabled and a progress dialog shows the file count; both are given
 * back when Finished is signalled. Files are gathered into ConversionFiles, which drops repeated
 * paths, and are handed to Start either as a labelled list or as explorer rows. The fake exporter
 * records each file's path and settings object under a mutex and returns whatever outcome a test
 * scripts. A second fixture runs the same flow through the main window's Convert Data action, and
 * a last test drives the worker directly to check that progress signals are coalesced.
 */
#include "shell/conversion/ConversionRunner.h"

#include "../support/FakeDeviceMonitor.h"
#include "../support/ScriptedPrompter.h"
#include "../support/TempTree.h"
#include "ExplorerLists.h"
#include "TempHome.h"
#include "datalog/DataLog.h"
#include "datalog/ExportMonitor.h"
#include "datalog/ExportPrompts.h"
#include "locations/LocationsManager.h"
#include "locations/Repository.h"
#include "logger/USB2440QRTConfig.h"
#include "mkdat/DatFileWriter.h"
#include "shell/TallixViewForm.h"
#include "shell/conversion/ProgressDialog.h"
#include "shell/explorer/LocationsExplorer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTreeView>
#include <QPushButton>
#include <QSignalSpy>
#include <QWidget>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace {

using Outcome = Tallix::FileExporter::Outcome;

// Stands in for the conversion engine: records what it was given and lets a
// test decide each file's outcome.
class FakeExporter final : public Tallix::FileExporter {
public:
    // One call's record: the file's path and the settings object it came with, compared by pointer
    // so a test can tell settings shared by the runner from a file's own.
    struct Seen {
        std::string path;
        std::shared_ptr<vtx::Config> settings;
    };
    // Scripted result per file, called with the log and the run's monitor; when it is empty every
    // file is reported Converted.
    std::function<Tallix::FileExporter::Result(vtx::DataLog&, vtx::ExportMonitor&)> onExport;

    // Records the call before asking the script, so a file that later fails or stops the run still
    // counts in seen(); the lock guards m_seen because the cancel test shows Export running while
    // the test's thread pumps events.
    Result Export(vtx::DataLog& log, const std::string&, vtx::ExportMonitor& monitor) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_seen.push_back({log.FilePath(), log.Config()});
        }
        // Result is built straight from an Outcome, so scripts may return either a bare outcome or
        // a full Result with a reason.
        return onExport ? onExport(log, monitor) : Outcome::Converted;
    }
    // Returns a copy taken under the lock, so the caller can iterate it without holding the mutex.
    std::vector<Seen> seen()
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    std::mutex m_mutex;
    std::vector<Seen> m_seen;
};

// A data folder that counts its refreshes and then does the normal refresh, so a test can check
// how often a run refreshes each destination.
class CountingFolder final : public vtx::Repository {
public:
    using Repository::Repository;
    void RefreshDataList() override
    {
        ++refreshes;
        Repository::RefreshDataList();
    }
    int refreshes = 0;
};

// Each call makes a distinct settings object of one logger model with the given GUID, so pointer
// equality later can only come from sharing done by the runner.
std::shared_ptr<vtx::Config> Settings(const std::string& guid)
{
    auto settings = std::make_shared<vtx::qrt7700::USB2440QRTConfig>(vtx::USB2440QRT);
    settings->GUID(guid);
    return settings;
}

class ConversionRunnerTest : public ::testing::Test {
protected:
    // The locations registry is a process-wide singleton; destroying it after each test keeps
    // destinations registered by one test out of the next.
    ~ConversionRunnerTest() override { vtx::LocationsManager::destroy(); }

    // A data file with its settings and the settings image of its header.
    std::shared_ptr<vtx::DataLog> Log(const std::string& name, std::shared_ptr<vtx::Config> settings,
                                      const std::string& serialNo = {}, const std::vector<std::uint16_t>& image = {})
    {
        auto log = std::make_shared<vtx::DataLog>();
        // The file is created in the temporary tree, so it exists unless a test removes it.
        log->FileName(m_tree.File("in/" + name + ".dat"));
        log->Config(std::move(settings));
        log->SerialNo(serialNo);
        // The image is held as 16-bit words while Image takes a byte count, hence the doubling:
        // {1, 2} gives 4 bytes, and an empty image gives a count of zero.
        log->Image(image.data(), static_cast<std::uint32_t>(2 * image.size()));
        return log;
    }

    // Runs the files to the end; the runner's window must be back then.
    void Run(const std::vector<std::shared_ptr<vtx::DataLog>>& logs)
    {
        // Each log is labelled with its own FileName, which is the label the end-of-run box prints
        // before a reason.
        Tallix::ConversionFiles files;
        for (const auto& log : logs)
            files.Append(log, QString::fromStdString(log->FileName()));
        QSignalSpy finished(&m_runner, &Tallix::ConversionRunner::Finished);
        ASSERT_TRUE(m_runner.Start(QStringLiteral("in"), files));
        // Start disables the window and shows a dialog sized to the file count before it returns,
        // so these checks need no event processing.
        EXPECT_FALSE(m_window.isEnabled());
        ASSERT_NE(m_runner.Progress(), nullptr);
        EXPECT_TRUE(m_runner.Progress()->isVisible());
        EXPECT_EQ(m_runner.Progress()->FileCount(), static_cast<int>(logs.size()));
        // The spy's wait runs an event loop for up to 20 seconds; once Finished arrives the
        // window, its cursor and the dialog must all be back at rest.
        ASSERT_TRUE(finished.wait(20000));
        EXPECT_TRUE(m_window.isEnabled());
        EXPECT_EQ(m_runner.Progress(), nullptr);
        EXPECT_FALSE(m_runner.IsRunning());
        EXPECT_NE(m_window.cursor().shape(), Qt::WaitCursor);
    }

    // Paths handed to the exporter, in call order, which is the order the run converted them in.
    std::vector<std::string> ExportedPaths()
    {
        std::vector<std::string> paths;
        for (const auto& seen : m_exporter->seen())
            paths.push_back(seen.path);
        return paths;
    }

    vtx::test::TempTree m_tree;
    vtx::test::ScopedPrompter m_prompter;
    QWidget m_window;
    std::shared_ptr<FakeExporter> m_exporter = std::make_shared<FakeExporter>();
    // Members are built in declaration order, so m_window and m_exporter exist before the runner
    // takes them; the runner disables m_window during a run and shares the fake exporter with the
    // test.
    Tallix::ConversionRunner m_runner{&m_window, m_exporter, {std::chrono::milliseconds(0), std::chrono::milliseconds(0)}};
};

TEST_F(ConversionRunnerTest, NothingToConvertSaysSoAndGivesTheWindowBack)
{
    // An I-beam cursor is set first so the later check proves a refused start leaves the window's
    // own cursor alone.
    m_window.setCursor(Qt::IBeamCursor);
    // An empty set is refused before anything changes: Start returns false, the window stays
    // enabled and no progress dialog is made.
    EXPECT_FALSE(m_runner.Start(QStringLiteral("in"), Tallix::ConversionFiles()));
    EXPECT_TRUE(m_window.isEnabled());
    EXPECT_EQ(m_window.cursor().shape(), Qt::IBeamCursor);
    EXPECT_EQ(m_runner.Progress(), nullptr);
    ASSERT_EQ(m_prompter->shown().size(), 1u);
    // The refusal is the single error box the prompter captured, with fixed text and caption.
    EXPECT_EQ(m_prompter->shown()[0].text, "There were no raw data files selected for conversion.");
    EXPECT_EQ(m_prompter->shown()[0].caption, "No Data Files");
    EXPECT_EQ(m_prompter->shown()[0].icon, vtx::Prompter::Icon::Error);
}

TEST_F(ConversionRunnerTest, FileInASelectedFolderAndSelectedItselfIsCollectedOnce)
{
    const auto inFolder = Log("a", Settings("g"));
    const auto again = std::make_shared<vtx::DataLog>();
    again->FileName(inFolder->FilePath());
    Tallix::ConversionFiles files;
    // Append dedupes by file path: the second DataLog object for a's path is refused although it
    // is a different object.
    EXPECT_TRUE(files.Append(inFolder, QStringLiteral("a")));
    EXPECT_TRUE(files.Append(Log("b", Settings("g")), QStringLiteral("b")));
    EXPECT_FALSE(files.Append(again, QStringLiteral("a")));
    // A null item is refused as well, and the first entry keeps its place at the front.
    EXPECT_FALSE(files.Append(nullptr, QStringLiteral("none")));
    ASSERT_EQ(files.Count(), 2u);
    EXPECT_EQ(files.Files()[0].item, inFolder);
}

TEST_F(ConversionRunnerTest, SelectedRowsGiveTheirDataFilesInRowOrderEachOnce)
{
    mkdat::DatDescription description;
    description.postScanCount = 10;
    const mkdat::DatFileWriter writer(description);
    std::string error;
    for (const char* name : {"in/day1/a.dat", "in/day1/b.dat", "in/c.dat"})
        ASSERT_TRUE(writer.Write(m_tree.File(name), error)) << error;
    // Two files in subfolder day1 and one at the top give two rows: the day1 node and c.dat.
    vtx::LocationAdapter location(std::make_shared<vtx::Repository>("Data", m_tree.Path("in"), vtx::DATA_FOLDER));
    const vtx::ItemAdapterList rows = location.Items();
    ASSERT_EQ(rows.size(), 2u);
    const vtx::LocationItemAdapterPtr node = rows[0];
    ASSERT_TRUE(node->IsNode());
    const vtx::ItemAdapterList inNode = location.ObtainAllDataFiles(node);
    ASSERT_EQ(inNode.size(), 2u);
    // The node's second file selected before the node itself.
    const vtx::LocationItemAdapterPtr second = inNode[1];

    // With no current item Start refuses; the empty prompter list at the end shows this refusal
    // brings up no box.
    EXPECT_FALSE(m_runner.Start(location, nullptr, {node}));
    EXPECT_TRUE(m_window.isEnabled());

    QSignalSpy finished(&m_runner, &Tallix::ConversionRunner::Finished);
    // Selecting the node's second file before the node puts that file first; the node then adds
    // only its other file, as the second is already collected. c.dat is not selected and is not
    // converted, and the progress message shows the current item's name.
    ASSERT_TRUE(m_runner.Start(location, node, {second, node}));
    EXPECT_EQ(m_runner.Progress()->Message(), node->DisplayName());
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(ExportedPaths(), (std::vector<std::string>{inNode[1]->Item()->FilePath(), inNode[0]->Item()->FilePath()}));
    EXPECT_TRUE(m_prompter->shown().empty());
}

TEST_F(ConversionRunnerTest, SettingsAreSharedOnlyAmongFollowingFilesOfTheSameSettingsImage)
{
    // One GUID throughout, as a settings file keeps it when edited and saved.
    const auto a = Log("a", Settings("g1"), {}, {1, 2});
    const auto b = Log("b", Settings("g1"), {}, {1, 2});
    const auto c = Log("c", Settings("g1"), {}, {1, 3});
    const auto d = Log("d", Settings("g1"), {}, {1, 2});
    const auto e = Log("e", Settings("g2"));
    const auto f = Log("f", Settings("g2"));
    const auto ownC = c->Config();
    const auto ownD = d->Config();
    const auto ownF = f->Config();

    Run({a, b, c, d, e, f});

    const auto seen = m_exporter->seen();
    ASSERT_EQ(seen.size(), 6u);
    // a and b have equal images and are adjacent, so b reuses a's settings object; c differs, and
    // d, though equal to a, follows c, so each keeps its own. e and f have no image, so f keeps
    // its own despite sharing e's GUID.
    EXPECT_EQ(seen[1].settings, seen[0].settings);
    EXPECT_EQ(seen[2].settings, ownC);
    EXPECT_EQ(seen[3].settings, ownD);
    // Without an image nothing proves the settings equal.
    EXPECT_EQ(seen[5].settings, ownF);
    EXPECT_TRUE(m_prompter->shown().empty());
}

TEST_F(ConversionRunnerTest, AnOutputThatCannotBeWrittenStopsTheRunAndTheEndMessageSaysWhy)
{
    // Only b stops the run: a is converted, b is recorded, and c never reaches the exporter, so
    // two paths are seen and only b is listed.
    m_exporter->onExport = [](vtx::DataLog& log, vtx::ExportMonitor&) -> Tallix::FileExporter::Result {
        if (log.FileName() == "b")
            return {Outcome::StopRun, "b.csv: No space left on device"};
        return Outcome::Converted;
    };
    // The end box joins a fixed heading, a blank line, and each unconverted file as label, colon
    // and reason.
    Run({Log("a", Settings("g")), Log("b", Settings("g")), Log("c", Settings("g"))});

    EXPECT_EQ(ExportedPaths().size(), 2u);
    ASSERT_EQ(m_prompter->shown().size(), 1u);
    EXPECT_EQ(m_prompter->shown()[0].text, "These files were not converted:\n\nb: b.csv: No space left on device");
    EXPECT_EQ(m_prompter->shown()[0].caption, "Conversion Incomplete");
}

TEST_F(ConversionRunnerTest, AFileCutShortByACancelIsNamedInTheOneBoxAtTheEnd)
{
    // a fails with a reason and the run goes on; b stops it with a cutShort note, which the box
    // prints as its own paragraph after the listed failures instead of as a label with a reason.
    m_exporter->onExport = [](vtx::DataLog& log, vtx::ExportMonitor&) -> Tallix::FileExporter::Result {
        if (log.FileName() == "a")
            return {Outcome::Failed, "changed while being converted"};
        Tallix::FileExporter::Result cancelled(Outcome::StopRun);
        cancelled.cutShort = "b.csv holds the first 5 of 10 scans: the conversion was cancelled.";
        return cancelled;
    };
    Run({Log("a", Settings("g")), Log("b", Settings("g")), Log("c", Settings("g"))});

    EXPECT_EQ(ExportedPaths().size(), 2u);
    ASSERT_EQ(m_prompter->shown().size(), 1u);
    EXPECT_EQ(m_prompter->shown()[0].text, "These files were not converted:\n\na: changed while being converted\n\n"
                                           "b.csv holds the first 5 of 10 scans: the conversion was cancelled.");
    EXPECT_EQ(m_prompter->shown()[0].caption, "Conversion Incomplete");
}

TEST_F(ConversionRunnerTest, FilesWithoutSettingsOrThatFailAreNamedAtTheEndAndTheRunGoesOn)
{
    m_exporter->onExport = [](vtx::DataLog& log, vtx::ExportMonitor&) {
        if (log.FileName() == "unreadable")
            return Outcome::Skipped;
        return log.FileName() == "broken" ? Outcome::Failed : Outcome::Converted;
    };
    // The file is removed after its log is built, so its reason is the system's error text for a
    // missing file.
    const auto gone = Log("gone", nullptr);
    std::filesystem::remove(gone->FilePath());
    Run({Log("plain", nullptr), gone, Log("unreadable", Settings("g")), Log("broken", Settings("g")),
         Log("good", Settings("g"))});

    // Only the three files that have settings and exist on disk reach the exporter; plain and gone
    // are reported without it. Skipped and a Failed with no reason get fixed texts, and unlike
    // StopRun neither ends the run, so good is converted and not named.
    EXPECT_EQ(ExportedPaths().size(), 3u);
    ASSERT_EQ(m_prompter->shown().size(), 1u);
    const std::string& text = m_prompter->shown()[0].text;
    EXPECT_NE(text.find("plain: no logger settings"), std::string::npos) << text;
    EXPECT_NE(text.find("gone: No such file or directory"), std::string::npos) << text;
    EXPECT_NE(text.find("unreadable: the data file cannot be read"), std::string::npos) << text;
    EXPECT_NE(text.find("broken: the conversion failed"), std::string::npos) << text;
    EXPECT_EQ(text.find("good"), std::string::npos) << text;
}

TEST_F(ConversionRunnerTest, EachDestinationIsRefreshedWhenItsSettingsRunEnds)
{
    auto first = std::make_shared<CountingFolder>("Data", m_tree.Folder("out1"), vtx::DATA_FOLDER);
    auto second = std::make_shared<CountingFolder>("More", m_tree.Folder("out2"), vtx::DATA_FOLDER);
    auto& registry = vtx::LocationsManager::instance();
    ASSERT_TRUE(registry.Add(first));
    ASSERT_TRUE(registry.Add(second));
    // Destinations are chosen by serial number: S1 maps to first, S2 to second.
    registry.DefaultDataLogDestination("S1", first);
    registry.DefaultDataLogDestination("S2", second);

    // a and b share settings and image, so they form one settings run ending where c begins; each
    // folder is refreshed once at its run's end, not once per file.
    Run({Log("a", Settings("g1"), "S1", {1}), Log("b", Settings("g1"), "S1", {1}), Log("c", Settings("g2"), "S2", {2})});

    EXPECT_EQ(first->refreshes, 1);
    EXPECT_EQ(second->refreshes, 1);
}

TEST_F(ConversionRunnerTest, CancelStopsTheCurrentFileAndConvertsNoLaterOne)
{
    std::atomic<bool> waiting = false;
    std::atomic<bool> released = false;
    std::atomic<bool> sawCancel = false;
    // For b this reports progress, tells the test it is waiting, then spins until released, so the
    // cancel click lands while b is still in progress; the atomics carry the handshake between
    // threads.
    m_exporter->onExport = [&](vtx::DataLog& log, vtx::ExportMonitor& monitor) {
        if (log.FileName() != "b")
            return Outcome::Converted;
        monitor.Progress(30, log.FileName());
        waiting = true;
        while (!released)
            std::this_thread::yield();
        sawCancel = monitor.CancelRequested();
        return sawCancel ? Outcome::Failed : Outcome::Converted;
    };
    Tallix::ConversionFiles files;
    for (const auto& log : {Log("a", Settings("g")), Log("b", Settings("g")), Log("c", Settings("g"))})
        files.Append(log, QString::fromStdString(log->FileName()));
    QSignalSpy finished(&m_runner, &Tallix::ConversionRunner::Finished);
    ASSERT_TRUE(m_runner.Start(QStringLiteral("in"), files));
    // The test's thread keeps processing events while it waits, so the dialog stays live and the
    // worker's queued reports reach it.
    while (!waiting)
        QApplication::processEvents();
    // findChild returns the dialog's first push button, taken here to be its cancel button; one
    // click must disable it at once.
    auto* cancel = m_runner.Progress()->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_FALSE(cancel->isEnabled());
    // Only after the click does b read CancelRequested, so it sees the request and fails; c is
    // never started.
    released = true;
    ASSERT_TRUE(finished.wait(20000));

    EXPECT_TRUE(sawCancel);
    EXPECT_EQ(ExportedPaths().size(), 2u);
    EXPECT_TRUE(m_window.isEnabled());
    EXPECT_EQ(m_runner.Progress(), nullptr);
    // A cancel is the user's own doing: no list of failures follows it.
    EXPECT_TRUE(m_prompter->shown().empty());
}

TEST_F(ConversionRunnerTest, DecliningToReplaceAnOutputStopsTheWholeRun)
{
    // A scripted prompter whose first answer is no; the exporter asks a question only for b.
    vtx::test::ScopedPrompter answers({false});
    m_exporter->onExport = [](vtx::DataLog& log, vtx::ExportMonitor&) {
        return log.FileName() == "b" && !vtx::ExportPrompts::ConfirmReplace("/out/b.csv") ? Outcome::StopRun
                                                                                         : Outcome::Converted;
    };
    Run({Log("a", Settings("g")), Log("b", Settings("g")), Log("c", Settings("g"))});

    // a and b reach the exporter and c does not; the one box shown through answers is the replace
    // question, captioned with the output's file name.
    EXPECT_EQ(ExportedPaths().size(), 2u);
    ASSERT_EQ(answers->shown().size(), 1u);
    EXPECT_EQ(answers->shown()[0].caption, "b.csv Already Exists");
}

// The main window over a data folder of three recordings, with Convert Data
// installed over a fake engine and every row of the folder selected.
class ConversionRunnerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mkdat::DatDescription description;
        description.postScanCount = 10;
        std::string error;
        for (const char* name : {"data/run/a.dat", "data/run/b.dat", "data/c.dat"})
            ASSERT_TRUE(mkdat::DatFileWriter(description).Write(m_tree.File(name), error)) << error;
        vtx::LocationsManager::instance().Add(
            std::make_shared<vtx::Repository>("Data", m_tree.Path("data"), vtx::DATA_FOLDER));
        // The Data folder is saved to the registry file and the in-memory registry is then
        // destroyed, before the form's device monitor and runner are set up.
        vtx::LocationsManager::instance().Save("locations.xml");
        vtx::LocationsManager::destroy();
        m_form.DeviceMonitor(std::make_unique<vtx::FakeDeviceMonitor>());
        // The test keeps only the raw pointer Install returns, for spying on Finished and checking
        // Progress.
        m_runner = Tallix::ConversionRunner::Install(m_form, m_exporter,
                                                     {std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
        m_form.show();

        auto* locations = m_form.findChild<QTreeView*>(QStringLiteral("locationsView"));
        m_items = m_form.findChild<QTreeView*>(QStringLiteral("itemsView"));
        ASSERT_TRUE(locations && m_items);
        const QAbstractItemModel* model = locations->model();
        // Top-level rows of the locations tree are groups and their children are locations; the
        // child named Data is selected so the items view lists that folder.
        for (int group = 0; group < model->rowCount(); ++group) {
            for (int row = 0; row < model->rowCount(model->index(group, 0)); ++row) {
                const QModelIndex entry = model->index(row, 0, model->index(group, 0));
                if (entry.data().toString() == QStringLiteral("Data"))
                    locations->selectionModel()->select(entry, QItemSelectionModel::ClearAndSelect);
            }
        }
        ASSERT_TRUE(TallixTest::ReadsTakenIn(m_form));
        // A current row is set as well as the full selection, as a click by the user would leave
        // one.
        m_items->setCurrentIndex(m_items->model()->index(0, 0));
        m_items->selectAll();
        QApplication::processEvents();
    }

    // Convert Data, as the user clicks it, until the run is over.
    void Convert()
    {
        // The action is looked up by its object name and must be enabled for this selection before
        // it is triggered.
        auto* convert = m_form.findChild<QAction*>(QStringLiteral("exportToolStripMenuItem"));
        ASSERT_TRUE(convert && convert->isEnabled());
        QSignalSpy finished(m_runner, &Tallix::ConversionRunner::Finished);
        convert->trigger();
        // The form itself is disabled while the run is in progress and enabled again after
        // Finished.
        EXPECT_FALSE(m_form.isEnabled());
        ASSERT_TRUE(finished.wait(20000));
        EXPECT_TRUE(m_form.isEnabled());
        EXPECT_EQ(m_runner->Progress(), nullptr);
    }

    QStringList Rows() const
    {
        // Labels of the items view's top-level rows, read from column 0.
        QStringList rows;
        for (int row = 0; row < m_items->model()->rowCount(); ++row)
            rows.append(m_items->model()->index(row, 0).data().toString());
        return rows;
    }

    const TallixTest::TempHome m_home;
    vtx::test::TempTree m_tree;
    vtx::test::ScopedPrompter m_prompter;
    Tallix::TallixViewForm m_form{Tallix::CompanyInfoValues{}};
    const std::shared_ptr<FakeExporter> m_exporter = std::make_shared<FakeExporter>();
    Tallix::ConversionRunner* m_runner = nullptr;
    QTreeView* m_items = nullptr;
};

TEST_F(ConversionRunnerWindowTest, ConvertDataOfTheMainWindowConvertsTheExplorersSelection)
{
    // All rows are selected, so both files under run and c.dat reach the exporter, each once.
    Convert();
    EXPECT_EQ(m_exporter->seen().size(), 3u);
    EXPECT_TRUE(m_prompter->shown().empty());
}

// A recording deleted behind the program's back after it was listed: the
// run names it as not converted, and its row goes once the run is over.
TEST_F(ConversionRunnerWindowTest, AFileGoneBeforeItsTurnIsNamedAndItsRowGoesAfterTheRun)
{
    ASSERT_TRUE(Rows().contains(QStringLiteral("c.dat"))) << Rows().join('|').toStdString();
    // The file goes after the rows were listed; the run reports it with the system text and, once
    // over, drops its row, leaving only the run folder.
    std::filesystem::remove(m_tree.Path("data/c.dat"));
    Convert();
    EXPECT_EQ(m_exporter->seen().size(), 2u);
    ASSERT_EQ(m_prompter->shown().size(), 1u);
    EXPECT_EQ(m_prompter->shown()[0].text, "These files were not converted:\n\nc.dat: No such file or directory");
    EXPECT_EQ(Rows(), QStringList({"run"}));
}

// A file of millions of blocks must not queue millions of events: while the
// interface has not taken the state, the worker signals only once.
TEST(ExportWorkerTest, ProgressIsCoalescedUntilTheInterfaceTakesIt)
{
    auto exporter = std::make_shared<FakeExporter>();
    exporter->onExport = [](vtx::DataLog&, vtx::ExportMonitor& monitor) {
        for (int report = 0; report < 200000; ++report)
            monitor.Progress(report % 101, "x");
        return Outcome::Converted;
    };
    // The worker is driven directly, so DoWork runs on the test's thread and returns when both
    // files are done.
    Tallix::ExportWorker worker(exporter, {std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
    std::atomic<int> emitted = 0;
    // The first progress report emits StateChanged and leaves the state pending; as nothing calls
    // TakeState before DoWork returns, every later report is folded into it and the count stays at
    // one.
    QObject::connect(&worker, &Tallix::ExportWorker::StateChanged, [&] { ++emitted; });
    Tallix::ConversionFiles files;
    for (const char* name : {"/nowhere/a.dat", "/nowhere/b.dat"}) {
        auto log = std::make_shared<vtx::DataLog>();
        log->FileName(name);
        log->Config(Settings("g"));
        files.Append(log, QString::fromLatin1(name));
    }
    worker.DoWork(files);

    EXPECT_EQ(emitted, 1);
    // TakeState hands over the folded state: two files done and the last file's label as its name.
    const Tallix::ExportWorker::State state = worker.TakeState();
    EXPECT_EQ(state.filesDone, 2);
    EXPECT_EQ(state.name, QStringLiteral("/nowhere/b.dat"));
}

} // namespace
