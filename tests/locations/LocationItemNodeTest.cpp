/*
 * Checks the folder node of the location tree on small trees built in memory: how many rows a node
 * shows expanded or collapsed and which item a row number finds, where InsertItem and AddChildren
 * place new items, how an owner location set on the top reaches every descendant, and how
 * DeleteItem and DeleteFiles remove listed files and empty folders. Only the delete tests touch
 * the disk, in a temporary tree, through FileItem, whose DeleteFiles removes its own file.
 * MakeNode and MakeFile build the pieces, and Paths turns a child list into its paths so that
 * order can be compared as strings.
 */
#include "locations/Location.h"
#include "locations/LocationItemNode.h"

#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vtx;
using vtx::test::TempTree;
namespace fs = std::filesystem;

namespace {

// A file item that deletes its file, or refuses to, as the derived items do.
class FileItem : public LocationItem {
public:
    // FileName given a whole path sets the directory, name and extension at once; deletable false
    // gives an item whose file stays, for the test of a node that cannot finish deleting.
    explicit FileItem(const std::string& path, bool deletable = true)
        : m_deletable(deletable)
    {
        FileName(path);
        FileType(DATA_LOG);
    }
    bool DeleteFiles() override
    {
        std::error_code error;
        // True only when deleting is allowed and a file was there and removed; m_deletable is
        // tested first, so a refusing item never touches its file. fs::remove returns false when
        // nothing existed, so deleting the same item twice reports failure the second time.
        return m_deletable && fs::remove(FilePath(), error) && !error;
    }

private:
    bool m_deletable;
};

// A folder node whose path is the folder itself: a new item carries the extension "set", so it is
// cleared here, and with no name FilePath gives just the directory.
std::shared_ptr<LocationItemNode> MakeNode(const std::string& folder)
{
    auto node = std::make_shared<LocationItemNode>();
    node->FileDirectorySafeSet(folder);
    node->FileExtensionSafeSet("");
    node->FileType(DATA_FOLDER_NODE);
    return node;
}

LocationItemPtr MakeFile(const std::string& path)
{
    return std::make_shared<FileItem>(path);
}

// The children's paths in list order, so a test can compare the order a node keeps with plain
// strings.
std::vector<std::string> Paths(const ItemList& items)
{
    std::vector<std::string> paths;
    for (const LocationItemPtr& item : items)
        paths.push_back(item->FilePath());
    return paths;
}

} // namespace

// A node's row count is itself plus its children's rows when expanded; a collapsed folder is one
// row, an expanded one adds its own children's rows.
TEST(LocationItemNodeTest, VisibleRowsAndRowLookup)
{
    auto top = MakeNode("/d");
    auto a = MakeFile("/d/c.dat");
    auto n = MakeNode("/d/b");
    auto x = MakeFile("/d/b/y.dat");
    auto y = MakeFile("/d/b/x.dat");
    auto c = MakeFile("/d/a.dat");
    n->AddChildren({x, y});
    top->AddChildren({a, n, c});

    // n is collapsed and shows only itself: 1. Expanded it is 1 + x + y = 3.
    EXPECT_EQ(n->ItemCount(), 1);
    // With n collapsed the rows below top are a, n, c, so row 2 is c.
    EXPECT_EQ(top->GetItem(2), c);
    n->IsExpanded(true);
    EXPECT_EQ(n->ItemCount(), 3);
    EXPECT_EQ(top->ItemCount(), 1);
    top->IsExpanded(true);
    // top expanded: itself 1, a 1, n 3, c 1, giving 6.
    EXPECT_EQ(top->ItemCount(), 6);

    // GetItem numbers rows from the first child, not from the node itself: row 0 is a, and n's
    // children follow n because n is expanded.
    const LocationItemPtr expected[] = {a, n, x, y, c};
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(top->GetItem(row), expected[row]) << row;
    // Row 5 lies past the last visible row and gives null; a row of -1 gives the first child, and
    // an empty node gives null even for row 0.
    EXPECT_EQ(top->GetItem(5), nullptr);
    EXPECT_EQ(top->GetItem(-1), a);
    EXPECT_EQ(MakeNode("/e")->GetItem(0), nullptr);

    auto big = MakeNode("/big");
    for (int i = 0; i < 10; ++i)
        big->AddChild(MakeFile("/big/f" + std::to_string(i) + ".dat"));
    // Ten children change nothing while collapsed; expanded the count is 1 + 10.
    EXPECT_EQ(big->ItemCount(), 1);
    big->IsExpanded(true);
    EXPECT_EQ(big->ItemCount(), 11);
    // RowCount counts the rows of a list with no node above it: a 1 + n 3 + c 1 = 5.
    EXPECT_EQ(LocationItemNode::RowCount(top->Children()), 5);
}

