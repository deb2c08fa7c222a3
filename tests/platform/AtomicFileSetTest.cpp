#include "platform/AtomicFileSet.h"

#include "../support/FileSizeLimit.h"
#include "../support/StoppedRun.h"
#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace vtx;
using vtx::test::TempTree;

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
    for (const bool links : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (links ? "" : ", without links"));
            TempTree tree;
            std::vector<std::string> before;
            bool committed = false;
            {
                Change change(tree);
                if (c.spoil)
                    c.spoil(tree, change);
                before = Names(tree.Path("out"));
                std::erase_if(before, [](const std::string& name) { return name.starts_with('.'); });
                std::unique_ptr<test::NoLinks> noLinks(links ? nullptr : new test::NoLinks);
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

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The visible files of a folder by name, with their contents, and the
// hidden ones (temporaries, journals) by name.
struct Folder {
    explicit Folder(const std::string& path)
    {
        for (const std::string& name : Names(path)) {
            if (name.starts_with('.'))
                hidden.push_back(name);
            else
                files[name] = Contents(path + "/" + name);
        }
    }

    std::map<std::string, std::string> files;
    std::vector<std::string> hidden;
};

using Files = std::map<std::string, std::string>;

// A recording's two outputs, each new or replacing one, and optionally a
// third file that goes with the change: the files before and after it.
struct Outputs {
    bool eventsBefore;
    bool scansBefore;
    bool removes;

    void Lay(const TempTree& tree) const
    {
        tree.Folder("out");
        for (const auto& [name, contents] : Before())
            tree.File("out/" + name, contents);
    }
    Files Before() const
    {
        Files files;
        if (eventsBefore)
            files["evt00001.csv"] = "old events";
        if (scansBefore)
            files["log00001.csv"] = "old scans";
        if (removes)
            files["log00001.extra"] = "old extra";
        return files;
    }
    static Files After() { return {{"evt00001.csv", "new events"}, {"log00001.csv", "new scans"}}; }

    // Writes the new outputs and commits them: what the killed process did.
    void Commit(const TempTree& tree) const
    {
        AtomicFile events(tree.Path("out/evt00001.csv"));
        AtomicFile scans(tree.Path("out/log00001.csv"));
        if (!events.Open() || !events.Write("new events") || !scans.Open() || !scans.Write("new scans"))
            return;
        AtomicFileSet set;
        set.Replace(events);
        set.Replace(scans);
        if (removes)
            set.Remove(tree.Path("out/log00001.extra"));
        set.Commit(AtomicFile::Sync::None);
    }
};

// The next writer into the folder: it settles what it finds there first.
void WriteNext(const std::string& folder)
{
    AtomicFile next(folder + "/other.csv");
    EXPECT_TRUE(next.Open());
}

const Outputs kOutputs[] = {
    {true, true, false},
    {true, false, false},
    {false, false, false},
    {true, true, true},
};

std::string Describe(const Outputs& outputs, bool links)
{
    return std::string(outputs.eventsBefore ? "events replaced" : "events new")
           + (outputs.scansBefore ? ", scans replaced" : ", scans new") + (outputs.removes ? ", a file removed" : "")
           + (links ? "" : ", without links");
}

// A change whose process ended before any one of its renames, links and
// removals is finished or undone by the next writer into the folder: its
// files are all new or all as they were, never a mix and never one missing,
// and no temporary or journal is left. Without the journal, some of these
// stops leave a mix, and on a file system without links an old output only
// under a temporary name, which the next writer would clear.
TEST(AtomicFileSetTest, AChangeCutShortAtAnyStepIsFinishedOrUndoneByTheNextWriter)
{
    for (const bool links : {true, false}) {
        const std::unique_ptr<test::NoLinks> noLinks(links ? nullptr : new test::NoLinks);
        for (const Outputs& outputs : kOutputs) {
            int mixes = 0;
            bool ranToEnd = false;
            for (int step = 1; !ranToEnd && step < 40; ++step) {
                SCOPED_TRACE(Describe(outputs, links) + ", stopped before step " + std::to_string(step));
                TempTree tree;
                outputs.Lay(tree);
                ranToEnd = !test::StoppedBefore(step, [&] { outputs.Commit(tree); });
                const Folder left(tree.Path("out"));
                if (left.files != outputs.Before() && left.files != Outputs::After())
                    ++mixes;

                WriteNext(tree.Path("out"));
                const Folder settled(tree.Path("out"));
                if (ranToEnd)
                    EXPECT_EQ(settled.files, Outputs::After());
                else
                    EXPECT_TRUE(settled.files == outputs.Before() || settled.files == Outputs::After());
                EXPECT_EQ(settled.hidden, std::vector<std::string>());
            }
            EXPECT_TRUE(ranToEnd) << Describe(outputs, links);
            EXPECT_GT(mixes, 0) << Describe(outputs, links);
        }
    }
}

// Copies the files of a folder into a new one, a file with two names as one
// with two names.
void Duplicate(const std::string& from, const std::string& to)
{
    std::filesystem::create_directories(to);
    std::map<ino_t, std::string> copied;
    for (const std::string& name : Names(from)) {
        struct stat info {};
        ASSERT_EQ(::lstat((from + "/" + name).c_str(), &info), 0);
        const auto [first, added] = copied.try_emplace(info.st_ino, to + "/" + name);
        if (added)
            std::filesystem::copy_file(from + "/" + name, to + "/" + name);
        else
            std::filesystem::create_hard_link(first->second, to + "/" + name);
    }
}

// The settle itself may be cut short, at any of its steps: the writer after
// takes it up and comes to the same end as a settle that ran through. On a
// file system without links, where a target's name is free between two
// renames: there a settle has the most to put back.
TEST(AtomicFileSetTest, ASettleCutShortIsTakenUpByTheWriterAfter)
{
    const Outputs outputs{true, true, true};
    const test::NoLinks noLinks;
    bool commitRanToEnd = false;
    for (int step = 1; !commitRanToEnd && step < 40; ++step) {
        TempTree tree;
        outputs.Lay(tree);
        commitRanToEnd = !test::StoppedBefore(step, [&] { outputs.Commit(tree); });
        Duplicate(tree.Path("out"), tree.Path("uncut/out"));
        WriteNext(tree.Path("uncut/out"));
        const Files expected = Folder(tree.Path("uncut/out")).files;

        bool settleRanToEnd = false;
        for (int settleStep = 1; !settleRanToEnd && settleStep < 40; ++settleStep) {
            SCOPED_TRACE(Describe(outputs, false) + ", stopped before step " + std::to_string(step)
                         + ", its settle before step " + std::to_string(settleStep));
            const std::string folder = tree.Path("cut" + std::to_string(settleStep) + "/out");
            Duplicate(tree.Path("out"), folder);
            settleRanToEnd = !test::StoppedBefore(settleStep, [&] { WriteNext(folder); });
            WriteNext(folder);
            const Folder settled(folder);
            EXPECT_EQ(settled.files, expected);
            EXPECT_EQ(settled.hidden, std::vector<std::string>());
        }
    }
    EXPECT_TRUE(commitRanToEnd);
}

// The journal of a change left halfway, spoilt before the next writer comes:
// torn, naming a file of another folder, or with a target the user replaced
// since. The next writer settles what it can and touches no file the change
// did not make; an old file it cannot put back stays.
TEST(AtomicFileSetTest, ASpoiltJournalTouchesNoFileTheChangeDidNotMake)
{
    const Outputs outputs{true, true, false};
    const auto journalOf = [](const TempTree& tree) {
        for (const std::string& name : Folder(tree.Path("out")).hidden) {
            if (name.ends_with(".commit"))
                return tree.Path("out/" + name);
        }
        return std::string();
    };
    const auto rewrite = [](const std::string& path, const std::string& from, const std::string& to) {
        std::string text = Contents(path);
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text.replace(at, from.size(), to);
    };
    const struct {
        const char* name;
        // The step the change ends before: 1 leaves the journal and no step
        // made; 3 the events replaced and the scans not (with links).
        int stop;
        std::function<void(const TempTree&, const std::string& journal)> spoil;
        std::function<void(const TempTree&)> check;
    } cases[] = {
        {"torn", 1,
         [](const TempTree&, const std::string& journal) {
             std::filesystem::resize_file(journal, std::filesystem::file_size(journal) - 4);
         },
         [&](const TempTree& tree) {
             EXPECT_EQ(Folder(tree.Path("out")).files, outputs.Before());
             EXPECT_EQ(Folder(tree.Path("out")).hidden, std::vector<std::string>());
         }},
        {"naming a file of another folder", 3,
         [&](const TempTree& tree, const std::string& journal) {
             // As long as the new events, which a settle puts back only when the size is the same.
             tree.File("victim.csv", "victim!!!!");
             rewrite(journal, std::string("\0evt00001.csv\0", 14), std::string("\0../victim.csv\0", 15));
         },
         [](const TempTree& tree) {
             EXPECT_EQ(tree.Read("victim.csv"), "victim!!!!");
             EXPECT_EQ(Folder(tree.Path("out")).hidden, std::vector<std::string>());
         }},
        {"that cannot be read, being a link", 3,
         [](const TempTree&, const std::string& journal) {
             std::filesystem::rename(journal, journal + ".elsewhere");
             std::filesystem::create_symlink(journal + ".elsewhere", journal);
         },
         [&](const TempTree& tree) {
             // Nothing it may name is cleared: the events it kept among them.
             const Folder out(tree.Path("out"));
             EXPECT_EQ(out.files.at("evt00001.csv"), "new events");
             EXPECT_TRUE(std::any_of(out.hidden.begin(), out.hidden.end(), [&](const std::string& name) {
                 return Contents(tree.Path("out/" + name)) == "old events";
             }));
         }},
        {"with a target replaced since", 3,
         [](const TempTree& tree, const std::string&) { tree.File("out/evt00001.csv", "the user's own events"); },
         [](const TempTree& tree) {
             const Folder out(tree.Path("out"));
             EXPECT_EQ(out.files.at("evt00001.csv"), "the user's own events");
             const auto kept = std::find_if(out.hidden.begin(), out.hidden.end(), [&](const std::string& name) {
                 return Contents(tree.Path("out/" + name)) == "old events";
             });
             EXPECT_NE(kept, out.hidden.end());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        outputs.Lay(tree);
        ASSERT_TRUE(test::StoppedBefore(c.stop, [&] { outputs.Commit(tree); }));
        const std::string journal = journalOf(tree);
        ASSERT_FALSE(journal.empty());
        c.spoil(tree, journal);
        // Asked twice: what cannot be settled the first time stays the second.
        WriteNext(tree.Path("out"));
        WriteNext(tree.Path("out"));
        c.check(tree);
    }
}

} // namespace
