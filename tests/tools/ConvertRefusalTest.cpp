#include "mkdat/DatFileWriter.h"
#include "mkdat/EventFileWriter.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// What tallix-convert refuses, and how it says so: files that are missing,
// that change while they are converted, creation times that put scans out of
// range, and output folders that cannot be made.
namespace {

namespace fs = std::filesystem;
using tools_test::RunTool;
using tools_test::TempDir;
using tools_test::ToolRun;

void WriteData(const fs::path& path, mkdat::DatDescription description)
{
    fs::create_directories(path.parent_path());
    std::string error;
    ASSERT_TRUE(mkdat::DatFileWriter(description).Write(path.string(), error)) << error;
}

void WriteEvents(const fs::path& path, const mkdat::DatDescription& description)
{
    std::string error;
    ASSERT_TRUE(mkdat::EventFileWriter(description).Write(path.string(), error)) << error;
}

// Every file below folder, by its path relative to it.
std::vector<std::string> FilesBelow(const fs::path& folder)
{
    std::vector<std::string> files;
    if (fs::exists(folder)) {
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (!entry.is_directory())
                files.push_back(fs::relative(entry.path(), folder).string());
    }
    return files;
}

// The byte offset of descriptor fd of process pid when it reads `path` as
// the conversion does (non-blocking); none otherwise.
std::optional<long long> ReadingOffset(pid_t pid, int fd, const fs::path& path)
{
    const std::string process = "/proc/" + std::to_string(pid);
    std::error_code error;
    if (fs::read_symlink(process + "/fd/" + std::to_string(fd), error) != path || error)
        return std::nullopt;
    std::ifstream info(process + "/fdinfo/" + std::to_string(fd));
    long long position = -1;
    std::string flags;
    for (std::string key; info >> key;) {
        if (key == "pos:")
            info >> position;
        else if (key == "flags:")
            info >> flags;
    }
    if (flags.empty() || !(std::strtol(flags.c_str(), nullptr, 8) & O_NONBLOCK))
        return std::nullopt;
    return position;
}

// The exit status of a tool run whose tracing the system refused.
constexpr int kCannotTrace = 126;

// Runs tallix-convert in dir, traced: at the first read of `watched`, opened
// for conversion, from past byte `past`, the tool waits while change is
// applied. The change falls between the file's opening and the end of its
// conversion whatever the speed of either. `caught` tells whether it did.
ToolRun RunChangingMidRun(const fs::path& dir, std::vector<std::string> args, const fs::path& watched,
                          long long past, const std::function<void()>& change, bool& caught)
{
    ToolRun run;
    caught = false;
    const tools_test::StartedTool tool = tools_test::StartTool("tallix-convert", dir, std::move(args), [] {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit(kCannotTrace);
        // A sanitizer build's leak check cannot run in a traced process.
        const char* options = std::getenv("ASAN_OPTIONS");
        ::setenv("ASAN_OPTIONS", (std::string(options ? options : "") + ":detect_leaks=0").c_str(), 1);
    });
    if (tool.pid < 0)
        return run;
    const pid_t pid = tool.pid;
    int status = 0;
    // Stopped at its start: every thread it makes is traced too, and it dies with this process.
    if (::waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
        ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
                 PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACECLONE | PTRACE_O_EXITKILL);
        ::ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr);
        for (;;) {
            int event = 0;
            const pid_t thread = ::waitpid(-1, &event, __WALL);
            if (thread < 0)
                break;
            if (!WIFSTOPPED(event)) {
                if (thread == pid) {
                    status = event;
                    break;
                }
                continue;
            }
            int signal = 0;
            if (WSTOPSIG(event) == (SIGTRAP | 0x80)) {
                __ptrace_syscall_info info {};
                if (!caught && ::ptrace(PTRACE_GET_SYSCALL_INFO, thread, sizeof info, &info) > 0
                    && info.op == PTRACE_SYSCALL_INFO_ENTRY && info.entry.nr == SYS_read) {
                    const auto offset = ReadingOffset(pid, static_cast<int>(info.entry.args[0]), watched);
                    if (offset && *offset > past) {
                        change();
                        caught = true;
                    }
                }
            } else if (WSTOPSIG(event) != SIGTRAP && WSTOPSIG(event) != SIGSTOP) {
                signal = WSTOPSIG(event);  // the tool's own, passed on
            }
            ::ptrace(caught ? PTRACE_CONT : PTRACE_SYSCALL, thread, nullptr, signal);
        }
    }
    run.out = tools_test::Slurp(tool.out);
    run.err = tools_test::Slurp(tool.err);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Dates a file an hour back, so that a change in the same clock tick as its
