#include "locations/Location.h"
#include "platform/DiskSync.h"
#include "platform/TemporarySweep.h"

#include "../support/EndedProcess.h"
#include "../support/ItemTree.h"
#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace vtx;
using vtx::test::Describe;
using vtx::test::EndedProcess;
using vtx::test::TempTree;

namespace {

std::string StaleTemporary(const std::string& leaf)
{
    return "." + leaf + "." + std::to_string(EndedProcess()) + "-0.tmp";
}

TEST(TemporarySweepTest, ClearsEachFolderOnceForTheWholeCommand)
{
    TempTree tree;
    const std::string first = StaleTemporary("a.dat");
    tree.File("one/" + first);
    tree.File("two/" + StaleTemporary("b.dat"));
    TemporarySweep sweep;
    sweep.Clear(tree.Path("one"));
    EXPECT_FALSE(tree.Exists("one/" + first));

    // Left later in a folder swept already: this command does not read the folder again.
    const std::string later = StaleTemporary("c.dat");
    tree.File("one/" + later);
    sweep.Clear(tree.Path("one"));
    EXPECT_TRUE(tree.Exists("one/" + later));
    sweep.Clear(tree.Path("two"));
    EXPECT_TRUE(std::filesystem::is_empty(tree.Path("two")));
    // The next command does.
    TemporarySweep next;
    next.Clear(tree.Path("one"));
    EXPECT_FALSE(tree.Exists("one/" + later));
}

// Many files copied as one command are listed exactly as a scan of the
// folder lists them, beside the files listed before; files listed already
// keep their items, and a stale temporary in the target folder goes.
TEST(LocationBatchCopyTest, ACopiedFolderIsListedAsAScanListsItBesideWhatWasListed)
{
    TempTree tree;
    const auto data = std::make_shared<Location>("Data", tree.Folder("data"), DATA_FOLDER);
    tree.File("data/day/B05.dat", "listed");
    tree.File("data/day/log00001.csv", "listed");
    tree.File("data/other/x.dat", "listed");
    const std::string stale = StaleTemporary("log00002.dat");
    tree.File("data/day/" + stale, "half");
    for (const std::string leaf : {"log00003.dat", "A04.dat", "b06.DAT", "log00002.dat", "a07.csv", "Log00010.dat",
                                   "log0001.dat", "c.dat"}) {
        tree.File("elsewhere/day/" + leaf, leaf);
    }
    tree.File("elsewhere/day/log00003.evt", "events");
    tree.File("elsewhere/day/sub/z.dat", "below");
    ItemList items;
    data->Enumerate(items, data->Path(), DATA_LOG | CSV_LOG, 0);
    const LocationItemPtr listedBefore = data->GetItem(items, tree.Path("data/day/B05.dat"));
    ASSERT_NE(listedBefore, nullptr);

    CopyFailures failures;
    CopyBatch batch;
    data->Collect(batch, tree.Path("elsewhere/day"));
    // Listed in place already, by path: the list keeps its item.
    data->Collect(batch, tree.Path("data/day/B05.dat"));
    EXPECT_TRUE(batch.failures.empty());
    ASSERT_NE(data->Place(items, batch), nullptr);
    EXPECT_TRUE(batch.copies.empty());

    ItemList scanned;
    data->Enumerate(scanned, data->Path(), DATA_LOG | CSV_LOG, 0);
    EXPECT_EQ(Describe(items, data->Path()), Describe(scanned, data->Path()));
    EXPECT_EQ(Describe(items, data->Path()).size(), 15u);
    EXPECT_EQ(data->GetItem(items, tree.Path("data/day/B05.dat")), listedBefore);
    EXPECT_EQ(tree.Read("data/day/log00003.evt"), "events");
    EXPECT_FALSE(tree.Exists("data/day/" + stale));
}

// A cancel that comes while a file is copied stops that copy: neither the
// file nor its temporary file is left, nothing is listed and nothing is
// reported, as the user asked for it.
TEST(LocationBatchCopyTest, ACancelDuringAFileLeavesNoPartOfIt)
{
    TempTree tree;
    const auto data = std::make_shared<Location>("Data", tree.Folder("data"), DATA_FOLDER);
    tree.File("elsewhere/run.dat", std::string(3 << 20, 'x'));
    tree.File("elsewhere/run.evt", "events");
    std::atomic<bool> cancel{false};
    CopyBatch batch;
    batch.cancel = &cancel;
    // Asked before the file; the cancel comes once its copy began.
    batch.proceed = [&](const std::string&) {
        cancel.store(true);
        return true;
    };
    data->Collect(batch, tree.Path("elsewhere/run.dat"));
    EXPECT_TRUE(batch.failures.empty());
    ItemList items;
    EXPECT_EQ(data->Place(items, batch), nullptr);
    EXPECT_TRUE(items.empty());
    EXPECT_TRUE(std::filesystem::is_empty(tree.Path("data")));
}

// Stands in for the disk: notes each sync, with the file system it was asked
// for and what a check of the moment found, and answers as told.
class NotedSync : public DiskSync {
public:
    bool Sync(int fd, std::string& why) override
    {
        struct stat info {};
        devices.push_back(::fstat(fd, &info) == 0 ? info.st_dev : 0);
        if (atSync)
            atSync();
        if (refusal.empty())
            return true;
        why = refusal;
        return false;
    }

