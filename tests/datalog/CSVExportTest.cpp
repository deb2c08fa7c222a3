/*
 * Exports recordings to CSV and event files and checks the results: the exact text for each column
 * and time-stamp kind, the replace questions, and how the two outputs are put in place together.
 * Also covered are failures to open, write or read, each reported with the system's reason,
 * progress and cancel by block, and source files changed during a conversion. Helper monitors and
 * prompters run a change to the source at a chosen moment, and the fixture builds recordings and
 * reads the output tree. Results are judged by written, cancelRun, failure, told and the list of
 * outputs.
 */
#include "datalog/CSVExport.h"

#include "ExportFixture.h"
#include "../support/FileSizeLimit.h"
#include "../support/StoppedRun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace vtx;
using vtx::qrt7700::CSVExport;
using vtx::qrt7700::USB2440QRTDataLog;
using vtx::test::RecordingMonitor;
using vtx::test::ScopedPrompter;
namespace fs = std::filesystem;

namespace {

// The column title row that each expected event output starts with, in CRLF form like the rest of
// the files.
const char kEventRow[] = "Event#, Event Time ,Event Type, Value, Scan Index\r\n";

// Expected file header: the fixed settings, device and serial number lines, the start time, the
// caller's scan count and rate lines, and the notes, then a blank line, each line ending in CRLF.
std::string Header(const std::string& start, const std::string& counts, const std::string& notes = "None")
{
    return "Settings: NA\r\nDevice: ZT-USB-2440-QRT\r\nSerial No: QRT-00012345\r\nStart Time: " + start + "\r\n"
           + counts + "Notes: " + notes + "\r\n\r\n";
}

// Changes the data file at the progress report of the first block written,
// while later blocks are still to be read.
class ChangingMonitor final : public ExportMonitor {
public:
    explicit ChangingMonitor(std::function<void()> change) : m_change(std::move(change)) {}

    // The first report is the 0 after the header, so the second is the first block's, and the
    // change comes while later blocks are still unread.
    void Progress(int, const std::string&) override
    {
        if (++m_reports == 2)
            m_change();
    }
    // Never cancels, so only the injected change can stop the export.
    bool CancelRequested() override { return false; }

private:
    std::function<void()> m_change;
    int m_reports = 0;
};

// Answers Yes to every question, doing something first: the user's answer
// may come long after the files were opened.
class ChangingPrompter final : public Prompter {
public:
    explicit ChangingPrompter(std::function<void()> change) : m_change(std::move(change)) {}

    bool AskYesNo(const std::string&, const std::string&, Icon) override
    {
        m_change();
        return true;
    }
    // A message is never expected from this prompter, so any message it receives fails the test
    // with its text.
    void Message(const std::string& text, const std::string&, Icon) override { ADD_FAILURE() << text; }

private:
    std::function<void()> m_change;
};

// Outputs land in a folder named as the header's serial number below out. Out and ReadOut resolve
// paths there, and Listing and AllOutputs show temporary files too.
class CSVExportTest : public test::ExportFixture {
protected:
    // A small recording of three scans of one analog input in counts.
    std::shared_ptr<USB2440QRTDataLog> Small(const std::string& relative = "20100507/log00001.dat",
                                             std::uint32_t scans = 3, bool events = true)
    {
        mkdat::DatDescription d = Bare();
        d.analog[0].enabled = true;
        // Each scan holds its own index as its single word: 0, 1 and 2 for the default three
        // scans.
        d.postScanCount = scans;
        // By default one event of type 2, which the outputs show as a trigger at scan 0. Without
        // it the description has no event list.
        if (events)
            d.events = {{0, 0, 2}};
        std::vector<std::vector<std::uint16_t>> words;
        for (std::uint32_t scan = 0; scan < scans; ++scan)
            words.push_back({static_cast<std::uint16_t>(scan)});
        return Record(relative, d, words);
    }

    // Dates the file an hour back: a change in the same clock tick as its
    // writing would keep its times.
    static void Age(const std::string& path)
    {
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }

    std::string Out(const std::string& relative) const { return m_tree.Path("out/QRT-00012345/" + relative); }
    std::string ReadOut(const std::string& relative) const { return m_tree.Read("out/QRT-00012345/" + relative); }

