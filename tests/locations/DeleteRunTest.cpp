#include "locations/DeleteRun.h"
#include "locations/DeviceStorage.h"
#include "locations/ItemFactory.h"
#include "locations/LocationItemNode.h"
#include "locations/Repository.h"
#include "logger/Config.h"
#include "logger/USB2440QRTConfig.h"

#include "../support/FakeVolumes.h"
#include "../support/ItemTree.h"
#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

using namespace vtx;
using vtx::test::Describe;
using vtx::test::TempTree;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// Deletions of listed items as one command, in the steps a worker runs:
// begun from the lists, run on plain values, taken out of the lists in one
// pass; and what each deletion costs as the lists grow.
namespace {

LocationItemPtr Find(Location& location, const ItemList& items, const std::string& path)
{
    LocationItemPtr item = location.GetItem(items, path);
    EXPECT_TRUE(item) << path;
    return item;
}

std::shared_ptr<DeleteRun> RunDeletion(Location& location, const ItemList& chosen)
{
    std::shared_ptr<DeleteRun> run = location.BeginDelete(chosen);
    run->Run();
    location.EndDelete(*run);
    return run;
}

// A data folder: a recording with its event file, one replaced after it was
// listed, one deleted behind the program's back, a folder whose files all go
// and one holding a file the program never listed, and a file left alone.
TEST(DeleteRunTest, ASelectionGoesAsListedWhatChangedStaysAndTheListsFollowTheDisk)
{
    TempTree tree;
    const std::string root = tree.Folder("data");
    for (const char* file : {"data/a.dat", "data/a.evt", "data/b.dat", "data/gone.dat", "data/keep.dat",
                             "data/run/c.dat", "data/run/d.csv", "data/run/notes.txt", "data/run2/e.dat",
                             "data/run2/deep/f.dat"})
        tree.File(file);
    const auto folder = std::make_shared<Repository>("Data", root, DATA_FOLDER);
    const ItemList& listed = folder->DataLogList();
    // An item of an earlier read, no longer listed.
    const LocationItemPtr stale = std::make_shared<LocationItem>();
    stale->FileName(tree.Path("data/stale.dat"));
    stale->Loc(folder);
    const ItemList chosen = {Find(*folder, listed, tree.Path("data/run/c.dat")), Find(*folder, listed, root + "/a.dat"),
                             Find(*folder, listed, root + "/b.dat"), Find(*folder, listed, root + "/gone.dat"),
                             Find(*folder, listed, root + "/run"), Find(*folder, listed, root + "/run2"), stale};
    fs::remove(tree.Path("data/gone.dat"));
    fs::remove(tree.Path("data/b.dat"));
    tree.File("data/b.dat", "another recording");

    const std::shared_ptr<DeleteRun> run = folder->BeginDelete(chosen);
    EXPECT_EQ(run->FileCount(), 7);
    run->Run();
    EXPECT_TRUE(folder->EndDelete(*run));

    // c.dat went with its folder's row, once; the gone file counts as gone, not as deleted.
    EXPECT_EQ(run->Deleted(), 5);
    EXPECT_EQ(run->Changed(), (Lines{"stale.dat", "b.dat"}));
    EXPECT_TRUE(run->Failures().empty());
    EXPECT_FALSE(run->Stopped());
    for (const char* gone : {"data/a.dat", "data/a.evt", "data/run/c.dat", "data/run/d.csv", "data/run2"})
        EXPECT_FALSE(tree.Exists(gone)) << gone;
    for (const char* kept : {"data/b.dat", "data/keep.dat", "data/run/notes.txt"})
        EXPECT_TRUE(tree.Exists(kept)) << kept;
    EXPECT_EQ(tree.Read("data/b.dat"), "another recording");
    EXPECT_EQ(Describe(listed, root), (Lines{"run/", "keep.dat", "b.dat"}));
}

// Settings records of a folder: one is deleted, a record whose file is gone
// leaves the list as a recheck drops it, but one never written or holding
// unsaved changes stays, as its Save would write it.
TEST(DeleteRunTest, SettingsRecordsOfAFolderGoUnlessTheyHoldWhatNoFileHas)
{
    TempTree tree;
    const std::string root = tree.Folder("settings");
    for (const char* name : {"a", "b", "c"}) {
        qrt7700::USB2440QRTConfig settings(USB2440QRT);
        settings.Name(name);
        ASSERT_TRUE(settings.Save(root + "/" + name + ".set"));
    }
    const auto folder = std::make_shared<Repository>("Settings", root, SETTINGS_FOLDER);
    ASSERT_EQ(folder->GetConfigCount(ANY_DEVICE), 3);
    const std::shared_ptr<Config> made = folder->NewConfig("new", QRT_7729);
    ItemList chosen;
    for (int index = 0; index < folder->GetConfigCount(ANY_DEVICE); ++index)
        chosen.push_back(folder->GetConfig(index, ANY_DEVICE));
    const auto named = [&](const std::string& name) {
        return *std::find_if(chosen.begin(), chosen.end(), [&](const auto& record) { return record->Name() == name; });
    };
    named("b")->SetDirty(true);
    fs::remove(root + "/b.set");
    fs::remove(root + "/c.set");

    const std::shared_ptr<DeleteRun> run = RunDeletion(*folder, chosen);
    EXPECT_EQ(run->Deleted(), 1);
    EXPECT_TRUE(run->Changed().empty());
    EXPECT_FALSE(fs::exists(root + "/a.set"));
    std::vector<std::string> left;
    for (int index = 0; index < folder->GetConfigCount(ANY_DEVICE); ++index)
        left.push_back(folder->GetConfig(index, ANY_DEVICE)->Name());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (Lines{"b", "new"}));
    EXPECT_EQ(named("new"), made);
}

