#include "platform/FileLock.h"

#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using vtx::FileLock;
using vtx::test::TempTree;

namespace {

TEST(FileLockTest, OneHolderAtATimeAndItsNoteGoesWithIt)
{
    TempTree tree;
    const std::string path = tree.Path("locations.xml.lock");
    auto first = std::make_unique<FileLock>(path);
    ASSERT_EQ(first->Take(), FileLock::Result::Taken);
    EXPECT_EQ(first->Take(), FileLock::Result::Taken);
    EXPECT_TRUE(first->Write("a longer note\n"));
    EXPECT_TRUE(first->Write("note\n"));

    FileLock second(path);
    EXPECT_EQ(second.Take(), FileLock::Result::Busy);
    EXPECT_EQ(second.Read(), "note\n");
    EXPECT_FALSE(second.Write("mine"));
    EXPECT_EQ(first->Read(), "note\n");

    first.reset();
    EXPECT_EQ(second.Read(), "");
    EXPECT_EQ(second.Take(), FileLock::Result::Taken);
}

// The lock of a process killed outright is free at once; its note is not
// taken for the new holder's.
TEST(FileLockTest, AKilledHoldersLockIsFreeAtOnce)
{
    TempTree tree;
    const std::string path = tree.Path("locations.xml.lock");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only async-signal-safe calls after fork.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
        static const char note[] = "1\nhost\n:0\nname\n";
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(fd, note, sizeof note - 1) != sizeof note - 1)
            ::_exit(1);
        (void)::write(ready[1], "x", 1);
        while (true)
            ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    const bool locked = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);

    FileLock lock(path);
    EXPECT_TRUE(locked);
    EXPECT_EQ(lock.Take(), FileLock::Result::Busy);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(lock.Read(), "1\nhost\n:0\nname\n");
    EXPECT_EQ(lock.Take(), FileLock::Result::Taken);
    EXPECT_EQ(lock.Read(), "");
}

TEST(FileLockTest, WhereNoLockCanBeMadeItSaysWhy)
{
    TempTree tree;
    const std::string fifo = tree.Path("fifo.lock");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::string path;
        const char* error;
    };
    const Case cases[] = {
        {"a folder in its place", tree.Folder("folder.lock"), "Is a directory"},
        {"a FIFO in its place", fifo, "not a regular file"},
        {"a missing folder", tree.Path("missing/locations.xml.lock"), "No such file or directory"},
        {"no folder at all", "", "No such file or directory"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        FileLock lock(each.path);
        EXPECT_EQ(lock.Take(), FileLock::Result::Failed);
        EXPECT_EQ(lock.Error(), each.error);
        EXPECT_FALSE(lock.Write("note"));
    }
}

} // namespace