    // The names in an output folder, temporary files included, sorted.
    std::vector<std::string> Listing(const std::string& relative) const
    {
        std::vector<std::string> names;
        std::error_code ignored;
        // With the error_code form, a missing or unreadable folder ends the loop at once, giving
        // an empty list rather than an exception.
        for (const auto& entry : fs::directory_iterator(Out(relative), ignored))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Every file below the output folder, temporary files included, sorted.
    std::vector<std::string> AllOutputs() const
    {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(m_tree.Path("out"), ignored))
            if (!entry.is_directory())
                names.push_back(fs::relative(entry.path(), m_tree.Path("out")).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Counts newline bytes, which is one per CRLF line.
    static std::size_t Lines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }
};

// Whole outputs of small recordings, one per line of the table: every column
// kind, every time-stamp type, pre-trigger scans, external pacing, events of
// each kind, and a change to summer time (the tests run in Europe/Berlin).
TEST_F(CSVExportTest, WholeOutputsOfSmallRecordings)
{
    // Each case gives the creation time for the data file, an edit of the bare description, the
    // scan words, and the expected path and text of both outputs. An empty event path means that
    // no event output is expected.
    struct Case {
        const char* name;
        std::time_t created;
        std::function<void(mkdat::DatDescription&)> describe;
        std::vector<std::vector<std::uint16_t>> scans;
        std::string csvPath;
        std::string csv;
        std::string eventPath;
        std::string events;
    };
    const Case cases[] = {
        {"analog kinds, counters, hex port, pre-trigger, time of day across the change to summer time",
         1774745998,  // 2026-03-29 00:59:58 UTC, 01:59:58 CET
         [](mkdat::DatDescription& d) {
             d.analog[0] = {"volts", true};
             d.analog[0].units = 1;
             d.analog[1] = {"counts", true};
             d.analog[1].range = 2;
             d.analog[2] = {"milli", true};
             d.analog[2].range = 3;
             d.analog[2].units = 2;
             d.analog[3] = {"high", true};
             d.analog[3].range = 0;
             d.analog[3].units = 1;
             std::array<mkdat::CalPair, 16> cal{};
             cal[3] = {0.5f, 100.0f};
             d.cal30V = cal;
             d.counters[0].enabled = true;
             d.counters[0].label = "wheel";
             d.counters[1].enabled = true;
             d.counters[1].mode = 2;
             d.counters[1].twoWords = false;
             d.counters[1].format = 4;
             d.digital = {"port", true, 4};
             // Two pre-trigger scans at 2 Hz, then two at 4 Hz. The scan times step 0.5 s after
             // each pre-trigger scan and 0.25 s after each post-trigger one, as the expected rows
             // show.
             d.preScanCount = 2;
             d.postScanCount = 2;
             d.prePacerRate = 2;
             d.postPacerRate = 4;
             // The first scan's time is the creation time plus the trigger offset, less the
             // pre-trigger scans' periods: 01:59:58 + 2 s - 2 * 0.5 s gives 01:59:59, the header's
             // start time.
             d.triggerOffsetMs = 2000;
             d.timeStamp = 2;
             d.eventLeadWord = 0xBEEF;
             d.events = {{0, 500, 4}, {0x00A5, 1500, 1}, {0, 2000, 2}, {7, 2100, 0}};
             d.eventTailBytes = 5;
         },
         {{0, 0, 0, 0, 0x5678, 0x1234, 0x00FF, 0xFFFF},
          {32768, 65535, 49152, 1, 0xFFFF, 0xFFFF, 0xABCD, 0},
          {65535, 1, 16384, 65535, 0, 0x8000, 0, 0x1234},
          {12345, 2, 32767, 40000, 5, 0, 1, 42}},
         "2026-03-29/log00001.csv",
         Header("03/29/2026 01:59:59",
                "Pre-Trigger Scan Count: 2\r\nPre-Trigger Scan Rate(Hz): 2\r\n"
                "Post-Trigger Scan Count: 2\r\nPost-Trigger Scan Rate: 4\r\n")
             + ", , AI0Se10V(Volts), AI1Se5V(Counts), AI2Se1V(mVolts), AI3Se30V(Volts), CTR0Ctr, CTR1Prd, DI0\r\n"
               "Scan#, Scan Time, volts, counts, milli, high, wheel, CTR1, port\r\n"
               "0, \"01:59:59.000000\", -10.00000, 0, -1000.00000, -29.90845,305419896 ,0X000000FF , 0x0000ffff\r\n"
               "1, \"01:59:59.500000\", 0.00000, 65535, 500.00000, -29.90799,-1 ,0X0000ABCD , 0x00000000\r\n"
               "2, \"03:00:00.000000\", 9.99969, 1, -500.00000, 0.09109,-2147483648 ,0X00000000 , 0x00001234\r\n"
               "3, \"03:00:00.250000\", -6.23260, 2, -0.03052, -11.59790,5 ,0X00000001 , 0x0000002a\r\n",
         "2026-03-29/evt00001.csv",
         std::string(kEventRow) + "0, 01:59:58.500, Button Press, ,-1\r\n"
                                  "1, 01:59:59.500, Digital, 0x000000a5, 1\r\n"
                                  "2, 03:00:00.000, Trigger, ,2\r\n"
                                  "3, 03:00:00.100, 2\r\n"},

        {"clamped volts, 32-bit hexadecimal counter, binary port, date and time",
         1273219200,  // 2010-05-07 08:00:00 UTC
         [](mkdat::DatDescription& d) {
             d.analog[0] = {"AI0", true};
             d.analog[0].units = 1;
             // With this calibration the counts 65535 and 0 of the first two scans come out as 10
             // and -10 volts, while 20000 gives 1.90186.
             d.cal10V = mkdat::CalPair{2.0f, -1000.0f};
             d.counters[2].enabled = true;
             d.counters[2].format = 4;
             d.digital = {"bits", true, 8};
             d.postScanCount = 3;
             // At 1000 Hz the times step by 0.001 s, as in the three expected rows.
             d.postPacerRate = 1000;
             d.timeStamp = 4;
             d.events = {{0x8001, 1, 1}, {0, 3, 2}};
         },
         {{65535, 0xFFFF, 0xFFFF, 1}, {0, 0, 0, 0x8001}, {20000, 0x5678, 0x1234, 0xFFFF}},
         "2010-05-07/log00001.csv",
         Header("05/07/2010 10:00:00",
                "Pre-Trigger Scan Count: 0\r\nPre-Trigger Scan Rate(Hz): 10000\r\n"
                "Post-Trigger Scan Count: 3\r\nPost-Trigger Scan Rate: 1000\r\n")
             + ", , AI0Se10V(Volts), CTR2Ctr, DI0\r\n"
               "Scan#, Scan Time, AI0, CTR2, bits\r\n"
               "0, \"05/07/2010 10:00:00.000000\", 10.00000,0XFFFFFFFF , 0000000000000001\r\n"
               "1, \"05/07/2010 10:00:00.001000\", -10.00000,0X00000000 , 1000000000000001\r\n"
               "2, \"05/07/2010 10:00:00.002000\", 1.90186,0X12345678 , 1111111111111111\r\n",
         "2010-05-07/evt00001.csv",
         std::string(kEventRow) + "0, 05/07/2010 10:00:00.001, Digital, 0x00008001, 1\r\n"
                                  "1, 05/07/2010 10:00:00.003, Trigger, ,3\r\n"},

        {"calibrated counts, bitwise port, sortable time, trigger offset",
         1273219200,
         [](mkdat::DatDescription& d) {
             d.analog[5] = {"AI5", true};
             d.cal10V = mkdat::CalPair{1.5f, 0.0f};
             d.digital = {"door", true, 16};
             d.postScanCount = 2;
             // At half a hertz the scans are two seconds apart, starting at 10:00:01.234: the
             // creation time plus the 1234 ms trigger offset.
             d.postPacerRate = 0.5;
             d.triggerOffsetMs = 1234;
             d.timeStamp = 8;
             d.events = {{0, 3000, 4}};
         },
         {{50000, 32768}, {3, 1}},
         "2010-05-07/log00001.csv",
         Header("05/07/2010 10:00:01",
                "Pre-Trigger Scan Count: 0\r\nPre-Trigger Scan Rate(Hz): 10000\r\n"
                "Post-Trigger Scan Count: 2\r\nPost-Trigger Scan Rate: 0.5\r\n")
             + ", , AI5Se10V(Counts), DI0:0, DI0:1, DI0:2, DI0:3, DI0:4, DI0:5, DI0:6, DI0:7, DI0:8, DI0:9, DI0:10, "
               "DI0:11, DI0:12, DI0:13, DI0:14, DI0:15\r\n"
               "Scan#, Scan Time, AI5, door[0], door[1], door[2], door[3], door[4], door[5], door[6], door[7], "
               "door[8], door[9], door[10], door[11], door[12], door[13], door[14], door[15]\r\n"
               "0, \"2010-05-07 10:00:01.234000\", 65535, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\r\n"
               "1, \"2010-05-07 10:00:03.234000\", 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1\r\n",
         "2010-05-07/evt00001.csv",
         std::string(kEventRow) + "0, 10:00:03.000, Button Press, ,0\r\n"},

        {"16-bit decimal counter, decimal port, notes, relative time with a pre-trigger scan",
         1273219200,
         [](mkdat::DatDescription& d) {
             d.counters[3].enabled = true;
             d.counters[3].twoWords = false;
             d.counters[3].mode = 33;
             d.digital = {"DI0", true, 0};
             d.notes = "Bench run 7";
             d.preScanCount = 1;
             d.postScanCount = 2;
             d.prePacerRate = 5;
             d.postPacerRate = 10000;
             d.triggerOffsetMs = 3000;
             // Type 1 writes the times relative to the first scan: 0.2 s after the one pre-trigger
             // scan at 5 Hz, then 0.0001 s at 10000 Hz.
             d.timeStamp = 1;
         },
         {{65535, 65535}, {1, 2}, {3, 4}},
         "2010-05-07/log00001.csv",
         Header("05/07/2010 10:00:02",
                "Pre-Trigger Scan Count: 1\r\nPre-Trigger Scan Rate(Hz): 5\r\n"
                "Post-Trigger Scan Count: 2\r\nPost-Trigger Scan Rate: 10000\r\n",
                "Bench run 7")
             + ", , CTR3Ud, DI0\r\n"
               "Scan#, Scan Time, CTR3, DI0\r\n"
               "0, 0.000000,65535 , 65535\r\n"
               "1, 0.200000,1 , 2\r\n"
               "2, 0.200100,3 , 4\r\n",
         "", ""},

        {"external pacing: no time column, events without scan indexes",
         1273219200,
         [](mkdat::DatDescription& d) {
             d.analog[1] = {"AI1", true};
             // With external pacing the time-stamp type set below has no effect. No time column is
             // written, the rates show as External, and the events get scan index -1.
             d.externalPacing = true;
             d.postScanCount = 2;
             d.timeStamp = 2;
             d.events = {{0x0F, 10, 1}, {0, 20, 2}};
         },
         {{100}, {200}},
         "2010-05-07/log00001.csv",
         Header("05/07/2010 10:00:00",
                "Pre-Trigger Scan Count: 0\r\nPre-Trigger Scan Rate(Hz): External\r\n"
                "Post-Trigger Scan Count: 2\r\nPost-Trigger Scan Rate: External\r\n")
             + ", AI1Se10V(Counts)\r\n"
               "Scan#, AI1\r\n"
               "0, 100\r\n"
               "1, 200\r\n",
         "2010-05-07/evt00001.csv",
         std::string(kEventRow) + "0, 10:00:00.010, Digital, 0x0000000f, -1\r\n"
                                  "1, 10:00:00.020, Trigger, ,-1\r\n"},
    };

    // Each case starts from an empty output tree and sets its own creation time before the
    // recording is made.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_tree.Path("out"));
        Created(c.created);
        mkdat::DatDescription description = Bare();
        c.describe(description);
        // The logger's date folder, which the rules write with hyphens.
        std::string folder = c.csvPath.substr(0, 10);
        std::erase(folder, '-');
        const auto item = Record(folder + "/log00001.dat", description, c.scans);
        ScopedPrompter prompter;
        RecordingMonitor monitor;
        const CSVExport::Result result = CSVExport::Export(*item, "run", monitor);
        EXPECT_TRUE(result.written);
        EXPECT_FALSE(result.cancelRun);
        // Every file written is named, the event file's conversion first.
        ASSERT_FALSE(result.outputs.empty());
        // Every file in the output tree is named in the result, so no temporary file is left
        // beside the outputs.
        EXPECT_EQ(result.outputs.size(), AllOutputs().size());
        EXPECT_EQ(result.outputs.back(), Out(c.csvPath));
        if (!c.eventPath.empty()) {
            // The event output is written first, so it leads the list and the CSV file ends it.
            EXPECT_EQ(result.outputs.front(), Out(c.eventPath));
        }
        EXPECT_EQ(ReadOut(c.csvPath), c.csv);
        if (!c.eventPath.empty()) {
            EXPECT_EQ(ReadOut(c.eventPath), c.events);
        }
        // Into an empty tree, the conversion asks nothing and tells nothing.
        EXPECT_TRUE(prompter->shown().empty());
    }
}

TEST_F(CSVExportTest, ExternalPacingLeavesSharedSettingsWithoutTimeStamps)
{
    mkdat::DatDescription d = Bare();
    d.analog[0].enabled = true;
    d.externalPacing = true;
    d.timeStamp = 2;
    d.postScanCount = 1;
    const auto item = Record("log00001.dat", d, {{7}});
    RecordingMonitor monitor;
    EXPECT_TRUE(CSVExport::Export(*item, "run", monitor).written);
    // The export sets the shared configuration's time-stamp type to None, which the item shows
    // after the run.
    EXPECT_EQ(item->Config()->TimeStamp(), eTimeStampType::None);
}

TEST_F(CSVExportTest, ExistingOutputsAreReplacedOnlyWhenTheUserSaysYes)
{
    const auto item = Small();
    fs::create_directories(Out("2010-05-07"));
    m_tree.File("out/QRT-00012345/2010-05-07/evt00001.csv", "old events");
    m_tree.File("out/QRT-00012345/2010-05-07/log00001.csv", "old scans");
    {
        // Answers are given in order: yes to replacing the event output, no to replacing the CSV
        // file.
        ScopedPrompter prompter({true, false});
        RecordingMonitor monitor;
        const auto result = CSVExport::Export(*item, "run", monitor);
        EXPECT_FALSE(result.written);
        EXPECT_TRUE(result.cancelRun);
        ASSERT_EQ(prompter->shown().size(), 2u);
        EXPECT_EQ(prompter->shown()[0].text, "evt00001.csv already exists.\n\nDo you want to replace and continue?");
        EXPECT_EQ(prompter->shown()[0].caption, "evt00001.csv Already Exists");
        EXPECT_EQ(prompter->shown()[0].icon, Prompter::Icon::Question);
        EXPECT_EQ(prompter->shown()[1].caption, "log00001.csv Already Exists");
        // The file is not converted: its event output, agreed to, goes
        // only with its CSV file.
        EXPECT_TRUE(result.outputs.empty());
        EXPECT_EQ(ReadOut("2010-05-07/log00001.csv"), "old scans");
        EXPECT_EQ(ReadOut("2010-05-07/evt00001.csv"), "old events");
        // Only the two old files are in the folder, with no temporary file from the declined
        // conversion.
        EXPECT_EQ(Listing("2010-05-07"), (std::vector<std::string>{"evt00001.csv", "log00001.csv"}));
    }
    {
        // Declining the event output stops before the CSV file is touched;
        // the temporary files a killed conversion left are gone all the same.
        const pid_t ended = ::fork();
        if (ended == 0)
            ::_exit(0);
        ASSERT_GT(ended, 0);
        ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
        for (const char* name : {"evt00001.csv", "log00001.csv"})
            m_tree.File("out/QRT-00012345/2010-05-07/." + std::string(name) + "." + std::to_string(ended) + "-0.tmp",
                        "half a conversion");
        ScopedPrompter prompter({false});
        RecordingMonitor monitor;
        const auto result = CSVExport::Export(*item, "run", monitor);
        EXPECT_TRUE(result.outputs.empty());
        EXPECT_TRUE(result.cancelRun);
        EXPECT_EQ(result.failure, "");
        // Declining the event output ends the export at the first question, before any progress
        // report.
        EXPECT_EQ(prompter->shown().size(), 1u);
        EXPECT_TRUE(monitor.percents.empty());
        // The dead process's temporary files are removed even though nothing is converted.
        EXPECT_EQ(Listing("2010-05-07"), (std::vector<std::string>{"evt00001.csv", "log00001.csv"}));
    }
    ScopedPrompter prompter({true, true});
    RecordingMonitor monitor;
    EXPECT_TRUE(CSVExport::Export(*item, "run", monitor).written);
    // Ten header lines and two column title rows, then one line per scan: 12 + 3.
    EXPECT_EQ(Lines(ReadOut("2010-05-07/log00001.csv")), 12u + 3u);
}

// A conversion killed while it puts its two outputs in place, before any one
// of its renames, links and removals: the next conversion into the folder
// finds the old pair or the new one, never a mix, and nothing left over,
// before it asks whether to replace them.
TEST_F(CSVExportTest, AConversionKilledAsItPutsItsOutputsInPlaceLeavesTheOldPairOrTheNewToTheNext)
{
    const auto item = Small();
    bool ranToEnd = false;
    int news = 0;
    // Stops an export before each numbered step in turn, below 40, until a run goes through
    // without being stopped.
    for (int step = 1; !ranToEnd && step < 40; ++step) {
        SCOPED_TRACE("stopped before step " + std::to_string(step));
        m_tree.File("out/QRT-00012345/2010-05-07/evt00001.csv", "old events");
        m_tree.File("out/QRT-00012345/2010-05-07/log00001.csv", "old scans");
        ranToEnd = !test::StoppedBefore(step, [&] {
            ScopedPrompter prompter({true, true});
            RecordingMonitor monitor;
            CSVExport::Export(*item, "run", monitor);
        });

        // A second export that declines the first question shows the folder as the next conversion
        // finds it, without changing it.
        ScopedPrompter prompter({false});
        RecordingMonitor monitor;
        EXPECT_TRUE(CSVExport::Export(*item, "run", monitor).outputs.empty());
        EXPECT_EQ(Listing("2010-05-07"), (std::vector<std::string>{"evt00001.csv", "log00001.csv"}));
        const bool oldEvents = ReadOut("2010-05-07/evt00001.csv") == "old events";
        // The two outputs are both old or both new.
        EXPECT_EQ(oldEvents, ReadOut("2010-05-07/log00001.csv") == "old scans");
        // A run that went to its end must have left the new pair.
        EXPECT_FALSE(ranToEnd && oldEvents);
        if (!oldEvents) {
            ++news;
            EXPECT_EQ(Lines(ReadOut("2010-05-07/log00001.csv")), 12u + 3u);
        }
    }
    EXPECT_TRUE(ranToEnd);
    // Stops once the new files have their names find the change finished.
    EXPECT_GT(news, 1);
}

TEST_F(CSVExportTest, AnOutputThatCannotBeOpenedStopsTheRunWithTheSystemsReason)
{
    const auto item = Small();
    // A directory takes the CSV output's name, so opening that output for writing fails.
    fs::create_directories(Out("2010-05-07/log00001.csv"));
    // Yes to the event output. The second item shown is then the error message about the CSV file.
    ScopedPrompter prompter({true});
    RecordingMonitor monitor;
    const auto result = CSVExport::Export(*item, "run", monitor);
    EXPECT_TRUE(result.outputs.empty());
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.cancelRun);
    EXPECT_EQ(result.failure, "log00001.csv: Is a directory");
    // The event output, though agreed to, is not left behind; only the blocking directory remains.
    EXPECT_EQ(Listing("2010-05-07"), std::vector<std::string>{"log00001.csv"});
    EXPECT_TRUE(result.told);
    ASSERT_EQ(prompter->shown().size(), 2u);
    EXPECT_EQ(prompter->shown()[1].text,
              "Cannot open log00001.csv for writing.\n\nlog00001.csv: Is a directory.\n\n"
              "Please check file or directory and try again.");
    EXPECT_EQ(prompter->shown()[1].caption, "Cannot Open log00001.csv");
    EXPECT_EQ(prompter->shown()[1].icon, Prompter::Icon::Error);