// Stopped before its third file: the two deleted are out of the list, the
// rest is on disk and listed; a file that cannot be deleted is named with
// the system's reason and stays listed.
TEST(DeleteRunTest, AStoppedRunTakesOutOnlyWhatWentAndAFailureIsNamedWithItsReason)
{
    TempTree tree;
    const std::string root = tree.Folder("data");
    for (const char* file : {"data/1.dat", "data/2.dat", "data/3.dat", "data/4.dat", "data/0locked/5.dat"})
        tree.File(file);
    const auto folder = std::make_shared<Repository>("Data", root, DATA_FOLDER);

    std::shared_ptr<DeleteRun> run = folder->BeginDelete(folder->DataLogList());
    run->Run([](int deleted) { return deleted < 2; });
    folder->EndDelete(*run);
    EXPECT_TRUE(run->Stopped());
    EXPECT_EQ(run->Deleted(), 2);
    EXPECT_EQ(Describe(folder->DataLogList(), root), (Lines{"2.dat", "1.dat", "0locked/", "  0locked/5.dat"}));
    EXPECT_FALSE(tree.Exists("data/4.dat"));
    EXPECT_TRUE(tree.Exists("data/2.dat"));

    ::chmod(tree.Path("data/0locked").c_str(), 0500);
    run = RunDeletion(*folder, folder->DataLogList());
    ::chmod(tree.Path("data/0locked").c_str(), 0700);
    // Root deletes whatever the folder's permissions say.
    if (::geteuid() == 0) {
        EXPECT_TRUE(folder->DataLogList().empty());
        return;
    }
    ASSERT_EQ(run->Failures().size(), 1u);
    EXPECT_EQ(run->Failures()[0].name, "0locked/5.dat");
    EXPECT_EQ(run->Failures()[0].reason, std::make_error_code(std::errc::permission_denied).message());
    EXPECT_EQ(Describe(folder->DataLogList(), root), (Lines{"0locked/", "  0locked/5.dat"}));
    EXPECT_TRUE(tree.Exists("data/0locked/5.dat"));
}

// A card taken out, or another put in, while its files were deleted: what
// the drive lists is what the card in it holds, nothing of the run.
TEST(DeleteRunTest, ACardChangedDuringTheRunKeepsNothingOfIt)
{
    TempTree tree;
    const std::string card = tree.Folder("CARD");
    for (const char* file : {"CARD/20100507/log1.dat", "CARD/20100507/log2.dat"})
        tree.File(file);
    const auto volumes = std::make_shared<FakeVolumes>();
    volumes->AddCard(card, "LOG", 0x1234);
    const std::shared_ptr<Volumes> previous = Volumes::Install(volumes);
    const auto drive = std::make_shared<DeviceStorage>("card", card, QRT_7729);
    const ItemList listed = drive->DataLogList();
    ASSERT_EQ(listed.size(), 1u);

    std::shared_ptr<DeleteRun> run = drive->BeginDelete(listed);
    volumes->SetReady(card, false);
    volumes->SetReady(card, true);
    run->Run();
    EXPECT_FALSE(drive->EndDelete(*run));
    EXPECT_TRUE(drive->DataLogList().empty());

    // Without a card, nothing it listed is there to delete.
    volumes->SetReady(card, false);
    run = drive->BeginDelete(listed);
    EXPECT_EQ(run->FileCount(), 0);
    EXPECT_EQ(run->Changed(), (Lines{"20100507"}));
    Volumes::Install(previous);
}

