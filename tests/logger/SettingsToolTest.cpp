/*
 * Runs the settings command-line tool as a child process and checks the files it writes, what it
 * prints and its exit codes. SetUp finds the tool through TALLIX_BIN_DIR and skips the test when
 * the variable is unset. Run spawns the tool with standard output sent to a file named OUT in a
 * temporary folder and standard error discarded, then waits for it. Written images are compared
 * with the encoder's image of a fresh record, and recoding must reproduce them byte for byte.
 */
#include "ImageTestWords.h"

#include "logger/USB2440QRTConfig.h"
#include "logger/USB2440QRTEncoder.h"

#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Passed to posix_spawn so that the child inherits this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace tallix_test;

// A missing file reads as an empty vector.
std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class SettingsToolTest : public testing::Test {
protected:
    void SetUp() override
    {
        const char* bin = std::getenv("TALLIX_BIN_DIR");
        if (!bin)
            GTEST_SKIP() << "TALLIX_BIN_DIR is not set";
        m_tool = fs::path(bin) / "tallix-settings";
    }

    // Runs the tool with its standard output in OUT; returns its exit code.
    int Run(const std::vector<std::string>& args)
    {
        // argv[0] is the tool's path. raw points into these strings, so argv must outlive the
        // spawn, and the final nullptr ends the list.
        std::vector<std::string> argv = {m_tool.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (std::string& a : argv)
            raw.push_back(a.data());
        raw.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = m_dir.Path("OUT");
        // OUT is truncated on each run, so Output only shows the latest run's standard output.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        // −1 when the spawn failed or the child did not exit normally, distinct from the tool's
        // own codes 0, 1 and 2.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Path(const char* name) const { return m_dir.Path(name); }
    std::string Output() const { return m_dir.Read("OUT"); }

    fs::path m_tool;
    vtx::test::TempTree m_dir;
};

} // namespace

TEST_F(SettingsToolTest, NewWritesTheImageOfANewRecordAndRecodeReproducesIt)
{
    // An empty --guid keeps the written image equal to a fresh record's; without it, the tool
    // gives the record a GUID, as the next test shows.
    ASSERT_EQ(Run({"new", "--device", "239", "--guid", "", Path("a.set")}), 0);
    vtx::qrt7700::USB2440QRTConfig fresh(vtx::USB2440QRT);
    const Words expected = WordsOf(vtx::qrt7700::USB2440QRTEncoder(fresh).Image());
    const auto written = ReadBytes(Path("a.set"));
    EXPECT_EQ(written, LittleEndianBytes(expected));
    ASSERT_GE(written.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.begin() + 4), (std::vector<uint8_t>{0x01, 0x00, 0x01, 0xF6}));

    // Recoding reads a.set and writes it again as b.set; the bytes must not change.
    ASSERT_EQ(Run({"recode", Path("a.set"), Path("b.set")}), 0);
    EXPECT_EQ(ReadBytes(Path("b.set")), written);
}

TEST_F(SettingsToolTest, NewGivesAGuidUnlessToldAndShowPrintsTheRecord)
{
    ASSERT_EQ(Run({"new", "--device", "250", Path("g.set")}), 0);
    ASSERT_EQ(Run({"show", Path("g.set")}), 0);
    const std::string shown = Output();
    EXPECT_NE(shown.find("deviceType=250"), std::string::npos) << shown;
    EXPECT_NE(shown.find("guid=\"{"), std::string::npos) << shown;
    EXPECT_NE(shown.find("label=\"CTR3\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("scanList: \"AI0\""), std::string::npos) << shown;
}

TEST_F(SettingsToolTest, FailuresAreReported)
{
    // Exit code 2 for a missing command or a missing --device. Exit code 1 for a bad device value,
    // a missing input or an output path that cannot be created.
    EXPECT_EQ(Run({}), 2);
    EXPECT_EQ(Run({"new", Path("x.set")}), 2);
    EXPECT_EQ(Run({"new", "--device", "abc", Path("x.set")}), 1);
    EXPECT_EQ(Run({"new", "--device", "70000", Path("x.set")}), 1);
    EXPECT_EQ(Run({"show", Path("missing.set")}), 1);
    EXPECT_EQ(Run({"recode", Path("missing.set"), Path("y.set")}), 1);
    // A failed recode leaves no output file behind.
    EXPECT_FALSE(fs::exists(Path("y.set")));
    std::ofstream(Path("plain")) << "not a folder";
    // The output's parent is a regular file, so the file cannot be created.
    EXPECT_EQ(Run({"new", "--device", "239", Path("plain") + "/x.set"}), 1);
}
