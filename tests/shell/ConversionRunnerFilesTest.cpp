/*
 * Converts generated data files end to end. Files written by mkdat into "in/day" are listed
 * through a repository location, converted by the real DataLog exporter on the runner's worker,
 * and written into the "out" repository. The fixture registers "out" as the default destination,
 * builds the location, collects the listed data files in order, then starts the runner and waits
 * for Finished. WatchedExporter lets a test act from the worker thread at a chosen file and
 * percent, to cancel, rewrite a file or hold the worker. Outcomes are checked through output
 * files, folder listings and the boxes the scripted prompter recorded.
 */
#include "shell/conversion/ConversionRunner.h"

#include "../datalog/ExportFixture.h"
#include "../support/FileSizeLimit.h"
#include "../support/ScriptedPrompter.h"
#include "../support/TempTree.h"
#include "datalog/CSVExport.h"
#include "datalog/DataLog.h"
#include "datalog/USB2440QRTDataLog.h"
#include "datalog/ExportMonitor.h"
#include "locations/LocationsManager.h"
#include "locations/Repository.h"
#include "mkdat/DatFileWriter.h"
#include "mkdat/EventFileWriter.h"
#include "platform/FileCreationTime.h"
#include "platform/PathText.h"
#include "shell/conversion/DataLogExporter.h"
#include "shell/conversion/ProgressDialog.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

// Generated data files converted by the real export through the runner, as
// the window's Convert Data does it.
namespace {

using Outcome = Tallix::FileExporter::Outcome;

// Returns the whole file as raw bytes, with no newline translation, so outputs can be compared
// byte for byte.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts newline characters, so a final line without one is not counted; the cancel test compares
// these counts by difference.
std::size_t Lines(const std::string& text)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::string LastLine(const std::string& text)
{
    const std::size_t end = text.rfind('\n', text.size() - 2);
    return text.substr(end + 1);
}

// The real export, with a look at each progress report on the worker's thread.
class WatchedExporter final : public Tallix::FileExporter {
public:
    // Runs on the worker thread for every progress report, with the log's file name and the
    // percent; tests set it before converting to act at one point of one file.
    std::function<void(const std::string& name, int percent)> onProgress;

    Result Export(vtx::DataLog& log, const std::string& displayName, vtx::ExportMonitor& monitor) override
    {
        // Wraps the runner's monitor so each report reaches it first, and the dialog has the
        // report before a test's hook can cancel or block.
        Watch watch(monitor, [&](int percent) {
            if (onProgress)
                onProgress(log.FileName(), percent);
        });
        return m_exporter.Export(log, displayName, watch);
    }

private:
    // Passes cancel requests straight through, so Cancel still comes only from the runner's own
    // monitor.
    class Watch final : public vtx::ExportMonitor {
    public:
        Watch(vtx::ExportMonitor& inner, std::function<void(int)> look) : m_inner(inner), m_look(std::move(look)) {}
        void Progress(int percent, const std::string& name) override
        {
            m_inner.Progress(percent, name);
            m_look(percent);
        }
        bool CancelRequested() override { return m_inner.CancelRequested(); }

    private:
        vtx::ExportMonitor& m_inner;
        std::function<void(int)> m_look;
    };

    Tallix::DataLogExporter m_exporter;
};

class ConversionRunnerFilesTest : public ::testing::Test {
protected:
    // Every generated file carries the serial number of a default DatDescription, so each DestPath
    // resolves under "out". The destructor tears the manager down so the next test starts with
    // none registered.
    ConversionRunnerFilesTest()
    {
        m_out = std::make_shared<vtx::Repository>("Out", m_tree.Folder("out"), vtx::DATA_FOLDER);
        vtx::LocationsManager::instance().Add(m_out);
        vtx::LocationsManager::instance().DefaultDataLogDestination(mkdat::DatDescription().serialNo.value(), m_out);
    }
    ~ConversionRunnerFilesTest() override { vtx::LocationsManager::destroy(); }