// InsertItem returns the item it placed; files go in descending path order, d, c, b here, whatever
// order they arrive in.
TEST(LocationItemNodeTest, InsertItemKeepsDescendingOrderAndDescendsIntoHoldingFolders)
{
    auto node = MakeNode("/d");
    auto first = MakeFile("/d/d.dat");
    EXPECT_EQ(node->InsertItem(first), first);
    node->InsertItem(MakeFile("/d/b.dat"));
    node->InsertItem(MakeFile("/d/c.dat"));
    EXPECT_EQ(Paths(node->Children()), (std::vector<std::string>{"/d/d.dat", "/d/c.dat", "/d/b.dat"}));

    auto sub = MakeNode("/d/2010");
    // sub is put at the front by hand, so the order rule is not what places it; the insert below
    // must find it by its folder.
    node->Children().insert(node->Children().begin(), sub);
    auto inside = MakeFile("/d/2010/log1.dat");
    // A file whose directory is sub's folder goes into sub, not beside it.
    EXPECT_EQ(node->InsertItem(inside), inside);
    EXPECT_EQ(sub->Children(), ItemList{inside});

    // Neither a longer folder name nor another letter case is the same folder.
    node->InsertItem(MakeFile("/d/20100507/log2.dat"));
    node->InsertItem(MakeFile("/D/2010/log3.dat"));
    // Both went into node instead: three files, sub and these two make 6.
    EXPECT_EQ(sub->ChildCount(), 1);
    EXPECT_EQ(node->ChildCount(), 6);
}

// AddChildren on an empty list does nothing; on a node with children it inserts the new run where
// the order already there puts it.
TEST(LocationItemNodeTest, AddChildrenInsertsARunAndRemoveChildDropsEveryEntry)
{
    auto node = MakeNode("/d");
    node->AddChildren({});
    EXPECT_EQ(node->ChildCount(), 0);
    auto z = MakeFile("/d/z.dat");
    auto b = MakeFile("/d/b.dat");
    node->AddChildren({z, b}); // taken as given on an empty node
    EXPECT_EQ(Paths(node->Children()), (std::vector<std::string>{"/d/z.dat", "/d/b.dat"}));

    auto ascending = MakeNode("/d");
    // b then z are ascending, so this node keeps ascending order, unlike the node above.
    ascending->AddChildren({b, z});
    // m and n land together between b and z.
    ascending->AddChildren({MakeFile("/d/m.dat"), MakeFile("/d/n.dat")});
    auto settings = std::make_shared<LocationItem>();
    settings->FileName("/d/s.set");
    // The settings file is expected first although its path sorts between n and z: settings files
    // go ahead of the data files.
    ascending->AddChildren({settings});
    EXPECT_EQ(Paths(ascending->Children()),
              (std::vector<std::string>{"/d/s.set", "/d/b.dat", "/d/m.dat", "/d/n.dat", "/d/z.dat"}));

    // z is now listed twice; RemoveChild drops both entries, not just one.
    ascending->AddChild(z);
    ascending->RemoveChild(z);
    EXPECT_EQ(Paths(ascending->Children()), (std::vector<std::string>{"/d/s.set", "/d/b.dat", "/d/m.dat", "/d/n.dat"}));
}

// Loc is set on top only after the subtree is built, so the owner must be passed down through sub
// to the file.
TEST(LocationItemNodeTest, OwnerPassesToTheWholeSubtree)
{
    auto location = std::make_shared<Location>("Data", "/d", DATA_FOLDER);
    auto top = MakeNode("/d/a");
    auto sub = MakeNode("/d/a/b");
    auto file = MakeFile("/d/a/b/x.dat");
    sub->AddChild(file);
    top->AddChild(sub);
    top->Loc(location);
    // Loc gives a weak pointer; locking it compares with the location, which the test keeps alive.
    EXPECT_EQ(file->Loc().lock(), location);
    EXPECT_EQ(sub->Loc().lock(), location);
    // The relative path is measured from the location's "/d", not from top's "/d/a".
    EXPECT_EQ(file->RelativePath(), "a/b/x.dat");
}

