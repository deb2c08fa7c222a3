/*
 * Drives the built tallix-convert tool end to end on recordings made by the mkdat writers in a
 * temporary folder. It checks the tool's exit status, the output paths it prints, the bytes of the
 * CSV files and its error lines. Each test writes a card folder, runs the tool from there with an
 * output folder given relative to it, and reads the results back. Later cases cover refusals that
 * do not stop the run, a failure that ends it, and a header built to make very long lines.
 */
#include "mkdat/DatFileWriter.h"
#include "mkdat/EventFileWriter.h"
#include "ToolRunner.h"
#include "../support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;
using tools_test::RunTool;
using tools_test::TempDir;

namespace {

std::string Read(const fs::path& path)
{
    // A path that cannot be opened gives an empty string, so a check fails on content instead of
    // throwing.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Five scans and one button press, as a card holds them.
void WriteRecording(const fs::path& data, const fs::path& events)
{
    mkdat::DatDescription description;
    description.scans = 5;
    description.events = {{0, 250, 4}};
    fs::create_directories(data.parent_path());
    std::string error;
    // An ASSERT here ends only this helper, not the calling test, which still goes on to run the
    // tool.
    ASSERT_TRUE(mkdat::DatFileWriter(description).Write(data.string(), error)) << error;
    ASSERT_TRUE(mkdat::EventFileWriter(description).Write(events.string(), error)) << error;
}

TEST(ConvertCommandTest, ConvertsIntoTheFolderTheDefaultRulesName)
{
    TempDir dir;
    WriteRecording(dir.Path() / "card/20100507/log00001.dat", dir.Path() / "card/20100507/log00001.evt");

    const std::vector<std::string> args = {"--out-dir", "../data", "--created", "1273219200", "20100507/log00001.dat"};
    const auto run = RunTool("tallix-convert", dir.Path() / "card", args);
    EXPECT_EQ(run.status, 0) << run.err;
    const fs::path folder = dir.Path() / "data/QRT-00012345/2010-05-07";
    // Outputs are printed one per line, event file first, as full paths. They sit under a folder
    // named by the serial number the CSV header reports, then one named by date.
    EXPECT_EQ(run.out, (folder / "evt00001.csv").string() + "\n" + (folder / "log00001.csv").string() + "\n");
    const std::string csv = Read(folder / "log00001.csv");
    EXPECT_EQ(csv.rfind("Settings: NA\r\nDevice: ZT-USB-2440-QRT\r\nSerial No: QRT-00012345\r\n"
                        "Start Time: 05/07/2010 10:00:00\r\n", 0), 0u);
    EXPECT_NE(csv.find("\r\n4, \"10:00:00.000400\", 4, 4, 4, 4, 4, 4, 4, 4\r\n"), std::string::npos);
    EXPECT_EQ(Read(folder / "evt00001.csv"),
              "Event#, Event Time ,Event Type, Value, Scan Index\r\n0, 10:00:00.250, Button Press, ,2500\r\n");

    // Nobody to ask: existing outputs are kept and the tool fails.
    const auto again = RunTool("tallix-convert", dir.Path() / "card", args);
    // A second run refuses to overwrite and prints nothing on stdout.
    EXPECT_NE(again.status, 0);
    EXPECT_EQ(again.out, "");
    EXPECT_NE(again.err.find("evt00001.csv already exists."), std::string::npos);
    EXPECT_EQ(Read(folder / "log00001.csv"), csv);

    EXPECT_NE(RunTool("tallix-convert", dir.Path(), {"missing.dat"}).status, 0);
    // Status 2 marks a bad command line: an unparseable creation time, or no file at all. A
    // missing file only has to fail.
    EXPECT_EQ(RunTool("tallix-convert", dir.Path(), {"--created", "soon", "x.dat"}).status, 2);
    EXPECT_EQ(RunTool("tallix-convert", dir.Path(), {}).status, 2);
}

TEST(ConvertCommandTest, ConvertsTheEventFileOfAnUpperCasePair)
{
    TempDir dir;
    WriteRecording(dir.Path() / "card/20100507/LOG00005.DAT", dir.Path() / "card/20100507/LOG00005.EVT");

    const auto run = RunTool("tallix-convert", dir.Path() / "card",
                             {"--out-dir", "../data", "--created", "1273219200", "20100507/LOG00005.DAT"});
    EXPECT_EQ(run.status, 0) << run.err;
    const fs::path folder = dir.Path() / "data/QRT-00012345/2010-05-07";
    // Upper-case input names still give lower-case output names.
    EXPECT_EQ(run.out, (folder / "evt00005.csv").string() + "\n" + (folder / "log00005.csv").string() + "\n");
    EXPECT_EQ(Read(folder / "evt00005.csv"),
              "Event#, Event Time ,Event Type, Value, Scan Index\r\n0, 10:00:00.250, Button Press, ,2500\r\n");
}

TEST(ConvertCommandTest, AFileNotConvertedIsNamedWithTheReasonAndNothingIsLeftUnderItsName)
{
    TempDir dir;
    mkdat::DatDescription description;
    description.scans = 5000;
    std::string error;
    fs::create_directories(dir.Path() / "card");
    ASSERT_TRUE(mkdat::DatFileWriter(description).Write((dir.Path() / "card/log00001.dat").string(), error));
    ASSERT_EQ(::mkfifo((dir.Path() / "card/log00002.dat").c_str(), 0600), 0);
    description.events = {{0, 250, 4}};
    ASSERT_TRUE(mkdat::EventFileWriter(description).Write((dir.Path() / "card/log00002.evt").string(), error));
    // log00002 is listed first, so the refused pipe is reported before the file that hits the size
    // limit; the error lines follow the order of the arguments.
    const std::vector<std::string> args = {"--out-dir", "../data", "log00002.dat", "log00001.dat"};

    // A pipe is refused at once, its event file with it, and the run goes
    // on; then the disk is full.
    tools_test::ToolRun run;
    {
        // Scoped to this block, so the limit ends before the results are read.
        const vtx::test::FileSizeLimit full(64 * 1024);
        run = RunTool("tallix-convert", dir.Path() / "card", args);
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    const std::string card = (dir.Path() / "card").string();
    EXPECT_EQ(run.err, "tallix-convert: " + card + "/log00002.dat: not converted: not a regular file\n"
                       "tallix-convert: " + card + "/log00001.dat: not converted: log00001.csv: File too large\n");
    // The serial folder gets made, yet no partial CSV is left in it.
    EXPECT_TRUE(fs::is_empty(dir.Path() / "data/QRT-00012345"));
}

TEST(ConvertCommandTest, AFailureThatStopsTheRunNamesTheFilesLeftWithTheSystemsReason)
{
    TempDir dir;
    for (const char* stem : {"card/log00001", "card/log00002", "card/log00003"})
        WriteRecording(dir.Path() / (std::string(stem) + ".dat"), dir.Path() / (std::string(stem) + ".evt"));
    // A plain file named data blocks the output folder, so the first output cannot be opened.
    std::ofstream(dir.Path() / "data") << "a file, not a folder";

    const auto run = RunTool("tallix-convert", dir.Path() / "card",
                             {"--out-dir", "../data", "log00001.dat", "log00002.dat", "log00003.dat"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    const std::string card = (dir.Path() / "card").string();
    const std::string blocked = (dir.Path() / "data").string() + "/QRT-00012345: Not a directory";
    // The first file's failure ends the run. Each file after it is still named, with the reason
    // that the run stopped before it.
    EXPECT_EQ(run.err, "tallix-convert: Cannot Open evt00001.csv: Cannot open evt00001.csv for writing.\n\n"
                       + blocked + ".\n\nPlease check file or directory and try again.\n"
                       "tallix-convert: " + card + "/log00001.dat: not converted: " + blocked + "\n"
                       "tallix-convert: " + card + "/log00002.dat: not converted: the run stopped before it\n"
                       "tallix-convert: " + card + "/log00003.dat: not converted: the run stopped before it\n");
}

// A header of thousands of scan-list entries (each of a bitwise port with a
// long label) claiming billions of scans, over a file of three: its lines are
// hundreds of kilobytes long, and memory stays bounded all the same.
TEST(ConvertCommandTest, AHostileWideHeaderConvertsWithinTheMemoryBound)
{
    TempDir dir;
    mkdat::DatDescription description;
    for (auto& analog : description.analog)
        analog.enabled = false;
    description.digital = {std::string(200, 'p'), true, 16};
    description.postScanCount = 0xFFFFFFFF;
    description.onTrigger = false;
    description.onButtonPress = false;
    const std::vector<std::uint16_t> words = mkdat::DatFileWriter(description).HeaderWords();
    // The scan list: its count entry, then the one entry of the port.
    std::size_t count = 1;
    // The search keeps four words of room, so count + 4 stays in range. The assertion below
    // catches a header where the pattern was never found.
    while (count + 4 < words.size() && !(words[count] == 0x0001 && words[count + 2] == 0x0102))
        ++count;
    ASSERT_LT(count + 4, words.size());
    const std::vector<std::uint16_t> entry(words.begin() + static_cast<long>(count) + 2,
                                           words.begin() + static_cast<long>(count) + 5);
    // Each entry is three words, six bytes, and the header is 2 * words.size() bytes. This fills
    // what is left of a 16384-byte header with copies of the entry, less room for eight entries.
    const std::size_t entries = (16384 - 2 * words.size()) / 6 - 8;
    std::vector<std::uint16_t> header(words.begin(), words.begin() + static_cast<long>(count) + 2);
    // The word after the count entry is raised to the number of copies appended below.
    header[count + 1] = static_cast<std::uint16_t>(entries);
    for (std::size_t i = 0; i < entries; ++i)
        header.insert(header.end(), entry.begin(), entry.end());
    header.insert(header.end(), words.begin() + static_cast<long>(count) + 5, words.end());
    ASSERT_LE(2 * header.size(), 16384u);
    std::string bytes;
    for (const std::uint16_t word : header)
        bytes += {static_cast<char>(word & 0xFF), static_cast<char>(word >> 8)};
    // Three scans, each of one 16-bit word per entry, with every byte the same filler value.
    bytes += std::string(3 * 2 * entries, '\x55');
    fs::create_directories(dir.Path() / "card");
    std::ofstream(dir.Path() / "card/log00001.dat", std::ios::binary) << bytes;

    const auto run = RunTool("tallix-convert", dir.Path() / "card", {"--out-dir", "../data", "log00001.dat"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string csv = Read(dir.Path() / "data/QRT-00012345/log00001.csv");
    // Twelve lines come before the three scan lines.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 12 + 3);
    // Requiring over 48 bytes per entry on each scan line checks that the entries reached the
    // output.
    EXPECT_GT(csv.size(), 3 * entries * 48);
#if !defined(__SANITIZE_ADDRESS__)
    // The peak must stay under 64 MB. AddressSanitizer builds are exempt, since they map far more
    // memory than they use.
    EXPECT_LT(run.peakKilobytes, 64 * 1024);
#endif
}

} // namespace