    void Write(const std::string& name, mkdat::DatDescription description)
    {
        std::string error;
        // Files go under "in/day" so the "in" repository lists them as a single folder row.
        ASSERT_TRUE(mkdat::DatFileWriter(description).Write(m_tree.File("in/day/" + name), error)) << error;
    }
    // The data file with an event file of one event beside it.
    void WriteWithEvents(const std::string& stem, mkdat::DatDescription description)
    {
        // Gives the description one event, so the event file writer has something to put beside
        // the data file.
        description.events = {{0, 250, 4}};
        Write(stem + ".dat", description);
        std::string error;
        ASSERT_TRUE(mkdat::EventFileWriter(description).Write(m_tree.Path("in/day/" + stem + ".evt"), error)) << error;
    }

    // Converts every data file of the folder "in/day", selected as its folder row.
    void ConvertFolder()
    {
        // A fresh location on each call, so a second conversion in the same test lists the folder
        // as it now is on disk.
        m_location = std::make_unique<vtx::LocationAdapter>(
            std::make_shared<vtx::Repository>("In", m_tree.Path("in"), vtx::DATA_FOLDER));
        const vtx::ItemAdapterList rows = m_location->Items();
        ASSERT_EQ(rows.size(), 1u);
        // Output(i) and EventOutput(i) index this list, which follows the order the location
        // yields the folder's data files.
        m_files.clear();
        for (const auto& file : m_location->ObtainAllDataFiles(rows[0]))
            m_files.push_back(std::dynamic_pointer_cast<vtx::DataLog>(file->Item()));
        QSignalSpy finished(&m_runner, &Tallix::ConversionRunner::Finished);
        // The whole listing goes along with the folder row. The window must be disabled while the
        // run is in flight, and enabled again with the dialog gone once Finished fires, within a
        // minute.
        ASSERT_TRUE(m_runner.Start(*m_location, rows[0], rows));
        EXPECT_FALSE(m_window.isEnabled());
        ASSERT_TRUE(finished.wait(60000));
        EXPECT_TRUE(m_window.isEnabled());
        EXPECT_EQ(m_runner.Progress(), nullptr);
    }