    // A file where the destination's folder should be: the folder that
    // cannot be made is named by its path.
    fs::remove_all(m_tree.Path("out"));
    // A plain file takes the place of the serial number folder, so the date folder below it cannot
    // be made.
    m_tree.File("out/QRT-00012345", "not a folder");
    ScopedPrompter told;
    const auto blocked = CSVExport::Export(*item, "run", monitor);
    EXPECT_TRUE(blocked.outputs.empty());
    EXPECT_TRUE(blocked.cancelRun);
    EXPECT_TRUE(blocked.told);
    EXPECT_EQ(blocked.failure, Out("2010-05-07") + ": Not a directory");
    ASSERT_EQ(told->shown().size(), 1u);
    // The event output is the first to be opened, so the message is about it.
    EXPECT_EQ(told->shown()[0].caption, "Cannot Open evt00001.csv");
}

TEST_F(CSVExportTest, AFullDiskStopsTheRunWithItsReasonAndKeepsEarlierOutputs)
{
    // Room for the event file's conversion (two lines) but not for the CSV
    // file (a header of ten lines): the earlier pair of outputs stays as it
    // was, and without one the event output is not left alone.
    const auto item = Small();
    for (const bool earlier : {true, false}) {
        SCOPED_TRACE(earlier ? "over an earlier pair" : "without one");
        fs::remove_all(m_tree.Path("out"));
        if (earlier) {
            m_tree.File("out/QRT-00012345/2010-05-07/evt00001.csv", "old events");
            m_tree.File("out/QRT-00012345/2010-05-07/log00001.csv", "old scans");
        }
        {
            ScopedPrompter prompter({true, true});
            RecordingMonitor monitor;
            // Limits file writes to 200 bytes for this scope only, so the checks after it read the
            // files without the limit.
            const test::FileSizeLimit full(200);
            const auto result = CSVExport::Export(*item, "run", monitor);
            EXPECT_TRUE(result.outputs.empty());
            EXPECT_FALSE(result.written);
            EXPECT_TRUE(result.cancelRun);
            EXPECT_EQ(result.failure, "log00001.csv: File too large");
        }
        if (earlier) {
            EXPECT_EQ(ReadOut("2010-05-07/evt00001.csv"), "old events");
            EXPECT_EQ(ReadOut("2010-05-07/log00001.csv"), "old scans");
            EXPECT_EQ(Listing("2010-05-07"), (std::vector<std::string>{"evt00001.csv", "log00001.csv"}));
        } else {
            // Without an earlier pair nothing remains, not even the event output that fitted.
            EXPECT_EQ(Listing("2010-05-07"), std::vector<std::string>{});
        }
    }

    // Too little room for the events: the run stops before the CSV file.
    fs::remove_all(m_tree.Path("out"));
    {
        RecordingMonitor monitor;
        // 20 bytes is less than the event output's title row, so the first write fails.
        const test::FileSizeLimit full(20);
        const auto result = CSVExport::Export(*item, "run", monitor);
        EXPECT_TRUE(result.outputs.empty());
        EXPECT_TRUE(result.cancelRun);
        EXPECT_EQ(result.failure, "evt00001.csv: File too large");
    }
    // The failed event output leaves nothing in the date folder.
    EXPECT_EQ(Listing("2010-05-07"), std::vector<std::string>{});
}