// writing still gives it other times.
void Age(const fs::path& path)
{
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

TEST(ConvertRefusalTest, AFileChangedWhileConvertedFailsWithTheReasonAndLeavesNoOutput)
{
    TempDir dir;
    const fs::path card = dir.Path() / "card";
    // 100,000 scans of eight channels: 1.6 MB read in blocks of 16 KB.
    mkdat::DatDescription big;
    big.postScanCount = 100'000;
    big.scans = 100'000;
    big.events = {{0, 250, 4}};
    WriteData(card / "log00001.dat", big);
    WriteEvents(card / "log00001.evt", big);
    Age(card / "log00001.dat");
    const auto size = static_cast<long long>(fs::file_size(card / "log00001.dat"));

    // Rewritten in place, the same size, after its first blocks were read:
    // its event file's conversion, complete by then, is not left either.
    bool caught = false;
    const auto rewritten = RunChangingMidRun(
        card, {"--out-dir", "../data", "log00001.dat"}, card / "log00001.dat", 200'000,
        [&] {
            std::fstream file(card / "log00001.dat", std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(size - 4096);
            file << std::string(4096, '\0');
        },
        caught);
    if (rewritten.status == kCannotTrace)
        GTEST_SKIP() << "the system does not let this process trace its child";
    ASSERT_TRUE(caught) << "the conversion ended before its file could be changed";
    EXPECT_EQ(rewritten.status, 1);
    EXPECT_EQ(rewritten.out, "");
    EXPECT_EQ(rewritten.err,
              "tallix-convert: " + (card / "log00001.dat").string() + ": not converted: changed while being converted\n");
    EXPECT_EQ(FilesBelow(dir.Path() / "data"), std::vector<std::string>{});

    // An event file of 50,000 events cut to 100 while it is read.
    mkdat::DatDescription small;
    small.scans = 5;
    small.events.assign(50'000, {0, 250, 4});
    WriteData(card / "log00002.dat", small);
    WriteEvents(card / "log00002.evt", small);
    const auto cut = RunChangingMidRun(
        card, {"--out-dir", "../data", "log00002.dat"}, card / "log00002.evt", 100'000,
        [&] { fs::resize_file(card / "log00002.evt", 802); }, caught);
    ASSERT_TRUE(caught) << "the conversion ended before its event file could be changed";
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.out, "");
    EXPECT_EQ(cut.err, "tallix-convert: " + (card / "log00002.dat").string()
                           + ": not converted: log00002.evt: changed while being converted\n");
    EXPECT_EQ(FilesBelow(dir.Path() / "data"), std::vector<std::string>{});

    // Left alone, both convert.
    const auto alone = RunTool("tallix-convert", card, {"--out-dir", "../data", "log00001.dat", "log00002.dat"});
    EXPECT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(FilesBelow(dir.Path() / "data").size(), 4u);
}

TEST(ConvertRefusalTest, AFullDiskLeavesNoOutputOfTheFileAndNamesNone)
{
    TempDir dir;
    const fs::path card = dir.Path() / "card";
    mkdat::DatDescription description;
    description.scans = 5;
    description.events = {{0, 250, 4}};
    WriteData(card / "log00001.dat", description);
    WriteEvents(card / "log00001.evt", description);
    // Room for the event file's conversion (two short lines), not for the
    // CSV file's header.
    const auto full = RunTool("tallix-convert", card, {"--out-dir", "../data", "log00001.dat"}, [] {
        const rlimit limit{200, 200};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN);
    });
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.out, "");
    EXPECT_EQ(full.err, "tallix-convert: " + (card / "log00001.dat").string()
                            + ": not converted: log00001.csv: File too large\n");
    EXPECT_EQ(FilesBelow(dir.Path() / "data"), std::vector<std::string>{});

    // With room, both outputs are written and named.
    const auto room = RunTool("tallix-convert", card, {"--out-dir", "../data", "log00001.dat"});
    EXPECT_EQ(room.status, 0) << room.err;
    const fs::path out = fs::weakly_canonical(dir.Path() / "data/QRT-00012345");
    EXPECT_EQ(room.out, (out / "evt00001.csv").string() + "\n" + (out / "log00001.csv").string() + "\n");
}

