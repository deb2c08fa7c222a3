/*
 * Checks FileCopy::CopyNew, which copies a file to a path that must not exist yet and gives the
 * copy the source's creation time, and FileCopy::SameBytes, which compares two files. Inputs are
 * built in a TempTree. Several checks then list the folder, so a refused or completed copy must
 * leave no temporary file behind. Sources include the same file system, /dev/shm when it exists,
 * and a /proc file that reports size 0.
 */
#include "platform/FileCopy.h"
#include "platform/FileCreationTime.h"

#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using vtx::FileCopy;
using vtx::test::TempTree;

namespace {

// Names of the entries directly in folder, sorted so comparisons do not depend on directory order.
std::vector<std::string> Leaves(const std::string& folder)
{
    std::vector<std::string> leaves;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        leaves.push_back(entry.path().filename().string());
    std::sort(leaves.begin(), leaves.end());
    return leaves;
}

TEST(FileCopyTest, CopiesEveryByteAndKeepsTheRecordingTime)
{
    TempTree tree;
    // Just over 3 MiB with a tail of 7 bytes. Since 251 is prime, the pattern i * 131 % 251 only
    // repeats every 251 bytes, so a misplaced block shows up as a mismatch.
    std::string bytes(3 * (1 << 20) + 7, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 131 % 251);
    const std::string source = tree.File("log00001.dat", bytes);
    // Access and modification times. The 2010 modification time is older than the file's birth, so
    // it is the creation time the copy must carry, nanoseconds included.
    const timespec recorded[2] = {{1273219200, 0}, {1273219200, 123456700}};
    ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), recorded, 0), 0);

    ASSERT_TRUE(FileCopy::CopyNew(source, tree.Path("copy.dat")));
    EXPECT_EQ(tree.Read("copy.dat"), bytes);
    // FromFileSystem reads the copy's own stamps, whatever creation-time source is installed.
    const auto created = vtx::FileCreationTime::FromFileSystem(tree.Path("copy.dat"));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->tv_sec, 1273219200);
    EXPECT_EQ(created->tv_nsec, 123456700);
    // Only source and copy remain, so no temporary file is left beside the copy.
    EXPECT_EQ(Leaves(tree.Root()), (std::vector<std::string>{"copy.dat", "log00001.dat"}));
}

// The kernel copies where it can; where it cannot, or where a file's size
// says nothing of its bytes, the copy reads and writes them itself.
TEST(FileCopyTest, EveryByteArrivesWhateverTheFileSystemsAllow)
{
    TempTree tree;
    // 9 MiB plus 5 bytes, the case listed below as larger than one slice.
    std::string bytes(9 * (1 << 20) + 5, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 % 253);
    std::string procBytes;
    {
        // /proc/self/cmdline has bytes while stat reports its size as 0, so its real content is
        // read here to compare against.
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        procBytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_FALSE(procBytes.empty());
    // A file on /dev/shm, normally a tmpfs apart from the temporary tree. The pid keeps concurrent
    // runs from sharing it.
    const std::string otherFileSystem = "/dev/shm/tallix-copy-" + std::to_string(::getpid());
    const struct {
        const char* what;
        std::string source;
        std::string bytes;
    } cases[] = {
        {"the same file system, larger than one slice", tree.File("big.dat", bytes), bytes},
        {"another file system", std::filesystem::is_directory("/dev/shm") ? otherFileSystem : std::string(), bytes},
        {"a file that tells its size as 0", "/proc/self/cmdline", procBytes},
    };
    for (const auto& c : cases) {
        // The other-file-system case is skipped where /dev/shm is not a folder.
        if (c.source.empty())
            continue;
        SCOPED_TRACE(c.what);
        // Only this source is written here, because the other two exist already.
        if (c.source == otherFileSystem)
            std::ofstream(c.source, std::ios::binary) << c.bytes;
        // Each case gets its own target, named by its index in cases: copy-0.dat, copy-1.dat and
        // so on.
        const std::string target = tree.Path(std::string("copy-") + std::to_string(&c - cases) + ".dat");
        std::string why;
        EXPECT_TRUE(FileCopy::CopyNew(c.source, target, why)) << why;
        EXPECT_EQ(tree.Read(std::filesystem::path(target).filename().string()), c.bytes);
    }
    // The /dev/shm file lies outside the TempTree, so it is removed by hand.
    std::filesystem::remove(otherFileSystem);
}

TEST(FileCopyTest, RefusesWithoutLeavingAnything)
{
    TempTree tree;
    const std::string source = tree.File("a.dat", "new");
    const std::string taken = tree.File("b.dat", "old");
    tree.Folder("folder");

    // Each refusal says why.
    const struct {
        std::string from, to, why;
    } refused[] = {
        {source, taken, taken + " already exists"},
        {tree.Path("missing.dat"), tree.Path("c.dat"), "No such file or directory"},
        {tree.Path("folder"), tree.Path("d"), "not a regular file"},
        {source, tree.Path("no-such-folder/e.dat"), "No such file or directory"},
    };
    // Each refusal returns false and gives the expected reason. An existing target is named by its
    // path, and a folder source is called not a regular file. Other failures give the system's
    // error text.
    for (const auto& copy : refused) {
        std::string why;
        EXPECT_FALSE(FileCopy::CopyNew(copy.from, copy.to, why)) << copy.to;
        EXPECT_EQ(why, copy.why) << copy.to;
    }
    // The existing target keeps its old bytes, and no refused copy left a file or temporary
    // behind.
    EXPECT_EQ(tree.Read("b.dat"), "old");
    EXPECT_EQ(Leaves(tree.Root()), (std::vector<std::string>{"a.dat", "b.dat", "folder"}));
}

TEST(FileCopyTest, SameBytesNeedsTwoRegularFilesOfEqualSizeAndBytes)
{
    TempTree tree;
    // 2 MiB plus 3 bytes. last.dat differs only in its final byte, so the comparison must reach
    // the very end.
    std::string bytes(2 * (1 << 20) + 3, 'r');
    const std::string a = tree.File("a.dat", bytes);
    const std::string same = tree.File("same.dat", bytes);
    bytes.back() = 's';
    const std::string lastByte = tree.File("last.dat", bytes);
    const std::string longer = tree.File("longer.dat", bytes + "r");
    EXPECT_TRUE(FileCopy::SameBytes(a, same));
    EXPECT_FALSE(FileCopy::SameBytes(a, lastByte));
    // Equal bytes up to a's length are not enough when the sizes differ.
    EXPECT_FALSE(FileCopy::SameBytes(a, longer));
    EXPECT_FALSE(FileCopy::SameBytes(a, tree.Path("missing.dat")));
    // Two folders do not count as the same bytes.
    EXPECT_FALSE(FileCopy::SameBytes(tree.Folder("f"), tree.Folder("g")));
}

TEST(FileCopyTest, ACopyRemovesTheTemporaryFilesOfKilledCopies)
{
    TempTree tree;
    const std::string source = tree.File("log00001.dat", "recording");
    // The child exits at once. Once reaped, its pid belongs to no running process, which is what
    // the leftover below needs.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    // A leftover named the way the test expects a temporary of that dead process for log00002.dat:
    // a dot, the target leaf, the pid, a counter, then .tmp.
    tree.File(".log00002.dat." + std::to_string(ended) + "-0.tmp", "half a recording");

    ASSERT_TRUE(FileCopy::CopyNew(source, tree.Path("log00002.dat")));
    // After the copy only source and target remain: the dead process's temporary has been removed.
    EXPECT_EQ(Leaves(tree.Root()), (std::vector<std::string>{"log00001.dat", "log00002.dat"}));
}

} // namespace
