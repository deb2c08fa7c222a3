/*
 * Tests how a Location scans a folder tree into an ItemList of folder nodes and file items, and
 * how rescans, insertion, lookup, row counting and deletion act on that list. The fixture builds a
 * fresh temporary tree with matching and non-matching files, then makes a Location over its root.
 * Most tests enumerate with a type mask and compare the Describe output, which indents two spaces
 * per level, against expected lines. Other tests show that ReEnumerate reuses item objects whose
 * files are unchanged. One test shows that a FolderScan can be Run apart from the list and merged
 * in later with Take.
 */
#include "locations/Location.h"
#include "locations/FolderScan.h"
#include "locations/ItemOrder.h"
#include "locations/LocationItemNode.h"

#include "../support/ItemTree.h"
#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <unistd.h>

using namespace vtx;
using vtx::test::Describe;
using vtx::test::TempTree;
using Lines = std::vector<std::string>;

namespace {

// Each test gets its own temporary tree and Location, so tests that change files on disk cannot
// affect each other.
class FolderScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Extensions vary in case, and the .txt, .evt and .set files match no mask used here. The
        // empty folder and the text-only folder hold no data file, so they must not yield nodes.
        m_tree.File("b.dat");
        m_tree.File("A.csv");
        m_tree.File("c.DAT");
        m_tree.File("notes.txt");
        m_tree.File("c.evt");
        m_tree.File("a.set");
        m_tree.File("20100507/log00002.dat");
        m_tree.File("20100507/log00001.dat");
        m_tree.File("20100507/log00001.evt");
        m_tree.Folder("empty/inner");
        m_tree.File("textonly/readme.txt");
        m_tree.File("deep/one/two/three.DAT");
        // The Location is named "Data" and rooted at the tree root. Every item a scan makes must
        // point back to this shared object.
        m_location = std::make_shared<Location>("Data", m_tree.Root(), DATA_FOLDER);
    }

    TempTree m_tree;
    std::shared_ptr<Location> m_location;
};

TEST_F(FolderScanTest, BuildsASortedTreeOfDataAndCsvFiles)
{
    ItemList items;
    // The result counts matching files, not nodes. Here that is 6: b.dat, c.DAT, A.csv, the two
    // logs and three.DAT. Each level is listed in descending case-folded order, so "deep" comes
    // before "c.DAT", which comes before "20100507".
    EXPECT_EQ(m_location->Enumerate(items, m_tree.Root(), DATA_LOG | CSV_LOG, 0), 6);
    EXPECT_EQ(Describe(items, m_tree.Root()), (Lines{
                                                  "deep/",
                                                  "  deep/one/",
                                                  "    deep/one/two/",
                                                  "      deep/one/two/three.DAT",
                                                  "c.DAT",
                                                  "b.dat",
                                                  "A.csv",
                                                  "20100507/",
                                                  "  20100507/log00002.dat",
                                                  "  20100507/log00001.dat",
                                              }));
    // The folder 20100507 sorts last, so it is the back item. A folder node has an empty name and
    // extension, and its directory is the folder itself.
    const LocationItemPtr& node = items.back();
    EXPECT_EQ(node->FileType(), DATA_FOLDER_NODE);
    EXPECT_EQ(node->FileName(), "");
    EXPECT_EQ(node->FileExtension(), "");
    EXPECT_EQ(node->FileDirectory(), m_tree.Path("20100507"));
    const LocationItemPtr& file = node->Children().front();
    EXPECT_EQ(file->FileType(), DATA_LOG);
    EXPECT_EQ(file->FileName(), "log00002");
    EXPECT_EQ(file->FileExtension(), "dat");
    EXPECT_EQ(file->FileDirectory(), m_tree.Path("20100507"));
    EXPECT_EQ(file->RelativePath(), "20100507/log00002.dat");
    EXPECT_EQ(file->Loc().lock(), m_location);
    // items[3] is A.csv, after deep, c.DAT and b.dat. The stored extension keeps the case it has
    // on disk.
    EXPECT_EQ(items[3]->FileType(), CSV_LOG);
    EXPECT_EQ(items[3]->FileExtension(), "csv");
}

