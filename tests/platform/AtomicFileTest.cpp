/*
 * Tests AtomicFile, which writes into a hidden temporary file beside its target and puts it in the
 * target's place only on Commit. Abandoning the object or a failed write leaves the target and its
 * folder as they were. Open refuses folders, pipes and missing parent folders. The static Write
 * updates the file a symbolic link points to and keeps the link. CommitNew refuses a name that
 * another file took after Open.
 */
#include "platform/AtomicFile.h"

#include "../support/FileSizeLimit.h"
#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace vtx;
using vtx::test::TempTree;

namespace {

// Names come in directory order, unsorted, so callers compare a list only when it holds one name,
// or pick between two names themselves.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(AtomicFileTest, TheTargetChangesOnlyWhenTheNewFileIsComplete)
{
    // The target's mode is set to 0640 before the replacement so the check after Commit shows the
    // new file took over the old file's permissions.
    TempTree tree;
    const std::string path = tree.File("out/log00001.csv", "old and complete");
    ::chmod(path.c_str(), 0640);
    {
        AtomicFile file(path);
        ASSERT_TRUE(file.Open());
        EXPECT_TRUE(file.Write("new "));
        EXPECT_TRUE(file.Write("text"));
        // Meanwhile a hidden temporary file that no listing takes for an item.
        const auto names = Names(tree.Path("out"));
        ASSERT_EQ(names.size(), 2u);
        // The listing's order is not fixed, so the temporary is whichever of the two names is not
        // the target.
        const std::string temporary = names[0] == "log00001.csv" ? names[1] : names[0];
        EXPECT_EQ(temporary.front(), '.');
        EXPECT_TRUE(temporary.ends_with(".tmp")) << temporary;
        EXPECT_EQ(tree.Read("out/log00001.csv"), "old and complete");
        // Sync::None commits without forcing data to disk, which is enough here since the test
        // only looks at names and contents.
        EXPECT_TRUE(file.Commit(AtomicFile::Sync::None));
        EXPECT_EQ(file.Error(), "");
    }
    EXPECT_EQ(tree.Read("out/log00001.csv"), "new text");
    EXPECT_EQ(Names(tree.Path("out")), std::vector<std::string>{"log00001.csv"});
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // Abandoned before Commit: the temporary file goes, the target stays.
    {
        AtomicFile file(path);
        ASSERT_TRUE(file.Open());
        EXPECT_TRUE(file.Write("cut mid-li"));
    }
    EXPECT_EQ(tree.Read("out/log00001.csv"), "new text");
    EXPECT_EQ(Names(tree.Path("out")), std::vector<std::string>{"log00001.csv"});
}

TEST(AtomicFileTest, AFailedWriteSaysWhyAndKeepsTheEarlierFile)
{
    TempTree tree;
    const std::string path = tree.File("log00001.csv", "earlier");
    AtomicFile file(path);
    ASSERT_TRUE(file.Open());
    {
        // The limit holds only while this object lives, so the write past four bytes fails and
        // later calls run without it.
        const test::FileSizeLimit full(4);
        EXPECT_FALSE(file.Write("more than four"));
    }
    EXPECT_EQ(file.Error(), "File too large");
    // The failure sticks: with the limit gone, Write and Commit still fail, and Error keeps the
    // first reason rather than a new one.
    EXPECT_FALSE(file.Write("x"));
    EXPECT_FALSE(file.Commit(AtomicFile::Sync::ToDisk));
    EXPECT_EQ(file.Error(), "File too large");
    EXPECT_EQ(tree.Read("log00001.csv"), "earlier");
    // The failed Commit also took away the temporary file, leaving only the earlier target.
    EXPECT_EQ(Names(tree.Root()), std::vector<std::string>{"log00001.csv"});
}

TEST(AtomicFileTest, OnlyRegularFilesAreReplacedAndALinkKeepsItsPlace)
{
    TempTree tree;
    struct Case {
        std::string path;
        const char* error;
    };
    const std::string fifo = tree.Path("pipe.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Case refused[] = {{tree.Folder("folder.csv"), "Is a directory"},
                            {fifo, "not a regular file"},
                            {tree.Path("missing/x.csv"), "No such file or directory"}};
    for (const Case& c : refused) {
        AtomicFile file(c.path);
        EXPECT_FALSE(file.Open()) << c.path;
        EXPECT_EQ(file.Error(), c.error) << c.path;
    }

    const std::string target = tree.File("real.csv", "old");
    std::filesystem::create_symlink(target, tree.Path("link.csv"));
    // The link is written through, not replaced: the link stays a link and the file it points to
    // gets the new bytes.
    ASSERT_TRUE(AtomicFile::Write(tree.Path("link.csv"), reinterpret_cast<const std::uint8_t*>("new"), 3));
    EXPECT_TRUE(std::filesystem::is_symlink(tree.Path("link.csv")));
    EXPECT_EQ(tree.Read("real.csv"), "new");
}

TEST(AtomicFileTest, CommitNewNeverReplacesAFileThatTookTheNameMeanwhile)
{
    TempTree tree;
    AtomicFile file(tree.Path("copy.dat"));
    ASSERT_TRUE(file.Open());
    EXPECT_TRUE(file.Write("new"));
    // The name is taken between Open and CommitNew, which is the window CommitNew must check
    // again.
    tree.File("copy.dat", "taken meanwhile");
    EXPECT_FALSE(file.CommitNew(AtomicFile::Sync::None));
    EXPECT_EQ(file.Error(), "File exists");
    EXPECT_EQ(tree.Read("copy.dat"), "taken meanwhile");
    EXPECT_EQ(Names(tree.Root()), std::vector<std::string>{"copy.dat"});
}

} // namespace