    std::vector<dev_t> devices;
    std::function<void()> atSync;
    std::string refusal;
};

class InstalledSync {
public:
    explicit InstalledSync(std::shared_ptr<NotedSync> sync) : m_previous(DiskSync::Install(std::move(sync))) {}
    ~InstalledSync() { DiskSync::Install(m_previous); }

private:
    std::shared_ptr<DiskSync> m_previous;
};

// Copies are on disk before they are listed: one sync of the target's file
// system for the whole command. Copies the disk did not take whole are taken
// back, folders made for them too, and named; a file listed where it lies stays.
TEST(LocationBatchCopyTest, CopiesAreSyncedOnceBeforeTheyAreListedAndTakenBackWhenTheDiskFails)
{
    TempTree tree;
    const auto data = std::make_shared<Location>("Data", tree.Folder("data"), DATA_FOLDER);
    tree.File("elsewhere/day/log00001.dat", "one");
    tree.File("elsewhere/day/log00001.evt", "events");
    tree.File("elsewhere/day/log00002.dat", "two");
    tree.File("data/inside.dat", "listed where it is");
    struct stat target {};
    ASSERT_EQ(::stat(data->Path().c_str(), &target), 0);
    const auto sync = std::make_shared<NotedSync>();
    InstalledSync installed(sync);

    ItemList items;
    bool onDiskUnlisted = false;
    sync->atSync = [&] {
        onDiskUnlisted = items.empty() && tree.Read("data/day/log00002.dat") == "two";
    };
    CopyFailures failures;
    ASSERT_NE(data->AddItem(items, tree.Path("elsewhere/day"), failures), nullptr);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(sync->devices, std::vector<dev_t>{target.st_dev});
    EXPECT_TRUE(onDiskUnlisted);
    EXPECT_EQ(Describe(items, data->Path()).size(), 3u);

    sync->devices.clear();
    sync->atSync = nullptr;
    sync->refusal = "Input/output error";
    tree.File("elsewhere/run/log00003.dat", "three");
    tree.File("elsewhere/run/log00003.evt", "events");
    ItemList fresh;
    CopyBatch batch;
    data->Collect(batch, tree.Path("elsewhere/run"));
    data->Collect(batch, tree.Path("data/inside.dat"));
    data->Flush(batch);
    EXPECT_EQ(sync->devices.size(), 1u);
    const std::string reason = "it could not be put on the disk: Input/output error";
    std::vector<std::string> named;
    for (const CopyFailure& failure : batch.failures)
        named.push_back(failure.path + ": " + failure.reason);
    // The recording is named once, by its data file.
    EXPECT_EQ(named, std::vector<std::string>{tree.Path("elsewhere/run/log00003.dat") + ": " + reason});
    EXPECT_FALSE(tree.Exists("data/run"));
    ASSERT_NE(data->Place(fresh, batch), nullptr);
    EXPECT_EQ(Describe(fresh, data->Path()), std::vector<std::string>{"inside.dat"});
}

} // namespace