TEST_F(CSVExportTest, AConversionNeverWritesOntoItsOwnSource)
{
    // No data folder at all: the CSV goes where the item's destination says,
    // here onto the data file itself.
    LocationsManager::destroy();
    const auto item = Small("log00001.dat");
    const std::string data = m_tree.Read("card/log00001.dat");
    // The destination directory, name and extension together give the data file's own path.
    item->DestDirectory(m_tree.Path("card"));
    item->DestFileName("log00001");
    item->DestExtension("dat");
    ScopedPrompter prompter({true, true});
    RecordingMonitor monitor;
    const auto result = CSVExport::Export(*item, "run", monitor);
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.cancelRun);
    // The export is refused before anything is written: the data file's bytes are unchanged.
    EXPECT_EQ(m_tree.Read("card/log00001.dat"), data);
    EXPECT_EQ(result.failure, "log00001.dat: not a usable output path");
    ASSERT_FALSE(prompter->shown().empty());
    EXPECT_EQ(prompter->shown().back().caption, "Cannot Open log00001.dat");
}

TEST_F(CSVExportTest, WithoutDataFolderTheEventsGoBesideTheCSVFile)
{
    LocationsManager::destroy();
    const auto item = Small("20100507/log00001.dat");
    item->DestDirectory(m_tree.Folder("elsewhere"));
    item->DestFileName("converted");
    RecordingMonitor monitor;
    const auto result = CSVExport::Export(*item, "run", monitor);
    EXPECT_TRUE(result.written);
    // The event output is named after the data file's number and goes to the CSV's folder, while
    // the CSV takes the destination name.
    EXPECT_EQ(item->EventDestPath(), m_tree.Path("elsewhere/evt00001.csv"));
    EXPECT_EQ(m_tree.Read("elsewhere/evt00001.csv"), std::string(kEventRow) + "0, 10:00:00.000, Trigger, ,0\r\n");
    EXPECT_EQ(Lines(m_tree.Read("elsewhere/converted.csv")), 12u + 3u);
}

