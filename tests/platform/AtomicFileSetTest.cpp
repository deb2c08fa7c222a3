#include "platform/AtomicFileSet.h"

#include "../support/FileSizeLimit.h"
#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdio.h>
#include <string>
#include <vector>

using namespace vtx;
using vtx::test::TempTree;

namespace {

std::atomic<bool> g_noSwap{false};

// Stands in for a file system that cannot swap two names (exFAT, many FUSE
// file systems): while the object lives, every RENAME_EXCHANGE fails as theirs does.
class NoSwap {
public:
    NoSwap() { g_noSwap = true; }
    ~NoSwap() { g_noSwap = false; }
    NoSwap(const NoSwap&) = delete;
    NoSwap& operator=(const NoSwap&) = delete;
};

} // namespace

extern "C" int renameat2(int oldDir, const char* oldPath, int newDir, const char* newPath, unsigned flags) noexcept
{
    if (g_noSwap && (flags & RENAME_EXCHANGE)) {
        errno = EINVAL;
        return -1;
    }
    static const auto real =
        reinterpret_cast<int (*)(int, const char*, int, const char*, unsigned)>(::dlsym(RTLD_NEXT, "renameat2"));
    return real(oldDir, oldPath, newDir, newPath, flags);
}

namespace {

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Two outputs of one recording, the first replacing an earlier file and the
// second new, and a third file that goes.
struct Change {
    explicit Change(const TempTree& tree)
        : first(tree.File("out/evt00001.csv", "old events"))
        , second(tree.Path("out/log00001.csv"))
        , gone(tree.File("out/log00001.extra", "old extra"))
    {
        EXPECT_TRUE(first.Open());
        EXPECT_TRUE(first.Write("new events"));
        EXPECT_TRUE(second.Open());
        EXPECT_TRUE(second.Write("new scans"));
        set.Replace(first);
        set.Replace(second);
        set.Remove(gone);
    }

    AtomicFile first;
    AtomicFile second;
    std::string gone;
    AtomicFileSet set;
};

TEST(AtomicFileSetTest, EveryStepIsMadeOrNone)
{
    const struct {
        const char* name;
        // Breaks the change before its commit; empty for none.
        std::function<void(const TempTree&, Change&)> spoil;
        const char* failedPath;
        const char* error;
    } cases[] = {
        {"all made", {}, "", ""},
        {"a file that could not be written",
         [](const TempTree&, Change& change) {
             const test::FileSizeLimit full(4);
             EXPECT_FALSE(change.second.Write(" and more"));
         },
         "out/log00001.csv", "File too large"},
        {"a folder in the second file's place",
         [](const TempTree& tree, Change&) { tree.Folder("out/log00001.csv/inner"); }, "out/log00001.csv",
         "Is a directory"},
        {"a folder in the removed file's place",
         [](const TempTree& tree, Change&) {
             std::filesystem::remove(tree.Path("out/log00001.extra"));
             tree.Folder("out/log00001.extra");
         },
         "out/log00001.extra", "Is a directory"},
    };
    for (const bool swaps : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (swaps ? "" : ", without swapping"));
            TempTree tree;
            std::vector<std::string> before;
            bool committed = false;
            {
                Change change(tree);
                if (c.spoil)
                    c.spoil(tree, change);
                before = Names(tree.Path("out"));
                std::erase_if(before, [](const std::string& name) { return name.starts_with('.'); });
                std::unique_ptr<NoSwap> noSwap(swaps ? nullptr : new NoSwap);
                committed = change.set.Commit(AtomicFile::Sync::None);
                EXPECT_EQ(change.set.FailedPath(), *c.failedPath ? tree.Path(c.failedPath) : "");
                EXPECT_EQ(change.set.Error(), c.error);
            }
            EXPECT_EQ(committed, !c.spoil);
            if (committed) {
                EXPECT_EQ(tree.Read("out/evt00001.csv"), "new events");
                EXPECT_EQ(tree.Read("out/log00001.csv"), "new scans");
                EXPECT_EQ(Names(tree.Path("out")), (std::vector<std::string>{"evt00001.csv", "log00001.csv"}));
            } else {
                // Each target as it was, and no temporary file left.
                EXPECT_EQ(tree.Read("out/evt00001.csv"), "old events");
                EXPECT_EQ(Names(tree.Path("out")), before);
                if (std::filesystem::is_regular_file(tree.Path("out/log00001.extra"))) {
                    EXPECT_EQ(tree.Read("out/log00001.extra"), "old extra");
                }
            }
        }
    }
}

} // namespace
