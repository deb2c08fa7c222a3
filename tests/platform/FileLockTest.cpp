#include "platform/FileLock.h"

#include "../support/PlainUser.h"
#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using vtx::FileLock;
using vtx::test::PlainUser;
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

// A folder of the plain user's own in tree, which that user can reach.
std::string UsersFolder(const TempTree& tree, const PlainUser& user)
{
    const std::string folder = tree.Folder("registry");
    EXPECT_EQ(::chmod(tree.Root().c_str(), 0755), 0);
    EXPECT_EQ(::chown(folder.c_str(), user.uid, user.gid), 0);
    return folder;
}

// A lock file this user may read but not write (another user made it)
// keeps every later start out all the same. Its holder cannot write its
// note, and says so when it tries; the note found there stays as it is.
TEST(FileLockTest, ALockFileThisUserMayOnlyReadStillKeepsALaterStartOut)
{
    const std::optional<PlainUser> user = PlainUser::Get();
    ASSERT_TRUE(user);
    TempTree tree;
    const std::string path = UsersFolder(tree, *user) + "/locations.xml.lock";
    const std::string left = "4242\nhost\n:0\nsocket\n";
    std::ofstream(path, std::ios::binary) << left;
    // Root's when the tests can make it so; else this user's own, read-only.
    ASSERT_EQ(::chmod(path.c_str(), PlainUser::TestsRunAsRoot() ? 0644 : 0444), 0);

    const char* const steps[] = {"", "the first start did not take the lock", "its note was written",
        "a later start was not kept out", "the note changed", "the lock did not go with its holder"};
    const int failed = user->Run([&] {
        auto first = std::make_unique<FileLock>(path);
        if (first->Take() != FileLock::Result::Taken)
            return 1;
        if (first->Writable() || first->Write("note") || first->Error() != "the lock file can only be read")
            return 2;
        FileLock later(path);
        if (later.Take() != FileLock::Result::Busy)
            return 3;
        if (later.Read() != left)
            return 4;
        first.reset();
        return later.Take() == FileLock::Result::Taken ? 0 : 5;
    });
    ASSERT_GE(failed, 0);
    EXPECT_EQ(failed, 0) << (failed < 6 ? steps[failed] : "the plain user could not be taken on");
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), left);
}

// A lock file root left in the user's own folder, which the user may not
// even read (a run under sudo), is replaced by one of the user's, once,
// however many starts meet it at the same moment: exactly one of them takes
// the lock, and its note can be written.
TEST(FileLockTest, ALockFileRootLeftInTheUsersFolderIsReplacedOnceByTheStartsThatMeetIt)
{
    if (!PlainUser::TestsRunAsRoot())
        GTEST_SKIP() << "only root can leave a file of root's";
    const std::optional<PlainUser> user = PlainUser::Get();
    ASSERT_TRUE(user);
    TempTree tree;
    const std::string folder = UsersFolder(tree, *user);
    const std::string path = folder + "/locations.xml.lock";
    std::ofstream(path, std::ios::binary) << "root's note\n";
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);

    constexpr int starts = 8;
    const int failed = user->Run([&] {
        int go[2], results[2], end[2];
        if (::pipe(go) != 0 || ::pipe(results) != 0 || ::pipe(end) != 0)
            return 1;
        for (int i = 0; i < starts; ++i) {
            if (::fork() != 0)
                continue;
            ::close(go[1]);
            ::close(results[0]);
            ::close(end[1]);
            char byte;
            (void)::read(go[0], &byte, 1);
            FileLock lock(path);
            const FileLock::Result result = lock.Take();
            byte = result == FileLock::Result::Taken ? 'T' : result == FileLock::Result::Busy ? 'B' : 'F';
            if (result == FileLock::Result::Taken && !lock.Write("note\n"))
                byte = 'W';
            (void)::write(results[1], &byte, 1);
            // Held until every start has tried.
            (void)::read(end[0], &byte, 1);
            ::_exit(0);
        }
        ::close(go[0]);
        ::close(results[1]);
        ::close(end[0]);
        ::close(go[1]);
        std::string answers;
        char byte;
        while (answers.size() < starts && ::read(results[0], &byte, 1) == 1)
            answers += byte;
        ::close(end[1]);
        while (::wait(nullptr) > 0) {
        }
        if (std::count(answers.begin(), answers.end(), 'T') != 1 ||
            std::count(answers.begin(), answers.end(), 'B') != starts - 1)
            return 2;
        FileLock next(path);
        return next.Take() == FileLock::Result::Taken && next.Writable() ? 0 : 3;
    });
    const char* const steps[] = {"", "no pipes", "not exactly one start took the lock", "the next start did not"};
    EXPECT_EQ(failed, 0) << (failed >= 0 && failed < 4 ? steps[failed] : "the plain user could not be taken on");

    // The user's own file, alone in the folder.
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, user->uid);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"locations.xml.lock"});
}

} // namespace