TEST_F(CSVExportTest, EventsNamedLikeTheScansTakeTheEventPrefix)
{
    // A stem without a number keeps its name for both outputs.
    const auto item = Small("notes.dat");
    RecordingMonitor monitor;
    EXPECT_TRUE(CSVExport::Export(*item, "run", monitor).written);
    // The event prefix goes before the whole stem.
    EXPECT_EQ(ReadOut("evtnotes.csv"), std::string(kEventRow) + "0, 10:00:00.000, Trigger, ,0\r\n");
    EXPECT_EQ(Lines(ReadOut("notes.csv")), 12u + 3u);
}

TEST_F(CSVExportTest, BlocksOfAHundredthReportProgressAndCancelBetweenThem)
{
    // 150 scans of one word and no events, so all the reports come from scan blocks.
    const auto item = Small("log00001.dat", 150, false);
    RecordingMonitor monitor;
    EXPECT_TRUE(CSVExport::Export(*item, "run", monitor).written);
    // 0 after the header, one report per block of 1 scan, then 100.
    ASSERT_EQ(monitor.percents.size(), 152u);
    EXPECT_EQ(monitor.percents[0], 0);
    EXPECT_EQ(monitor.percents[1], 0);  // 1 * 100 / 150
    EXPECT_EQ(monitor.percents[3], 2);
    EXPECT_EQ(monitor.percents[150], 100);
    EXPECT_EQ(monitor.names.front(), "run");

    fs::remove_all(m_tree.Path("out"));
    // 1000 scans make blocks of 10, a hundredth each.
    const auto big = Small("log00002.dat", 1000, false);
    // The monitor asks to cancel once it has seen three block reports.
    RecordingMonitor cancelling(3);  // cancel pending after the third block's report
    const auto result = CSVExport::Export(*big, "run", cancelling);
    EXPECT_FALSE(result.written);
    EXPECT_TRUE(result.cancelRun);
    // Whole blocks of 10 scans stay; the last report repeats the last percent.
    EXPECT_EQ(Lines(ReadOut("log00002.csv")), 12u + 30u);
    // The 0 after the header, then 1, 2 and 3 for three blocks. The cancel after the third repeats
    // 3 as the last report.
    EXPECT_EQ(cancelling.percents, (std::vector<int>{0, 1, 2, 3, 3}));
}

