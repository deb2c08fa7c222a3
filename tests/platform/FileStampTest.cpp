#include "platform/FileStamp.h"

#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <filesystem>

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

    // Through a link, the file it points to.
    fs::create_symlink(path, tree.Path("link.dat"));
    EXPECT_EQ(FileStamp::Of(tree.Path("link.dat")), replaced);
    EXPECT_FALSE(FileStamp::Of(tree.Path("missing.dat")));
}