TEST(ConvertRefusalTest, ACreationTimeThatPutsScanTimesOutOfRangeIsRefusedBeforeAnyOutput)
{
    TempDir dir;
    const fs::path card = dir.Path() / "card";
    // 5000 scans at 10 kHz: the last half a second after the first.
    mkdat::DatDescription description;
    description.scans = 5000;
    WriteData(card / "log00001.dat", description);
    description.events = {{0, 250, 4}};
    WriteData(card / "log00002.dat", description);
    WriteEvents(card / "log00002.evt", description);

    // Beyond the count, and the last second whose first scan fits but whose
    // last one does not.
    for (const char* created : {"922337203684", "910692730085"}) {
        SCOPED_TRACE(created);
        const auto run =
            RunTool("tallix-convert", card, {"--out-dir", "../data", "--created", created, "log00001.dat", "log00002.dat"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "tallix-convert: " + (card / "log00001.dat").string()
                               + ": not converted: its creation time puts its scan times out of range\n"
                               "tallix-convert: " + (card / "log00002.dat").string()
                               + ": not converted: its creation time puts its scan times out of range\n");
        EXPECT_EQ(FilesBelow(dir.Path() / "data"), std::vector<std::string>{});
    }
}

TEST(ConvertRefusalTest, AMissingFileAndAFolderThatCannotBeMadeSayWhyInTheSystemsWords)
{
    TempDir dir;
    const fs::path card = dir.Path() / "card";
    mkdat::DatDescription description;
    description.scans = 5;
    WriteData(card / "log00001.dat", description);

    const auto missing = RunTool("tallix-convert", card, {"--out-dir", "../data", "missing.dat"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "tallix-convert: " + (card / "missing.dat").string() + ": not converted: No such file or directory\n");

    // A file where the destination folder should be: the folder is named.
    std::ofstream(dir.Path() / "file") << "not a folder";
    const auto blocked = RunTool("tallix-convert", card, {"--out-dir", "../file/data", "log00001.dat"});
    EXPECT_EQ(blocked.status, 1);
    const std::string folder = (dir.Path() / "file/data/QRT-00012345").string();
    EXPECT_EQ(blocked.err, "tallix-convert: Cannot Open log00001.csv: Cannot open log00001.csv for writing.\n\n"
                           + folder + ": Not a directory.\n\nPlease check file or directory and try again.\n"
                           "tallix-convert: " + (card / "log00001.dat").string() + ": not converted: " + folder
                               + ": Not a directory\n");

}

TEST(ConvertRefusalTest, AFolderInAParentTheUserMayNotWriteToIsNamedWithPermissionDenied)
{
    TempDir dir;
    const fs::path card = dir.Path() / "card";
    mkdat::DatDescription description;
    description.scans = 5;
    WriteData(card / "log00001.dat", description);
    fs::create_directories(dir.Path() / "locked");
    fs::permissions(dir.Path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    // Root may write to a read-only folder: as root, a copy of the tool runs
    // as a plain user that owns the tree (the build's may be out of its reach).
    std::string tool = "tallix-convert";
    std::function<void()> asPlainUser;
    if (::geteuid() == 0) {
        constexpr uid_t kNobody = 65534;
        tool = (dir.Path() / tool).string();
        fs::copy_file(tools_test::ToolPath("tallix-convert"), tool);
        ASSERT_EQ(::chown(dir.Path().c_str(), kNobody, kNobody), 0);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir.Path()))
            ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
        asPlainUser = [] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(126);
        };
    }
    const auto denied = RunTool(tool, card, {"--out-dir", "../locked/data", "log00001.dat"}, asPlainUser);
    fs::permissions(dir.Path() / "locked", fs::perms::owner_all);
    EXPECT_EQ(denied.status, 1);
    EXPECT_NE(denied.err.find(": not converted: " + (dir.Path() / "locked/data/QRT-00012345").string()
                              + ": Permission denied\n"),
              std::string::npos)
        << denied.err;
}

} // namespace
