#include "platform/FileStamp.h"

#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

using vtx::FileStamp;

TEST(FileStampTest, TellsAFileAndItsStatesApart)
{
    namespace fs = std::filesystem;
    vtx::test::TempTree tree;
    const std::string path = tree.File("log.dat", "abc");
    const std::optional<FileStamp> listed = FileStamp::Of(path);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->size, 3u);
    EXPECT_EQ(FileStamp::Of(path), listed);

    // Another file of the same size and time moved in under the name.
    tree.File("other.dat", "xyz");
    fs::last_write_time(tree.Path("other.dat"), fs::last_write_time(path));
    fs::rename(tree.Path("other.dat"), path);
    const std::optional<FileStamp> replaced = FileStamp::Of(path);
    ASSERT_TRUE(replaced);
    EXPECT_NE(replaced, listed);
    EXPECT_EQ(replaced->size, listed->size);

    // Rewritten in place with the same size, its modification time put back
    // (as "cp --preserve=timestamps" does): the change time tells it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "uvw";
    const struct timespec times[2] = {{0, UTIME_OMIT},
        {static_cast<time_t>(replaced->modifiedSeconds), static_cast<long>(replaced->modifiedNanoseconds)}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    const std::optional<FileStamp> rewritten = FileStamp::Of(path);
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(rewritten->inode, replaced->inode);
    EXPECT_EQ(rewritten->modifiedSeconds, replaced->modifiedSeconds);
    EXPECT_EQ(rewritten->modifiedNanoseconds, replaced->modifiedNanoseconds);
    EXPECT_NE(rewritten, replaced);

    // Through a link, the file it points to.
    fs::create_symlink(path, tree.Path("link.dat"));
    EXPECT_EQ(FileStamp::Of(tree.Path("link.dat")), rewritten);
    EXPECT_FALSE(FileStamp::Of(tree.Path("missing.dat")));
}
