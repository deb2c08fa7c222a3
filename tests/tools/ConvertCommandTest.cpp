#include "ToolRunner.h"
#include "mkdat/DatFileWriter.h"
#include "mkdat/EventFileWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using tools_test::RunTool;
using tools_test::TempDir;

namespace {

std::string Read(const fs::path& path)
{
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
    EXPECT_EQ(run.out, (folder / "evt00001.csv").string() + "\n" + (folder / "log00001.csv").string() + "\n");
    const std::string csv = Read(folder / "log00001.csv");
    EXPECT_EQ(csv.rfind("Settings: NA\r\nDevice: ZT-USB-2440-QRT\r\nSerial No: QRT-00012345\r\n"
                        "Start Time: 05/07/2010 10:00:00\r\n", 0), 0u);
    EXPECT_NE(csv.find("\r\n4, \"10:00:00.000400\", 4, 4, 4, 4, 4, 4, 4, 4\r\n"), std::string::npos);
    EXPECT_EQ(Read(folder / "evt00001.csv"),
              "Event#, Event Time ,Event Type, Value, Scan Index\r\n0, 10:00:00.250, Button Press, ,2500\r\n");

    // Nobody to ask: existing outputs are kept and the tool fails.
    const auto again = RunTool("tallix-convert", dir.Path() / "card", args);
    EXPECT_NE(again.status, 0);
    EXPECT_EQ(again.out, "");
    EXPECT_NE(again.err.find("evt00001.csv already exists."), std::string::npos);
    EXPECT_EQ(Read(folder / "log00001.csv"), csv);

    EXPECT_NE(RunTool("tallix-convert", dir.Path(), {"missing.dat"}).status, 0);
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
    EXPECT_EQ(run.out, (folder / "evt00005.csv").string() + "\n" + (folder / "log00005.csv").string() + "\n");
    EXPECT_EQ(Read(folder / "evt00005.csv"),
              "Event#, Event Time ,Event Type, Value, Scan Index\r\n0, 10:00:00.250, Button Press, ,2500\r\n");
}

} // namespace
