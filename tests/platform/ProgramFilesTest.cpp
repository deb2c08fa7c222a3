/*
 * Tests where a named file or folder is found: first in the program's own folder, then in the
 * installed folder for its kind, share/tallix for data or lib/tallix for libraries, both below the
 * program folder's parent. The answer is the holding folder, or an empty string when neither holds
 * the name.
 */
#include "platform/ProgramFiles.h"
#include "platform/StandardFolders.h"

#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vtx::ProgramFiles;
using vtx::StandardFolders;
using Kind = ProgramFiles::Kind;

namespace {

// A program in <root>/bin with some of its files about; which folder answers for a name.
struct LookupCase {
    const char* what;
    // Paths below the tree root; the Help case shows that a folder, not only a file, can answer
    // for a name.
    std::vector<std::string> files;
    const char* name;
    Kind kind;
    const char* expected; // relative to the root; nullptr when no folder holds the name
};

TEST(ProgramFilesTest, LooksBesideTheProgramFirstThenWhereItIsInstalled)
{
    const LookupCase cases[] = {
        {"build tree: data beside the program", {"bin/Info.txt"}, "Info.txt", Kind::Data, "bin"},
        {"build tree: driver beside the program", {"bin/libx.so"}, "libx.so", Kind::Library, "bin"},
        {"installed data", {"share/tallix/Info.txt"}, "Info.txt", Kind::Data, "share/tallix"},
        {"installed driver", {"lib/tallix/libx.so"}, "libx.so", Kind::Library, "lib/tallix"},
        {"a help folder", {"share/tallix/Help/page.html"}, "Help", Kind::Data, "share/tallix"},
        {"beside wins over installed data", {"bin/Info.txt", "share/tallix/Info.txt"}, "Info.txt", Kind::Data, "bin"},
        {"beside wins over the installed driver", {"bin/libx.so", "lib/tallix/libx.so"}, "libx.so", Kind::Library,
         "bin"},
        {"data is not looked for among libraries", {"lib/tallix/Info.txt"}, "Info.txt", Kind::Data, nullptr},
        {"a driver is not looked for among data", {"share/tallix/libx.so"}, "libx.so", Kind::Library, nullptr},
        {"nowhere", {"bin/other", "share/tallix/other"}, "Info.txt", Kind::Data, nullptr},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh tree for each case, so files from one case never satisfy another.
        vtx::test::TempTree tree;
        const std::string program = tree.Folder("bin");
        for (const std::string& file : c.files)
            tree.File(file);
        EXPECT_EQ(ProgramFiles::FolderHolding(c.name, c.kind, program), c.expected ? tree.Path(c.expected) : "");
    }
}

TEST(ProgramFilesTest, InstalledFoldersAreNamedWithoutDotDot)
{
    using Folders = std::vector<std::string>;
    // The installed folder is derived from the program folder's parent rather than written with
    // "..", and a trailing slash on the program folder does not change it.
    EXPECT_EQ(ProgramFiles::Folders(Kind::Data, "/opt/t/bin"), (Folders{"/opt/t/bin", "/opt/t/share/tallix"}));
    EXPECT_EQ(ProgramFiles::Folders(Kind::Library, "/opt/t/bin/"), (Folders{"/opt/t/bin/", "/opt/t/lib/tallix"}));
}

TEST(ProgramFilesTest, AnUnknownProgramFolderFindsNothing)
{
    EXPECT_TRUE(ProgramFiles::Folders(Kind::Data, "").empty());
    // With no program folder there is nothing to search, even for a name that lies beside the
    // running binary.
    EXPECT_EQ(ProgramFiles::FolderHolding("tallix_platform_tests", Kind::Data, ""), "");
}

TEST(ProgramFilesTest, TheRunningProgramFindsWhatLiesBesideIt)
{
    // Without a program folder argument the running executable's folder is searched, and the test
    // binary itself lies there.
    EXPECT_EQ(ProgramFiles::FolderHolding("tallix_platform_tests", Kind::Data), StandardFolders::ProgramFolder());
}

} // namespace