TEST(LocationItemNodeTest, DeleteItemFindsExactPathsOnly)
{
    TempTree temp;
    auto top = MakeNode(temp.Root());
    auto sub = MakeNode(temp.Path("20100507"));
    // The listed file exists on disk, so its deletion can be seen through fs::exists.
    auto file = MakeFile(temp.File("20100507/log1.dat"));
    sub->AddChild(file);
    top->AddChild(sub);

    // Same path but for letter case: no match, and the real file is left alone.
    auto otherCase = MakeFile(temp.Path("20100507/LOG1.dat"));
    EXPECT_FALSE(top->DeleteItem(otherCase));
    EXPECT_TRUE(fs::exists(file->FilePath()));

    // Found two levels down; the file is removed and its entry leaves sub.
    EXPECT_TRUE(top->DeleteItem(file));
    EXPECT_FALSE(fs::exists(file->FilePath()));
    EXPECT_EQ(sub->ChildCount(), 0);
    // Already unlisted, so nothing is found the second time.
    EXPECT_FALSE(top->DeleteItem(file));

    // Found by its place in the order, or where it was put out of it.
    auto first = MakeFile(temp.File("20100507/log0.dat"));
    auto misplaced = MakeFile(temp.File("20100507/log9.dat"));
    auto last = MakeFile(temp.File("20100507/log5.dat"));
    // log9 comes between log0 and log5, out of any sorted order, so DeleteItem cannot rely on the
    // order alone to find it.
    for (const auto& child : {first, misplaced, last})
        sub->AddChild(child);
    EXPECT_TRUE(top->DeleteItem(misplaced));
    EXPECT_TRUE(top->DeleteItem(last));
    EXPECT_FALSE(fs::exists(misplaced->FilePath()));
    // Only log0 is still listed.
    EXPECT_EQ(Paths(sub->Children()), (std::vector<std::string>{first->FilePath()}));
}

TEST(LocationItemNodeTest, DeleteFilesRemovesListedItemsAndOnlyEmptyFolders)
{
    TempTree temp;
    // A dated folder holding a deeper folder with one listed file and a second listed file whose
    // deletability is chosen; withUnlisted adds a file on disk that no item lists.
    auto build = [&](bool withUnlisted, bool deletable) {
        auto node = MakeNode(temp.Path("20100507"));
        auto deeper = MakeNode(temp.Path("20100507/sub"));
        deeper->AddChild(MakeFile(temp.File("20100507/sub/log2.dat")));
        node->AddChild(deeper);
        node->AddChild(std::make_shared<FileItem>(temp.File("20100507/log1.dat"), deletable));
        if (withUnlisted)
            temp.File("20100507/notes.txt");
        return node;
    };

    auto clean = build(false, true);
    // Every file is listed and deletable, so the whole folder goes and the node keeps no children.
    EXPECT_TRUE(clean->DeleteFiles());
    EXPECT_FALSE(temp.Exists("20100507"));
    EXPECT_EQ(clean->ChildCount(), 0);

    // A file the program never listed stays, and so does its folder.
    auto unlisted = build(true, true);
    // DeleteFiles reports false when anything stays; the listed file and the emptied sub-folder
    // are still removed.
    EXPECT_FALSE(unlisted->DeleteFiles());
    EXPECT_TRUE(temp.Exists("20100507/notes.txt"));
    EXPECT_FALSE(temp.Exists("20100507/log1.dat"));
    EXPECT_FALSE(temp.Exists("20100507/sub"));
    // Clears what stayed so the next build starts from an empty folder.
    fs::remove_all(temp.Path("20100507"));

    // An item that cannot be deleted stays listed, and the node reports it.
    auto stuck = build(false, false);
    auto parent = MakeNode(temp.Root());
    parent->AddChild(stuck);
    // DeleteItem on a child node runs its deletion; when that fails the node stays in its parent.
    EXPECT_FALSE(parent->DeleteItem(stuck));
    EXPECT_EQ(parent->ChildCount(), 1);
    // Only the refusing file stays listed; the deeper folder was deleted and dropped.
    EXPECT_EQ(Paths(stuck->Children()), (std::vector<std::string>{temp.Path("20100507/log1.dat")}));
    EXPECT_TRUE(temp.Exists("20100507/log1.dat"));

    // A folder that is already gone leaves nothing to do.
    EXPECT_TRUE(MakeNode(temp.Path("gone"))->DeleteFiles());
}