// No fixed order is written out; the test only checks that each level already obeys
// ItemPtrGreaterThan. A stable sort keeps equal items in place, so any difference from the scanned
// list means some pair was out of order.
TEST_F(FolderScanTest, EachLevelIsInTheOrderOfWholePaths)
{
    // Names whose order turns on letter case, on characters between the
    // letters once folded, on bytes above 127, on prefixes, and folders
    // between files.
    TempTree tree;
    for (const char* leaf : {"a.dat", "A.dat", "B.dat", "b.DAT", "_x.dat", "[x.dat", "Zz.csv", "z.csv", "log1.dat",
             "log10.dat", "log1.dat.dat", "\xc3\xa4.dat", "~.dat", "Ab/x.dat", "ab/x.dat", "a_b/x.dat", "a.d/x.dat"})
        tree.File(leaf);
    const auto location = std::make_shared<Location>("Data", tree.Root(), DATA_FOLDER);
    ItemList items;
    location->Enumerate(items, tree.Root(), DATA_LOG | CSV_LOG, 0);
    // The top level holds 13 files plus the four folders Ab, ab, a_b and a.d, each holding one
    // data file: 17 items.
    ASSERT_EQ(items.size(), 17u);
    ItemList sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(), ItemPtrGreaterThan);
    EXPECT_EQ(items, sorted);
}

TEST_F(FolderScanTest, MasksMissingFoldersAndFiles)
{
    ItemList items;
    // With DATA_LOG alone, A.csv is dropped and 5 files remain, so looking A.csv up finds nothing.
    EXPECT_EQ(m_location->Enumerate(items, m_tree.Root(), DATA_LOG, 0), 5);
    EXPECT_EQ(m_location->GetItem(items, m_tree.Path("A.csv")), nullptr);

    // A file stands for its folder; a missing folder leaves the list alone.
    ItemList fromFile;
    // A file path scans the file's folder. Level 2 places the items two levels deep, hence four
    // spaces. The .evt file matches neither mask, so 2 logs are found.
    EXPECT_EQ(m_location->Enumerate(fromFile, m_tree.Path("20100507/log00001.evt"), CSV_LOG | DATA_LOG, 2), 2);
    EXPECT_EQ(Describe(fromFile, m_tree.Path("20100507")), (Lines{"    log00002.dat", "    log00001.dat"}));
    // A missing folder returns 0 from both Enumerate and ReEnumerate and leaves the two earlier
    // items untouched.
    EXPECT_EQ(m_location->Enumerate(fromFile, m_tree.Path("gone"), DATA_LOG, 0), 0);
    EXPECT_EQ(m_location->ReEnumerate(fromFile, m_tree.Path("gone"), DATA_LOG, 0), 0);
    EXPECT_EQ(fromFile.size(), 2u);

    ItemList none;
    // A folder holding only text files yields no node and a count of 0.
    EXPECT_EQ(m_location->Enumerate(none, m_tree.Path("textonly"), DATA_LOG | CSV_LOG, 0), 0);
    EXPECT_TRUE(none.empty());
}

TEST_F(FolderScanTest, LinksToFoldersAreNotFollowedAndUnreadableFoldersArePassedOver)
{
    // A link from inside the tree back to its root would make the scan loop if it were followed.
    // The file link is placed beside b.dat.
    std::filesystem::create_directory_symlink(m_tree.Root(), m_tree.Path("20100507/loop"));
    std::filesystem::create_symlink(m_tree.Path("b.dat"), m_tree.Path("linked.dat"));
    // Permissions do not stop root from reading, so the unreadable-folder part only runs for other
    // users.
    const bool root = ::geteuid() == 0;
    if (!root)
        std::filesystem::permissions(m_tree.Path("deep/one"), std::filesystem::perms::none);

    ItemList items;
    m_location->Enumerate(items, m_tree.Root(), DATA_LOG | CSV_LOG, 0);
    const Lines lines = Describe(items, m_tree.Root());
    // The link to a file is listed once, as a file of its own.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "linked.dat"), 1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
                  return line.find("loop") != std::string::npos;
              }), 0);
    // Nothing from the loop link is added under 20100507, so its last file is still the final
    // line.
    EXPECT_EQ(lines.back(), "  20100507/log00001.dat");
    if (!root) {
        // With deep/one unreadable, deep has no data file it can reach, so no node for deep is
        // made.
        EXPECT_EQ(m_location->GetItem(items, m_tree.Path("deep")), nullptr);
    }
}