TEST_F(CSVExportTest, ScanCountComesFromTheFileWhenTheHeaderHasNone)
{
    mkdat::DatDescription d = Bare();
    d.analog[0].enabled = true;
    d.analog[1].enabled = true;
    d.postScanCount = 0;
    // The header gives no scan count, so the seven scans of two words come from the file itself.
    const auto item = Record("log00001.dat", d, {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}, {13, 14}}, "xyz");
    RecordingMonitor monitor;
    EXPECT_TRUE(CSVExport::Export(*item, "run", monitor).written);
    const std::string csv = ReadOut("log00001.csv");
    EXPECT_EQ(Lines(csv), 12u + 7u);
    // Scan 6 at 0.0006 s after the start: six steps of 0.0001 s, the default post-trigger rate of
    // 10 kHz.
    EXPECT_NE(csv.find("\r\n6, \"10:00:00.000600\", 13, 14\r\n"), std::string::npos);
}

TEST_F(CSVExportTest, HeaderCountsBeyondTheFileStopAtItsEnd)
{
    mkdat::DatDescription d = Bare();
    d.analog[0].enabled = true;
    // Both counts are at their largest. The export stops at the three scans the file holds, and
    // progress still ends at 100.
    d.preScanCount = 0xFFFFFFFF;
    d.postScanCount = 0xFFFFFFFF;
    d.prePacerRate = 1000;
    const auto item = Record("log00001.dat", d, {{1}, {2}, {3}});
    RecordingMonitor monitor;
    EXPECT_TRUE(CSVExport::Export(*item, "run", monitor).written);
    EXPECT_EQ(Lines(ReadOut("log00001.csv")), 12u + 3u);
    EXPECT_EQ(monitor.percents.back(), 100);
}

TEST_F(CSVExportTest, UnreadableOrForeignDataFilesFailWithoutStoppingTheRun)
{
    const auto gone = Small("log00001.dat", 3, false);
    ASSERT_TRUE(gone->GetConfig());
    // The settings are already read, then the data file is removed, so the conversion fails when
    // it opens the file.
    fs::remove(gone->FilePath());
    ScopedPrompter prompter;
    RecordingMonitor monitor;
    auto result = CSVExport::Export(*gone, "run", monitor);
    EXPECT_FALSE(result.written);
    // A data file that fails alone lets the run go on to other files, and progress stops at the
    // first 0.
    EXPECT_FALSE(result.cancelRun);
    EXPECT_EQ(monitor.percents, std::vector<int>{0});

    const auto foreign = Small("log00002.dat", 3, false);
    // A default Config in place of the recording's settings makes the file foreign; it fails
    // without a message.
    foreign->Config(std::make_shared<Config>());
    result = CSVExport::Export(*foreign, "run", monitor);
    EXPECT_FALSE(result.written);
    EXPECT_FALSE(result.cancelRun);
    EXPECT_TRUE(prompter->shown().empty());
}

TEST_F(CSVExportTest, AnEventFileThatCannotBeReadStopsTheRunAndSaysWhy)
{
    const auto item = Small("log00001.dat", 3, false);
    // A directory in place of the first item's event file.
    fs::create_directories(m_tree.Path("card/log00001.evt"));
    const auto piped = Small("log00002.dat", 3, false);
    // A named pipe in place of the second item's event file.
    ASSERT_EQ(::mkfifo(m_tree.Path("card/log00002.evt").c_str(), 0600), 0);
    const struct {
        std::shared_ptr<USB2440QRTDataLog> item;
        const char* failure;
    } cases[] = {{item, "log00001.evt: Is a directory"}, {piped, "log00002.evt: not a regular file"}};
    for (const auto& c : cases) {
        RecordingMonitor monitor;
        const auto result = CSVExport::Export(*c.item, "run", monitor);
        EXPECT_TRUE(result.outputs.empty());
        // An event file that cannot be read stops the whole run, unlike a data file.
        EXPECT_TRUE(result.cancelRun);
        EXPECT_EQ(result.failure, c.failure);
    }
    // Not even an empty event output is left behind.
    EXPECT_EQ(Listing(""), std::vector<std::string>{});
}