    std::string Output(std::size_t index) { return m_files.at(index)->DestPath(); }
    std::string EventOutput(std::size_t index)
    {
        // The cast to the qrt7700 log gives access to the output path of the file's events.
        return std::dynamic_pointer_cast<vtx::qrt7700::USB2440QRTDataLog>(m_files.at(index))->EventDestPath();
    }
    // The files of the output folder, temporary ones included.
    std::vector<std::string> Listing(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    vtx::test::TempTree m_tree;
    vtx::test::ScopedPrompter m_prompter;
    std::shared_ptr<vtx::Repository> m_out;
    QWidget m_window;
    // Shared with the runner, so a hook set on it before ConvertFolder runs on the runner's
    // worker.
    std::shared_ptr<WatchedExporter> m_exporter = std::make_shared<WatchedExporter>();
    Tallix::ConversionRunner m_runner{&m_window, m_exporter, {std::chrono::milliseconds(0), std::chrono::milliseconds(0)}};
    std::unique_ptr<vtx::LocationAdapter> m_location;
    std::vector<std::shared_ptr<vtx::DataLog>> m_files;
};

TEST_F(ConversionRunnerFilesTest, FolderIsConvertedByThePathRulesAndEachFileAsItConvertsAlone)
{
    mkdat::DatDescription first;
    first.postScanCount = 300;
    first.timeStamp = 2;
    first.notes = "before";
    // The same settings file edited and saved again: same GUID, other scan
    // list, other scan count, other time stamps, other notes.
    mkdat::DatDescription edited = first;
    edited.analog[5].enabled = false;
    edited.counters[0].enabled = true;
    edited.postScanCount = 200;
    edited.timeStamp = 0;
    edited.notes = "after";
    // Rows come in descending name order: z, y, x.
    Write("z.dat", first);
    Write("y.dat", edited);
    Write("x.dat", first);

    ConvertFolder();

    ASSERT_EQ(m_files.size(), 3u);
    // Each file's settings differ from the one before it, so each conversion must use its own
    // header, not carry over the previous one.
    EXPECT_NE(m_files[1]->Config(), m_files[0]->Config());
    EXPECT_NE(m_files[2]->Config(), m_files[1]->Config());
    std::vector<std::string> converted;
    for (std::size_t i = 0; i < 3; ++i) {
        // Each output is kept in memory and removed, so the single-file export below writes it
        // afresh at the same path.
        EXPECT_TRUE(vtx::PathText::IsInside(Output(i), m_out->Path())) << Output(i);
        converted.push_back(Read(Output(i)));
        std::filesystem::remove(Output(i));
    }
    EXPECT_NE(converted[1].find("Notes: after\r\n"), std::string::npos);
    for (std::size_t i = 0; i < 3; ++i) {
        // A fresh log of the same path and location, exported alone, must give the very bytes the
        // runner wrote, with no box shown.
        auto alone = std::make_shared<vtx::qrt7700::USB2440QRTDataLog>();
        alone->FileName(m_files[i]->FilePath());
        alone->Loc(m_files[i]->Loc().lock());
        vtx::test::RecordingMonitor monitor;
        ASSERT_TRUE(vtx::qrt7700::CSVExport::Export(*alone, "alone", monitor).written);
        // EXPECT_TRUE instead of EXPECT_EQ, so a mismatch prints the index and not two whole CSV
        // texts.
        EXPECT_TRUE(Read(Output(i)) == converted[i]) << i;
    }
    EXPECT_TRUE(m_prompter->shown().empty());
}

TEST_F(ConversionRunnerFilesTest, AFullDiskStopsTheRunSaysWhyAndKeepsTheEarlierOutputs)
{
    mkdat::DatDescription description;
    // With 2000 scans per file, each CSV is large enough that half its size cuts a write partway.
    description.postScanCount = 2000;
    for (const char* stem : {"c", "b", "a"})
        WriteWithEvents(stem, description);
    // A first run with no limit leaves each file's CSV and event output, six files in the folder.
    ConvertFolder();
    ASSERT_EQ(m_files.size(), 3u);
    const std::string folder = vtx::PathText::Parent(Output(0));
    // Earlier event outputs that a new conversion would not give again.
    std::vector<std::string> earlier;
    for (std::size_t i = 0; i < 3; ++i) {
        // Event outputs are overwritten with text a conversion would never write, so the check
        // after a failed run can tell whether they were touched.
        std::ofstream(EventOutput(i), std::ios::binary) << "earlier events " << i;
        earlier.push_back(Read(EventOutput(i)) + Read(Output(i)));
    }
    const std::vector<std::string> names = Listing(folder);
    ASSERT_EQ(names.size(), 6u);

    // The user agrees to replace the first file's outputs; the disk fills up
    // on its CSV file.
    const auto convertOnAFullDisk = [&] {
        // The two yes answers go to the replace questions for the first file's two outputs; the
        // third box recorded is the end report.
        vtx::test::ScopedPrompter answers({true, true});
        // Half the first CSV's size, so that write fails with "File too large".
        const vtx::test::FileSizeLimit full(Read(Output(0)).size() / 2);
        ConvertFolder();
        ASSERT_EQ(answers->shown().size(), 3u);
        const auto& end = answers->shown()[2];
        EXPECT_EQ(end.caption, "Conversion Incomplete");
        EXPECT_EQ(end.text.rfind("These files were not converted:\n\n", 0), 0u) << end.text;
        EXPECT_TRUE(end.text.ends_with(": " + vtx::PathText::Leaf(Output(0)) + ": File too large")) << end.text;
    };
    convertOnAFullDisk();
    // After the failure, each file's earlier outputs are exactly as before. Since the listing
    // includes temporary files, an equal listing also shows that none was left behind.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(Read(EventOutput(i)) + Read(Output(i)) == earlier[i]) << i;
    EXPECT_EQ(Listing(folder), names);

    // Without earlier outputs, the first file's event output is not left
    // alone in the folder the window lists.
    std::filesystem::remove(EventOutput(0));
    std::filesystem::remove(Output(0));
    {
        vtx::test::ScopedPrompter answers;
        // No answers are scripted, because nothing is there to replace; the limit, about half a
        // whole CSV, again cuts the first file's write.
        const vtx::test::FileSizeLimit full(earlier[1].size() / 2);
        ConvertFolder();
    }
    // The expected listing drops both of the first file's outputs, so neither a partial CSV nor a
    // complete event output may remain.
    std::vector<std::string> others = names;
    std::erase(others, vtx::PathText::Leaf(EventOutput(0)));
    std::erase(others, vtx::PathText::Leaf(Output(0)));
    EXPECT_EQ(Listing(folder), others);
    // Rescanned so the CSV list reflects the folder, which must not list the first file's event
    // output.
    m_out->RefreshDataList();
    for (const auto& item : m_out->CSVLogList())
        EXPECT_NE(item->FilePath(), EventOutput(0));
}

TEST_F(ConversionRunnerFilesTest, CancelKeepsTheWholeBlocksWrittenAndConvertsNoLaterFile)
{
    mkdat::DatDescription description;
    description.postScanCount = 200000;  // blocks of 2000 scans, one percent each
    for (const char* name : {"c.dat", "b.dat", "a.dat"})
        Write(name, description);
    // On b's 30 percent report, the blocking queued call makes the worker wait until Cancel has
    // been clicked on the runner's thread, so the cancel lands right after that block.
    m_exporter->onProgress = [this](const std::string& name, int percent) {
        if (name != "b" || percent != 30)
            return;
        // The user presses Cancel right after this block's report.
        QMetaObject::invokeMethod(
            &m_runner, [this] { m_runner.Progress()->findChild<QPushButton*>()->click(); },
            Qt::BlockingQueuedConnection);
    };

    ConvertFolder();

    ASSERT_EQ(m_files.size(), 3u);
    // The first file converts whole, so its line count less 200000 scan lines gives the header's
    // size.
    const std::size_t whole = Lines(Read(Output(0)));
    const std::size_t header = whole - 200000;
    // 30 percent of 200000 is 60000: the cut file keeps the header and exactly the whole blocks
    // reported before Cancel.
    EXPECT_EQ(Lines(Read(Output(1))), header + 60000);
    EXPECT_FALSE(std::filesystem::exists(Output(2)));
    // One box names the file cut short; the whole one and the one never
    // started need no word.
    ASSERT_EQ(m_prompter->shown().size(), 1u);
    EXPECT_EQ(m_prompter->shown()[0].caption, "Conversion Cancelled");
    EXPECT_EQ(m_prompter->shown()[0].text,
              vtx::PathText::Leaf(Output(1)) + " holds the first 60000 of 200000 scans: the conversion was cancelled.");
}

TEST_F(ConversionRunnerFilesTest, AFileChangedWhileConvertedIsNamedAtTheEndAndTheRunGoesOn)
{
    mkdat::DatDescription description;
    description.postScanCount = 20000;
    for (const char* stem : {"c", "b", "a"})
        WriteWithEvents(stem, description);
    const std::string changed = m_tree.Path("in/day/b.dat");
    // Dated back, so that the rewrite gives it other times even within one clock tick.
    std::filesystem::last_write_time(changed, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    // At b's 30 percent report, its last 100 bytes become zeros, which keeps its size but changes
    // its write time.
    m_exporter->onProgress = [&](const std::string& name, int percent) {
        if (name != "b" || percent != 30)
            return;
        // Another program rewrites the file in place, the same size.
        std::fstream file(changed, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(-100, std::ios::end);
        file << std::string(100, '\0');
    };

    ConvertFolder();

    ASSERT_EQ(m_files.size(), 3u);
    EXPECT_TRUE(std::filesystem::exists(Output(0)));
    EXPECT_TRUE(std::filesystem::exists(EventOutput(0)));
    // Neither of b's outputs is left, while a and c are complete: four files in all, so the run
    // went on past b.
    EXPECT_FALSE(std::filesystem::exists(Output(1)));
    EXPECT_FALSE(std::filesystem::exists(EventOutput(1)));
    EXPECT_TRUE(std::filesystem::exists(Output(2)));
    EXPECT_TRUE(std::filesystem::exists(EventOutput(2)));
    EXPECT_EQ(Listing(vtx::PathText::Parent(Output(0))).size(), 4u);
    ASSERT_EQ(m_prompter->shown().size(), 1u);
    EXPECT_EQ(m_prompter->shown()[0].caption, "Conversion Incomplete");
    EXPECT_EQ(m_prompter->shown()[0].text, "These files were not converted:\n\nb.dat/.evt: changed while being converted");
}

// The run starts from what is listed: no file is read on the window's thread
// to start it (a card of thousands would hold the window still for minutes),
// and each file is named, from its header, as the worker comes to it.
TEST_F(ConversionRunnerFilesTest, TheRunStartsWithoutReadingTheFilesAndNamesEachAsItComesToIt)
{
    for (const char* stem : {"c", "b", "a"}) {
        mkdat::DatDescription description;
        description.name = std::string("Tank ") + stem;
        Write(std::string(stem) + ".dat", description);
    }
    // Shared with the worker: holding tells the test the worker is inside c, and released lets it
    // go on.
    std::atomic<bool> holding = false;
    std::atomic<bool> released = false;
    // On c's first report the worker spins until released, so the test can inspect the other files
    // mid-run.
    m_exporter->onProgress = [&](const std::string& name, int) {
        if (name != "c" || released.load())
            return;
        holding.store(true);
        while (!released.load())
            std::this_thread::yield();
    };
    m_location = std::make_unique<vtx::LocationAdapter>(
        std::make_shared<vtx::Repository>("In", m_tree.Path("in"), vtx::DATA_FOLDER));
    const vtx::ItemAdapterList rows = m_location->Items();
    ASSERT_EQ(rows.size(), 1u);
    // The same files the runner will take, so their Config can be checked without reading them.
    const vtx::ItemList files = m_location->DataFilesOf(rows[0]->Item());
    ASSERT_EQ(files.size(), 3u);
    QSignalSpy finished(&m_runner, &Tallix::ConversionRunner::Finished);

    ASSERT_TRUE(m_runner.Start(*m_location, rows[0], rows));
    ASSERT_TRUE(m_runner.Progress());
    // Before any file is read, the dialog shows the folder row's name.
    EXPECT_EQ(m_runner.Progress()->Message(), QStringLiteral("day"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return holding.load(); }, 10000));
    // The worker is in the first file: the others are unread.
    for (std::size_t later : {1u, 2u})
        EXPECT_FALSE(std::dynamic_pointer_cast<vtx::DataLog>(files[later])->Config()) << later;
    // The worker holds inside c, so c's header has been read, and the dialog names c from that
    // header.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_runner.Progress()->Message() == QStringLiteral("c.dat (Tank c)"); }));
    released.store(true);
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_TRUE(m_prompter->shown().empty());
}

TEST_F(ConversionRunnerFilesTest, ACreationTimeThatPutsScanTimesOutOfRangeIsRefusedForEachFile)
{
    mkdat::DatDescription description;
    description.postScanCount = 50;
    for (const char* name : {"b.dat", "a.dat"})
        Write(name, description);
    // A fixed creation time, installed for this run only; Install(nullptr) right after it clears
    // it for later tests.
    vtx::FileCreationTime::Install(vtx::FileCreationTime::Fixed({922'337'203'684, 0}));

    ConvertFolder();
    vtx::FileCreationTime::Install(nullptr);

    ASSERT_EQ(m_files.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(Output(0)));
    EXPECT_FALSE(std::filesystem::exists(Output(1)));
    // Both files fail the same way and are reported together in one box, one line each, in the
    // order they came.
    ASSERT_EQ(m_prompter->shown().size(), 1u);
    EXPECT_EQ(m_prompter->shown()[0].caption, "Conversion Incomplete");
    EXPECT_EQ(m_prompter->shown()[0].text, "These files were not converted:\n\n"
                                           "b.dat: its creation time puts its scan times out of range\n"
                                           "a.dat: its creation time puts its scan times out of range");
}

TEST_F(ConversionRunnerFilesTest, DecliningToReplaceAnExistingOutputStopsTheRun)
{
    mkdat::DatDescription description;
    description.postScanCount = 50;
    for (const char* name : {"c.dat", "b.dat", "a.dat"})
        Write(name, description);
    // One no, for the replace question about the output already in place.
    vtx::test::ScopedPrompter answers({false});
    // A separate listing finds, before the run, where the second file converted will be written,
    // so an output can be placed there first.
    auto probe = std::make_shared<vtx::Repository>("In", m_tree.Path("in"), vtx::DATA_FOLDER);
    vtx::LocationAdapter probeAdapter(probe);
    const auto probeFiles = probeAdapter.ObtainAllDataFiles(probeAdapter.Items().at(0));
    const std::string existing =
        std::dynamic_pointer_cast<vtx::DataLog>(probeFiles.at(1)->Item())->DestPath();
    std::filesystem::create_directories(std::filesystem::path(existing).parent_path());
    std::ofstream(existing) << "keep";

    ConvertFolder();

    ASSERT_EQ(m_files.size(), 3u);
    // The run's second file has the probed path, so the probe and the run list the files in the
    // same order.
    EXPECT_EQ(Output(1), existing);
    EXPECT_TRUE(std::filesystem::exists(Output(0)));
    // The declined output keeps its text, the file after it is never converted, and only the
    // replace question is shown.
    EXPECT_EQ(Read(existing), "keep");
    EXPECT_FALSE(std::filesystem::exists(Output(2)));
    ASSERT_EQ(answers->shown().size(), 1u);
    EXPECT_EQ(answers->shown()[0].caption, vtx::PathText::Leaf(existing) + " Already Exists");
}

TEST_F(ConversionRunnerFilesTest, AnOutputThatCannotBeOpenedIsToldOnceAndStopsTheRun)
{
    mkdat::DatDescription description;
    description.postScanCount = 50;
    for (const char* name : {"c.dat", "b.dat", "a.dat"})
        Write(name, description);
    auto probe = std::make_shared<vtx::Repository>("In", m_tree.Path("in"), vtx::DATA_FOLDER);
    vtx::LocationAdapter probeAdapter(probe);
    const auto probeFiles = probeAdapter.ObtainAllDataFiles(probeAdapter.Items().at(0));
    const std::string blocked = std::dynamic_pointer_cast<vtx::DataLog>(probeFiles.at(1)->Item())->DestPath();
    // A folder in the output's place: the user agrees to replace it, and it
    // cannot be opened.
    std::filesystem::create_directories(blocked);
    // A yes to replace the folder; opening that path for writing then fails because it is a
    // directory.
    vtx::test::ScopedPrompter answers({true});

    ConvertFolder();

    ASSERT_EQ(m_files.size(), 3u);
    EXPECT_TRUE(std::filesystem::exists(Output(0)));
    // The folder stays, the third file is never converted, and the open failure is told once,
    // after the replace question.
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    EXPECT_FALSE(std::filesystem::exists(Output(2)));
    const std::string name = vtx::PathText::Leaf(blocked);
    ASSERT_EQ(answers->shown().size(), 2u);
    EXPECT_EQ(answers->shown()[0].caption, name + " Already Exists");
    EXPECT_EQ(answers->shown()[1].caption, "Cannot Open " + name);
    EXPECT_EQ(answers->shown()[1].text,
              "Cannot open " + name + " for writing.\n\n" + name
                  + ": Is a directory.\n\nPlease check file or directory and try again.");
}

} // namespace