TEST_F(FolderScanTest, RescanKeepsTheObjectsOfFilesFoundAgain)
{
    ItemList items;
    m_location->Enumerate(items, m_tree.Root(), DATA_LOG | CSV_LOG, 0);
    const LocationItemPtr kept = m_location->GetItem(items, m_tree.Path("20100507/log00001.dat"));
    const LocationItemPtr keptNode = m_location->GetItem(items, m_tree.Path("20100507"));
    const LocationItemPtr gone = m_location->GetItem(items, m_tree.Path("b.dat"));
    // Expanding the node lets the rescan show that it keeps per-node state along with the object.
    keptNode->IsExpanded(true);
    std::filesystem::remove(m_tree.Path("b.dat"));
    std::filesystem::remove_all(m_tree.Path("deep"));
    m_tree.File("20100507/log00003.dat");
    m_tree.File("new/x.csv");

    // The 6 files are c.DAT, A.csv, three logs and new/x.csv. The removed b.dat and deep drop out,
    // and new files are placed in sorted order.
    EXPECT_EQ(m_location->ReEnumerate(items, m_tree.Root(), DATA_LOG | CSV_LOG, 0), 6);
    EXPECT_EQ(Describe(items, m_tree.Root()), (Lines{
                                                  "new/",
                                                  "  new/x.csv",
                                                  "c.DAT",
                                                  "A.csv",
                                                  "20100507/",
                                                  "  20100507/log00003.dat",
                                                  "  20100507/log00002.dat",
                                                  "  20100507/log00001.dat",
                                              }));
    EXPECT_EQ(m_location->GetItem(items, m_tree.Path("20100507/log00001.dat")), kept);
    EXPECT_EQ(m_location->GetItem(items, m_tree.Path("20100507")), keptNode);
    EXPECT_TRUE(keptNode->IsExpanded());
    EXPECT_EQ(m_location->GetItem(items, m_tree.Path("b.dat")), nullptr);
    // Only the local handle still owns the item for b.dat, so the rescan released its own
    // reference.
    EXPECT_EQ(gone.use_count(), 1);

    // A folder emptied of data files leaves the tree.
    std::filesystem::remove_all(m_tree.Path("new"));
    // Removing new leaves its node without data files, so the rescan drops it.
    m_location->ReEnumerate(items, m_tree.Root(), DATA_LOG | CSV_LOG, 0);
    EXPECT_EQ(m_location->GetItem(items, m_tree.Path("new")), nullptr);
}

TEST_F(FolderScanTest, RescanKeepsAnItemOnlyWhileItsFileIsTheSameAndUnchanged)
{
    namespace fs = std::filesystem;
    // Each file changed one way, some keeping their modification time.
    const auto sameTime = [](const std::string& path, const std::function<void()>& change) {
        // The old modification time is put back after the change, so only the size or the file
        // itself differs.
        const fs::file_time_type time = fs::last_write_time(path);
        change();
        fs::last_write_time(path, time);
    };
    struct Case {
        const char* file;
        std::function<void(const std::string&)> change;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"same.dat", [](const std::string&) {}, true},
        // Another file of the same size and time moved in under the name.
        {"replaced.dat", [&](const std::string& path) {
             // The new file has one byte like the old, and it takes the old file's time, so only
             // the file's identity tells them apart.
             m_tree.File("replaced.tmp", "y");
             fs::last_write_time(m_tree.Path("replaced.tmp"), fs::last_write_time(path));
             fs::rename(m_tree.Path("replaced.tmp"), path);
         }, false},
        // In place: a coarse clock may give the same time, so a later one is set.
        {"rewritten.dat", [&](const std::string& path) {
             const fs::file_time_type time = fs::last_write_time(path);
             m_tree.File("rewritten.dat", "y");
             // A coarse clock could give the rewrite the old time, so the time is set 1 ms later
             // to force a difference.
             fs::last_write_time(path, time + std::chrono::milliseconds(1));
         }, false},
        {"grown.dat", [&](const std::string& path) { sameTime(path, [&] { m_tree.File("grown.dat", "xx"); }); }, false},
        {"touched.csv", [](const std::string& path) {
             // The content stays the same and only the time moves, by 2 s.
             fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(2));
         }, false},
    };
    // Every file starts with one byte, "x", so the size grows only in the grown.dat case.
    for (const Case& c : cases)
        m_tree.File(c.file, "x");
    ItemList items;
    m_location->Enumerate(items, m_tree.Root(), DATA_LOG | CSV_LOG, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = m_tree.Path(c.file);
        const LocationItemPtr before = m_location->GetItem(items, path);
        ASSERT_TRUE(before);
        c.change(path);
        // Unchanged compares the item with the file now on disk, before any rescan.
        EXPECT_EQ(before->Unchanged(), c.kept);
        m_location->ReEnumerate(items, m_tree.Root(), DATA_LOG | CSV_LOG, 0);
        const LocationItemPtr after = m_location->GetItem(items, path);
        // A kept item is the same object after the rescan; a changed file gets a new item.
        EXPECT_EQ(after == before, c.kept);
        // The new item was made from the file as it is now, so it reports unchanged.
        EXPECT_TRUE(after->Unchanged());
        // Only the very item listed is deleted, never another of its name.
        if (!c.kept) {
            // Deletion matches the listed object, not its path, so the stale item deletes nothing
            // and the new item stays.
            EXPECT_FALSE(m_location->DeleteItem(items, before));
            EXPECT_EQ(m_location->GetItem(items, path), after);
        }
    }
    // A file that is gone leaves nothing to take for it.
    const LocationItemPtr same = m_location->GetItem(items, m_tree.Path("same.dat"));
    fs::remove(m_tree.Path("same.dat"));
    // With the file gone, Unchanged still reports true for the item.
    EXPECT_TRUE(same->Unchanged());
}

