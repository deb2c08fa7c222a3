// The driver library is loaded once per process, so each case runs in a
// process of its own (a re-executed test binary) with its own environment.
#include "logger/KDL.h"
#include "platform/SimulatedLogger.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

using vtx::KDL;
using vtx::SimulatedLogger;

namespace {

// Runs in the child: one attached logger in a fresh state folder.
std::string AttachOneLogger()
{
    // mkdtemp fills in the XXXXXX in place, so it needs the string's writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "kdl-load-XXXXXX").string();
    // Exit code 3 marks a failed setup, apart from 0 and from the check codes that start at 10.
    if (!::mkdtemp(pattern.data()) || !SimulatedLogger::Make("solo", 250, "SN-9").Save(pattern))
        std::_Exit(3);
    ::setenv(SimulatedLogger::StateFolderVariable, pattern.c_str(), 1);
    return pattern;
}

// Ends the child: code 0 when every expectation held, else the number of the first that did not.
[[noreturn]] void Finish(const std::string& folder, const std::vector<bool>& checks)
{
    // The folder is removed before exiting, since _Exit runs no destructors or exit handlers.
    std::filesystem::remove_all(folder);
    for (std::size_t i = 0; i < checks.size(); ++i) {
        if (!checks[i]) {
            std::fprintf(stderr, "check %zu failed\n", i);
            // Code 10 + i names the first failed check, which makes EXPECT_EXIT's expected code of
            // 0 fail.
            std::_Exit(10 + static_cast<int>(i));
        }
    }
    std::_Exit(0);
}

[[noreturn]] void CallWithoutTheLibrary()
{
    const std::string folder = AttachOneLogger();
    ::setenv(KDL::PathVariable, "/nonexistent/libkdw32.so", 1);
    // The library path must be in the environment before this first call.
    KDL& kdl = KDL::Instance();
    std::vector<std::uint8_t> bytes(2);
    // Without the library, every call must report failure: nonzero codes for the calls that return
    // one, and empty results for the getters.
    Finish(folder, {
                       kdl.AddBoard(0, 250) != 0,
                       kdl.DeleteBoard(0) != 0,
                       !kdl.GetConfig(KDL::InfoClass, 0, KDL::DeviceNumber, KDL::ItemProductId),
                       !kdl.GetConfigString(KDL::InfoClass, 0, KDL::DeviceNumber, KDL::ItemUniqueId, 512),
                       kdl.SetConfig(KDL::InfoClass, 0, KDL::DeviceNumber, KDL::ItemClock, 0) != 0,
                       kdl.ReadMem(0, KDL::MemoryType, bytes, 0x36000) != 0,
                       kdl.WriteMem(0, KDL::MemoryType, bytes, 0x36000) != 0,
                       !kdl.InWord(0, KDL::PortFpgaVersion),
                   });
}

[[noreturn]] void CallAPartialLibrary()
{
    const std::string folder = AttachOneLogger();
    ::setenv(KDL::PathVariable, TALLIX_PARTIAL_KDL, 1);
    KDL& kdl = KDL::Instance();
    const std::vector<std::uint8_t> bytes = {1, 2};
    std::vector<std::uint8_t> back(2, 0xFF);
    // WriteMem returns NotCalled while the other calls work. ReadMem then gives zeros, overwriting
    // the 0xFF bytes, since nothing was written.
    Finish(folder, {
                       kdl.AddBoard(0, 250) == 0,
                       kdl.GetConfig(KDL::InfoClass, 0, KDL::DeviceNumber, KDL::ItemProductId) == 250,
                       kdl.WriteMem(0, KDL::MemoryType, bytes, 0x36000) == KDL::NotCalled,
                       !kdl.InWord(0, KDL::PortFpgaVersion),
                       kdl.ReadMem(0, KDL::MemoryType, back, 0x36000) == 0,
                       back == std::vector<std::uint8_t>(2, 0),
                       kdl.DeleteBoard(0) == 0,
                   });
}

[[noreturn]] void CallTheLibraryBesideTheExecutable()
{
    const std::string folder = AttachOneLogger();
    ::unsetenv(KDL::PathVariable);
    // With the path variable removed, the library must be found beside the executable.
    KDL& kdl = KDL::Instance();
    // "SN-9" is the serial number that AttachOneLogger saved for the simulated logger.
    Finish(folder, {
                       kdl.AddBoard(0, 250) == 0,
                       kdl.GetConfigString(KDL::InfoClass, 0, KDL::DeviceNumber, KDL::ItemSerialNumber, 25)
                           == "SN-9",
                       kdl.DeleteBoard(0) == 0,
                   });
}

class KDLLoadDeathTest : public ::testing::Test {
protected:
    // The threadsafe style starts each death test's child from a fresh run of the binary, not a
    // fork, so nothing the parent has loaded carries over.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

} // namespace

TEST_F(KDLLoadDeathTest, WithoutTheLibraryEveryCallFails)
{
    // Only the exit code is checked; the empty pattern accepts any stderr output.
    EXPECT_EXIT(CallWithoutTheLibrary(), ::testing::ExitedWithCode(0), "");
}

TEST_F(KDLLoadDeathTest, AMissingFunctionFailsOnlyItsOwnCalls)
{
    EXPECT_EXIT(CallAPartialLibrary(), ::testing::ExitedWithCode(0), "");
}

TEST_F(KDLLoadDeathTest, FindsTheLibraryBesideTheExecutable)
{
    EXPECT_EXIT(CallTheLibraryBesideTheExecutable(), ::testing::ExitedWithCode(0), "");
}
