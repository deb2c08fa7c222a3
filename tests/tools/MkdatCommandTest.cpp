/*
 * Checks the mkdat option parser and the built tool against the byte-exact writer. The first test
 * takes the bytes DatFileWriter makes from mkdat_test::Varied() as the reference and requires the
 * same bytes from the equivalent argument list and from a description file read with -f. The
 * second requires each malformed argument list to fail with a non-empty Error(). The last runs the
 * executable through tools_test::RunTool in a temporary folder and checks exit status, printed
 * text and the sizes of the files it writes.
 */
#include "mkdat/DatFileWriter.h"
#include "mkdat/DescriptionParser.h"
#include "ToolRunner.h"
#include "VariedRecording.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using mkdat::DescriptionParser;
using tools_test::TempDir;
using tools_test::ToolRun;

namespace {

// mkdat_test::Varied() as options.
const std::vector<std::string> VariedOptions = {
    "--device", "250", "--no-lead-word", "--guid", "{G}", "--name", "Run 7",
    "--ai", "0,range=30V,units=volts,mode=se,mct=1,thresh=0x9000,hyst=0x8800,type=1",
    "--ai", "9,range=1V,units=mvolts",
    "--ai", "12,enabled=0,mct=1,range=5V",
    "--ctr", "1,mode=period,option=x10,ticks=200ns,z=gate,bits=16,format=hex,debounce=1,debounce-time=3,"
             "debounce-mode=before,a-edge=falling",
    "--ctr", "2,mode=encoder,option=4x,z=clear,modulo-mode=rangelimit,modulo=1000,freerun=1,"
             "b-edge=falling,z-edge=falling",
    "--di", "bitwise",
    "--external", "4", "--ext-edge", "falling", "--trigger", "mct-and", "--pre-scans", "100",
    "--post-scans", "50", "--log-options", "power,relay", "--log-events", "pattern,change",
    "--event-pattern", "0xF0,0xFF", "--timestamp", "sortable",
    "--pid", "251", "--serial", "ABCDEFGHIJKL", "--trigger-offset", "0x12345",
    "--cal", "30V:3=0.5,-2", "--cal", "10V=2,0.25", "--terminator", "0xFF12",
    "--pattern", "const:0x12345678", "--scans", "2",
};

// Builds an argv as main would get it, with a program name in front. args is taken by value so the
// c_str pointers stay valid for the whole ParseArguments call, and the count is passed explicitly
// because no null pointer ends the array.
bool Parse(DescriptionParser& parser, std::vector<std::string> args)
{
    args.insert(args.begin(), "tallix-mkdat");
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    return parser.ParseArguments(static_cast<int>(argv.size()), argv.data());
}

ToolRun RunTool(const fs::path& dir, std::vector<std::string> args)
{
    return tools_test::RunTool("tallix-mkdat", dir, std::move(args));
}

} // namespace

TEST(MkdatCommandTest, OptionsAndDescriptionFilesDescribeTheSameFile)
{
    // Checked non-empty so that two empty outputs cannot pass the comparisons below.
    const std::vector<uint8_t> expected = mkdat::DatFileWriter(mkdat_test::Varied()).Bytes();
    ASSERT_FALSE(expected.empty());

    DescriptionParser fromArgs;
    ASSERT_TRUE(Parse(fromArgs, VariedOptions)) << fromArgs.Error();
    EXPECT_EQ(mkdat::DatFileWriter(fromArgs.Options().description).Bytes(), expected);

    TempDir dir;
    const fs::path file = dir.Path() / "varied.txt";
    {
        std::ofstream out(file);
        // A comment line and a blank line lead the file, so the file reader must skip both.
        out << "# one option a line\n\n";
        for (std::size_t i = 0; i < VariedOptions.size(); ++i) {
            const std::string& arg = VariedOptions[i];
            // Each option is written without its leading dashes. --no-lead-word is the only option
            // in VariedOptions without a value, so every other option takes the next element as
            // its value and the index moves on by two.
            out << arg.substr(2);
            if (arg == "--no-lead-word")
                out << "\n";
            else
                out << " " << VariedOptions[++i] << "\n";
        }
    }
    DescriptionParser fromFile;
    // The --scans given after -f wins over the file's scans of 2, so the result must equal
    // Varied() with one scan.
    ASSERT_TRUE(Parse(fromFile, {"-f", file.string(), "--scans", "1"})) << fromFile.Error();
    mkdat::DatDescription oneScan = mkdat_test::Varied();
    oneScan.scans = 1;
    EXPECT_EQ(mkdat::DatFileWriter(fromFile.Options().description).Bytes(),
              mkdat::DatFileWriter(oneScan).Bytes());
}

TEST(MkdatCommandTest, RejectsBadOptionsWithAReason)
{
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"}, {"--ai", "16"}, {"--ai", "0,range=7V"}, {"--ctr", "1,bits=24"}, {"--rate", "0"},
        {"--size", "12Q"}, {"--cal", "30V=1,0"}, {"--cal", "10V:2=1,0"}, {"--event", "trigger"},
        {"--serial", "1234567890123"}, {"--scans"}, {"a.dat", "b.dat"}, {"--pattern", "saw"},
    };
    for (const auto& args : bad) {
        DescriptionParser parser;
        // Streaming args[0] names the failing case in the report.
        EXPECT_FALSE(Parse(parser, args)) << args[0];
        EXPECT_NE(parser.Error(), "") << args[0];
    }
}

TEST(MkdatCommandTest, ToolIsSilentOnSuccessAndFailsLoudly)
{
    TempDir dir;
    ToolRun run = RunTool(dir.Path(), {"run.dat", "--ai", "0", "--size", "64K", "--event", "button,250"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    const uintmax_t size = fs::file_size(dir.Path() / "run.dat");
    EXPECT_LE(size, 64u * 1024);
    EXPECT_GT(size, 64u * 1024 - 2);  // one-word scans fill the size to the last word
    // The 10 bytes match a two-byte lead word plus one eight-byte event record, the record size
    // the writer tests check.
    EXPECT_EQ(fs::file_size(dir.Path() / "run.evt"), 10u);

    run = RunTool(dir.Path(), {"-v", "--scans", "5", "small.dat"});
    EXPECT_EQ(run.status, 0);
    // Scans of a default description are 16 bytes, and without --event no .evt file may appear.
    EXPECT_NE(run.out.find("5 scans of 16 bytes"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(dir.Path() / "small.evt"));

    // 1G is far beyond the size of a file made from defaults, so the truncation cuts nothing and
    // must fail with the tool's name prefixed on stderr.
    run = RunTool(dir.Path(), {"--truncate", "1G", "cut.dat"});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("tallix-mkdat: "), std::string::npos);

    // The output folder does not exist, and the message must name the path as given.
    run = RunTool(dir.Path(), {"missing/dir/x.dat"});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("missing/dir/x.dat"), std::string::npos) << run.err;
}