// A scan taken in over a list that changed since the scan was made (which
// its callers avoid) still lists what is on disk, each file once; items are
// kept only at the places of the list that did not change.
TEST_F(FolderScanTest, AScanTakenInOverAListChangedSinceListsWhatIsOnDisk)
{
    ItemList items;
    m_location->Enumerate(items, m_tree.Root(), DATA_LOG | CSV_LOG, 0);
    const Lines onDisk = Describe(items, m_tree.Root());
    const LocationItemPtr first = items.front();
    const LocationItemPtr last = items.back();
    // The scan reads the disk when Run is called and merges with a list only when Take is given
    // one.
    FolderScan scan(m_tree.Root(), DATA_LOG | CSV_LOG, 0, m_location, items);
    scan.Run();
    // The list is changed after the scan ran: c.DAT is removed and the first log of 20100507 is
    // placed at the front.
    items.erase(items.begin() + 1);
    items.insert(items.begin(), items.back()->Children().front());
    ItemList found;
    scan.Take(found, items);
    EXPECT_EQ(Describe(found, m_tree.Root()), onDisk);
    // The front of the list changed, so the deep node is newly made there. The 20100507 node sits
    // at a place that did not change and is kept.
    EXPECT_NE(found.front(), first);
    EXPECT_EQ(found.back(), last);
    for (const LocationItemPtr& item : found)
        EXPECT_EQ(item->Loc().lock(), m_location);
}

TEST_F(FolderScanTest, RowsFollowExpandedNodes)
{
    ItemList items;
    m_location->Enumerate(items, m_tree.Root(), DATA_LOG | CSV_LOG, 0);
    // Only top-level items count while nothing is expanded: 5 rows.
    EXPECT_EQ(m_location->GetItemCount(items), 5);
    items.front()->IsExpanded(true); // deep: one (collapsed)
    items.back()->IsExpanded(true);  // 20100507: two files
    // Expanding deep adds its one collapsed child, and expanding 20100507 adds two files: 5 + 1 +
    // 2 = 8.
    EXPECT_EQ(m_location->GetItemCount(items), 8);

    const Lines expected{"deep", "deep/one", "c.DAT", "b.dat", "A.csv", "20100507",
                         "20100507/log00002.dat", "20100507/log00001.dat"};
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(m_location->GetExpandedItem(items, row)->RelativePath(), expected[static_cast<size_t>(row)]) << row;
    // Row 8 is past the last row and gives null, while row -1 gives the first item.
    EXPECT_EQ(m_location->GetExpandedItem(items, 8), nullptr);
    EXPECT_EQ(m_location->GetExpandedItem(items, -1), items.front());
}