// A location whose rows are made in memory, as a card's scan lists them: in
// four dated folders, in list order. No file is on disk, so what deleting
// them costs is what the lists cost, and a file system's own cost is left out.
class MemoryLocation : public Location {
public:
    MemoryLocation()
        : Location("memory", "/nonexistent-tallix-card", DATA_FOLDER)
    {
    }

    void Fill(int files)
    {
        items.clear();
        for (int folder = 3; folder >= 0; --folder) {
            const std::string path = Path() + "/2010050" + std::to_string(folder);
            auto node = ItemFactory::MakeNode(path, DATA_FOLDER_NODE, 0, weak_from_this());
            for (int file = files / 4 - 1; file >= 0; --file)
                node->Children().push_back(ItemFactory::Make(
                    CSV_LOG, path + "/log" + std::to_string(100000 + file) + ".csv", 1, weak_from_this(), {}));
            items.push_back(std::move(node));
        }
    }
    // Every file row, as the window lists them with the folders open.
    ItemList Rows() const
    {
        ItemList rows;
        for (const LocationItemPtr& node : items)
            rows.insert(rows.end(), node->Children().begin(), node->Children().end());
        return rows;
    }

    std::shared_ptr<DeleteRun> BeginDelete(const ItemList& chosen) override
    {
        auto run = std::make_shared<DeleteRun>(Path(), chosen.size());
        ItemSet left(chosen);
        ChooseListed(*run, items, left);
        return run;
    }
    bool EndDelete(DeleteRun& run) override { return LocationItemNode::TakeOut(items, DeletedItems(run)) > 0; }

    ItemList items;
};

// Each deletion costs the same however many rows are listed: deleting
// 20,000 rows, one by one from the last row up as the window went, or as one
// selection, takes at most 5 times what 5,000 take. The time is the thread's
// own processor time, which time spent waiting for a processor on a loaded
// machine leaves out, and the best of five rounds counts, the two sizes
// taking turns, so that what load remains slows both alike. (When each deletion walked the list from its front, 20,000 took 9 to
// 21 times as long.)
TEST(DeleteRunTest, DeletingFourTimesTheRowsTakesAtMostFiveTimesAsLong)
{
    const auto location = std::make_shared<MemoryLocation>();
    const auto now = [] {
        timespec time{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
    };
    const auto oneByOne = [&](int count) {
        location->Fill(count);
        const ItemList rows = location->Rows();
        const double start = now();
        for (auto row = rows.rbegin(); row != rows.rend(); ++row)
            EXPECT_TRUE(location->DeleteItem(location->items, *row));
        const double taken = now() - start;
        EXPECT_EQ(LocationItemNode::RowCount(location->items), 4);
        return taken;
    };
    const auto asOneSelection = [&](int count) {
        location->Fill(count);
        const double start = now();
        const std::shared_ptr<DeleteRun> run = RunDeletion(*location, location->Rows());
        const double taken = now() - start;
        EXPECT_EQ(run->FileCount(), count);
        // The folders' rows were not chosen: they stay, empty.
        EXPECT_EQ(LocationItemNode::RowCount(location->items), 4);
        return taken;
    };
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' allocator says nothing of what the lists cost: the
    // deletions run once, for what they leave, and are not compared.
    oneByOne(20000);
    asOneSelection(20000);
    return;
#endif
    for (const auto& [how, measure] : {std::pair<const char*, std::function<double(int)>>{"one by one", oneByOne},
                                       {"as one selection", asOneSelection}}) {
        // The allocator keeps the memory of a first round for the next: no
        // round pays for pages the system gives it anew.
        ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
        ::mallopt(M_MMAP_THRESHOLD, 1 << 30);
        measure(20000);
        double small = 1e9;
        double large = 1e9;
        for (int round = 0; round < 5; ++round) {
            small = std::min(small, measure(5000));
            large = std::min(large, measure(20000));
        }
        EXPECT_LE(large, 5 * small) << how << ": 5,000 rows in " << small << " s, 20,000 in " << large << " s";
    }
}

} // namespace