TEST_F(CSVExportTest, ADataFileThatCannotBeOpenedFailsAloneAndGetsNoEventFile)
{
    // A pipe is refused without waiting on it; its settings are the defaults
    // of a file whose header cannot be read.
    fs::create_directories(m_tree.Path("card"));
    // A named pipe as the first data file and a directory as the second: neither can be opened as
    // a regular file.
    ASSERT_EQ(::mkfifo(m_tree.Path("card/log00001.dat").c_str(), 0600), 0);
    fs::create_directories(m_tree.Path("card/log00002.dat"));
    mkdat::DatDescription d = Bare();
    d.events = {{0, 0, 2}};
    for (const char* stem : {"card/log00001", "card/log00002"}) {
        std::string error;
        // Each gets a readable event file, which must not be converted when its data file fails.
        ASSERT_TRUE(mkdat::EventFileWriter(d).Write(m_tree.Path(stem) + ".evt", error)) << error;
    }
    const struct {
        const char* data;
        const char* failure;
    } cases[] = {{"card/log00001.dat", "not a regular file"}, {"card/log00002.dat", "Is a directory"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        // Item is built from the path alone, so its settings come from a header that cannot be
        // read.
        const auto item = Item(m_tree.Path(c.data));
        ScopedPrompter prompter;
        RecordingMonitor monitor;
        const auto result = CSVExport::Export(*item, "run", monitor);
        EXPECT_FALSE(result.written);
        EXPECT_TRUE(result.outputs.empty());
        // A data file that cannot be opened fails alone, without a message and without stopping
        // the run.
        EXPECT_FALSE(result.cancelRun);
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_TRUE(prompter->shown().empty());
    }
    // No output at all, not even the event output.
    EXPECT_EQ(AllOutputs(), std::vector<std::string>{});
}

TEST_F(CSVExportTest, ADataFileChangedWhileConvertedFailsAloneAndKeepsTheEarlierOutput)
{
    // 1000 scans of 2 bytes, so blocks of 10.
    const auto rewrite = [](const std::string& path) {
        // The same size, other scans: only the times tell.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        // Overwrites the last 200 bytes, which are the last 100 scans, with 0xFF; the size stays
        // the same.
        file.seekp(-200, std::ios::end);
        file << std::string(200, '\xff');
    };
    const struct {
        const char* name;
        std::function<void(const std::string&)> change;
    } cases[] = {
        {"cut to half its scans", [](const std::string& path) { fs::resize_file(path, fs::file_size(path) - 1000); }},
        {"cut to its header", [](const std::string& path) { fs::resize_file(path, fs::file_size(path) - 2000); }},
        {"grown by 100 scans", [](const std::string& path) { fs::resize_file(path, fs::file_size(path) + 200); }},
        {"rewritten in place", rewrite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_tree.Path("out"));
        const auto item = Small("log00001.dat", 1000);
        Age(item->FilePath());
        m_tree.File("out/QRT-00012345/evt00001.csv", "old events");
        m_tree.File("out/QRT-00012345/log00001.csv", "old scans");
        ScopedPrompter prompter({true, true});
        // The change runs at the first block's report, after the event output and the header are
        // written.
        ChangingMonitor monitor([&] { c.change(item->FilePath()); });
        const auto result = CSVExport::Export(*item, "run", monitor);
        EXPECT_FALSE(result.written);
        EXPECT_TRUE(result.outputs.empty());
        // A data file changed during conversion fails alone: the run goes on.
        EXPECT_FALSE(result.cancelRun);
        EXPECT_EQ(result.failure, "changed while being converted");
        EXPECT_EQ(ReadOut("evt00001.csv"), "old events");
        EXPECT_EQ(ReadOut("log00001.csv"), "old scans");
        // The old outputs stay, and no temporary file is left.
        EXPECT_EQ(AllOutputs(), (std::vector<std::string>{"QRT-00012345/evt00001.csv", "QRT-00012345/log00001.csv"}));
    }

    // Unchanged, the same file converts whole.
    fs::remove_all(m_tree.Path("out"));
    const auto item = Small("log00001.dat", 1000);
    // A monitor whose change does nothing, to show that counting reports alone does not fail the
    // export.
    ChangingMonitor monitor([] {});
    EXPECT_TRUE(CSVExport::Export(*item, "run", monitor).written);
    EXPECT_EQ(Lines(ReadOut("log00001.csv")), 12u + 1000u);
    // The event output has its title row and the row of the one trigger.
    EXPECT_EQ(Lines(ReadOut("evt00001.csv")), 2u);
}

TEST_F(CSVExportTest, AnEventFileChangedWhileConvertedStopsTheRunAndKeepsTheEarlierOutput)
{
    // Cut, or rewritten in place, while the question about its output waits.
    const struct {
        const char* name;
        std::function<void(const std::string&)> change;
    } cases[] = {
        {"cut", [](const std::string& path) { fs::resize_file(path, 2 + 8); }},
        {"rewritten in place",
         [](const std::string& path) {
             std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(2);
             file << std::string(8, '\x01');
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_tree.Path("out"));
        mkdat::DatDescription d = Bare();
        d.analog[0].enabled = true;
        d.postScanCount = 1;
        d.events = {{0, 0, 2}, {1, 10, 2}, {0, 20, 2}};
        const auto item = Record("log00001.dat", d, {{7}});
        // Aged so that a change made now gives the event file another time, which the rewrite in
        // place shows only by its time.
        Age(item->EventFilePath());
        m_tree.File("out/QRT-00012345/evt00001.csv", "old events");
        const auto prompter = std::make_shared<ChangingPrompter>([&] { c.change(item->EventFilePath()); });
        // Installed by hand for this pass, so the change runs when the replace question is asked,
        // and removed after the export.
        Prompter::Install(prompter);
        RecordingMonitor monitor;
        const auto result = CSVExport::Export(*item, "run", monitor);
        Prompter::Install(nullptr);
        EXPECT_TRUE(result.outputs.empty());
        EXPECT_FALSE(result.written);
        EXPECT_TRUE(result.cancelRun);
        // The failure names the event file; unlike a changed data file, it stops the run.
        EXPECT_EQ(result.failure, "log00001.evt: changed while being converted");
        EXPECT_EQ(ReadOut("evt00001.csv"), "old events");
        EXPECT_EQ(AllOutputs(), std::vector<std::string>{"QRT-00012345/evt00001.csv"});
    }
}

TEST_F(CSVExportTest, RelativeTimesAreWhatPrintfWritesAtEveryScan)
{
    // At 3 Hz a tenth of the times, at 400 kHz a half, end in an exact tie
    // of the seventh decimal.
    for (const double rate : {3.0, 400000.0}) {
        SCOPED_TRACE(rate);
        fs::remove_all(m_tree.Path("out"));
        mkdat::DatDescription d = Bare();
        d.analog[0].enabled = true;
        d.postScanCount = 2000;
        d.postPacerRate = rate;
        d.timeStamp = 1;
        const auto item = Record("log00001.dat", d, std::vector<std::vector<std::uint16_t>>(2000, {7}));
        RecordingMonitor monitor;
        ASSERT_TRUE(CSVExport::Export(*item, "run", monitor).written);
        const std::string csv = ReadOut("log00001.csv");
        const std::int64_t period = item->ScanPeriod(1);
        std::string expected;
        for (std::int64_t scan = 0; scan < 2000; ++scan) {
            char line[64];
            // Each scan's time is the scan index times the period, scaled by 1e-7 to seconds and
            // printed with six decimals, as printf rounds them.
            std::snprintf(line, sizeof line, "%lld, %0.6f, 7\r\n", static_cast<long long>(scan),
                          static_cast<double>(scan * period) * 1e-7);
            expected += line;
        }
        ASSERT_GE(csv.size(), expected.size());
        // Only the tail is compared, so the header does not need to be built here.
        EXPECT_EQ(csv.substr(csv.size() - expected.size()), expected);
    }
}

TEST_F(CSVExportTest, AnEventTimeBaseBeyondTheCountIsRefused)
{
    // At the last second accepted, events 2^32 - 1 ms later still fit; a
    // trigger after ten million pre-trigger scans of a second does not, and
    // wraps, as the scan times do. A creation time the count cannot hold at
    // all is refused with the data file, before any output.
    const std::int64_t lastSecond = 910'688'435'118;
    const std::string eventsOut = "log00001.evt: its creation time is out of range";
    const struct {
        std::int64_t created;
        std::uint32_t preScans;
        const char* failure;
        bool cancelRun;
    } cases[] = {{lastSecond, 0, "", false},
                 {lastSecond, 10'000'000, "", false},
                 {lastSecond + 1, 0, eventsOut.c_str(), true},
                 {std::numeric_limits<std::int64_t>::max(), 0, CSVExport::kTimesOutOfRange, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.created);
        fs::remove_all(m_tree.Path("out"));
        FileCreationTime::Install(FileCreationTime::Fixed({static_cast<std::time_t>(c.created), 0}));
        mkdat::DatDescription d = Bare();
        d.analog[0].enabled = true;
        d.preScanCount = c.preScans;
        d.prePacerRate = 1;
        d.postScanCount = 1;
        d.timeStamp = 1;
        d.events = {{0, 0xFFFFFFFF, 2}};
        const auto item = Record("log00001.dat", d, {{7}});
        RecordingMonitor monitor;
        const auto result = CSVExport::Export(*item, "run", monitor);
        // An empty expected failure means that both outputs are written.
        const bool converted = std::string(c.failure).empty();
        EXPECT_EQ(result.outputs.size(), converted ? 2u : 0u);
        EXPECT_EQ(result.written, converted);
        EXPECT_EQ(result.cancelRun, c.cancelRun);
        EXPECT_EQ(result.failure, c.failure);
        EXPECT_EQ(AllOutputs().size(), converted ? 2u : 0u);
    }
}

TEST_F(CSVExportTest, ACreationTimeThatPutsAScanBeyondTheCountIsRefusedBeforeAnyOutput)
{
    // The last second whose start the count holds, half a second short of
    // its end: a scan or a trigger a second later would wrap to the year
    // -27627. Without an event file; the data file fails alone.
    const std::int64_t lastSecond = 910'692'730'085;
    const struct {
        const char* name;
        std::int64_t created;
        std::uint32_t triggerMs;
        std::uint32_t preScans;
        std::uint32_t scans;
        bool converted;
    } cases[] = {
        {"one scan at the start", lastSecond, 0, 0, 1, true},
        {"a second scan a second later", lastSecond, 0, 0, 2, false},
        {"a pre-trigger scan then a scan", lastSecond, 0, 1, 2, false},
        {"a trigger a second later", lastSecond, 1000, 0, 1, false},
        {"a creation time the count cannot hold", 922'337'203'684, 0, 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_tree.Path("out"));
        FileCreationTime::Install(FileCreationTime::Fixed({static_cast<std::time_t>(c.created), 0}));
        mkdat::DatDescription d = Bare();
        d.analog[0].enabled = true;
        d.preScanCount = c.preScans;
        d.prePacerRate = 1;
        // The post-trigger count is the scans after the pre-trigger ones, so each case records
        // c.scans scans in all.
        d.postScanCount = c.scans - c.preScans;
        d.postPacerRate = 1;
        d.triggerOffsetMs = c.triggerMs;
        d.timeStamp = 1;
        // Every scan holds 7; only the times decide the result.
        const auto item = Record("log00001.dat", d, std::vector<std::vector<std::uint16_t>>(c.scans, {7}));
        ScopedPrompter prompter;
        RecordingMonitor monitor;
        const auto result = CSVExport::Export(*item, "run", monitor);
        EXPECT_EQ(result.written, c.converted);
        EXPECT_FALSE(result.cancelRun);
        EXPECT_EQ(result.failure, c.converted ? "" : CSVExport::kTimesOutOfRange);
        EXPECT_TRUE(prompter->shown().empty());
        // Without an event file, a converted recording gives the CSV file alone.
        EXPECT_EQ(AllOutputs().size(), c.converted ? 1u : 0u);
    }
}

} // namespace