// A file item that deletes its file, or refuses to.
class DeletableFile : public LocationItem {
public:
    // The whole path is passed to FileName, which sets the item's location on disk.
    DeletableFile(const std::string& path, bool deletable) : m_deletable(deletable)
    {
        FileName(path);
        FileType(DATA_LOG);
    }
    // A refusing item returns false without touching the disk. Otherwise the result is whether the
    // file was actually removed.
    bool DeleteFiles() override { return m_deletable && std::filesystem::remove(FilePath()); }

private:
    bool m_deletable;
};

TEST_F(FolderScanTest, InsertionFindsOrMakesTheNodeOfTheItemsFolder)
{
    ItemList items;
    m_location->Enumerate(items, m_tree.Root(), DATA_LOG | CSV_LOG, 0);
    // The level is the depth of the file's folder, so deep/one/other/x.dat has level 3.
    const auto insert = [&](const std::string& relative, int level) {
        auto item = std::make_shared<DeletableFile>(m_tree.File(relative), true);
        item->Level(level);
        item->Loc(m_location);
        return m_location->InsertItem(items, item);
    };
    // bb.dat sorts between c.DAT and b.dat at the top level.
    insert("bb.dat", 0);
    insert("20100507/log00004.dat", 1);
    // The missing folder other is made under deep/one, after two at the same level.
    insert("deep/one/other/x.dat", 3);
    insert("a/z.dat", 1);   // its neighbour A.csv is no folder: a node for a is made
    insert("0/1/2.csv", 2);
    insert("1/y.dat", 1);   // sorts just before the node 0, which must not take it
    EXPECT_EQ(Describe(items, m_tree.Root()), (Lines{
                                                  "deep/",
                                                  "  deep/one/",
                                                  "    deep/one/two/",
                                                  "      deep/one/two/three.DAT",
                                                  "    deep/one/other/",
                                                  "      deep/one/other/x.dat",
                                                  "c.DAT",
                                                  "bb.dat",
                                                  "b.dat",
                                                  "A.csv",
                                                  "a/",
                                                  "  a/z.dat",
                                                  "20100507/",
                                                  "  20100507/log00004.dat",
                                                  "  20100507/log00002.dat",
                                                  "  20100507/log00001.dat",
                                                  "1/",
                                                  "  1/y.dat",
                                                  "0/",
                                                  "  0/1/",
                                                  "    0/1/2.csv",
                                              }));
    // Intermediate folders get real folder nodes that point back to the Location.
    EXPECT_EQ(m_location->GetItem(items, m_tree.Path("0/1"))->FileType(), DATA_FOLDER_NODE);
    EXPECT_EQ(m_location->GetItem(items, m_tree.Path("0/1"))->Loc().lock(), m_location);
}

TEST_F(FolderScanTest, LookupAndDeletionUseExactPaths)
{
    // The list starts empty, so InsertItem must make the node for 20100507 by itself.
    ItemList items;
    const auto kept = std::make_shared<DeletableFile>(m_tree.File("20100507/kept.dat"), false);
    const auto deleted = std::make_shared<DeletableFile>(m_tree.File("20100507/deleted.dat"), true);
    m_location->InsertItem(items, kept);
    m_location->InsertItem(items, deleted);
    m_location->InsertItem(items, std::make_shared<DeletableFile>(m_tree.Path("b.dat"), true));
    EXPECT_EQ(m_location->GetItem(items, m_tree.Path("20100507/kept.dat")), kept);
    // Lookup compares paths exactly, so a name that differs only in letter case finds nothing.
    EXPECT_EQ(m_location->GetItem(items, m_tree.Path("20100507/Kept.dat")), nullptr);

    // B.dat matches no listed item exactly, so nothing is deleted and b.dat stays on disk.
    EXPECT_FALSE(m_location->DeleteItem(items, std::make_shared<DeletableFile>(m_tree.Path("B.dat"), true)));
    EXPECT_TRUE(m_tree.Exists("b.dat"));
    // A deletable item removes its file and then leaves the list.
    EXPECT_TRUE(m_location->DeleteItem(items, deleted));
    EXPECT_FALSE(m_tree.Exists("20100507/deleted.dat"));
    EXPECT_EQ(m_location->GetItem(items, m_tree.Path("20100507/deleted.dat")), nullptr);
    // Files that could not be deleted stay listed.
    EXPECT_FALSE(m_location->DeleteItem(items, kept));
    EXPECT_EQ(m_location->GetItem(items, m_tree.Path("20100507/kept.dat")), kept);
}

} // namespace
