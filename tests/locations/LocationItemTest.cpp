/*
 * Checks the single item of the location tree: its defaults, how its full path is joined from
 * directory, name and extension and split back from a path, how the cached path follows each
 * setter, how its path relative to the owner location is found, what a copy takes over, when
 * observers of the modified flag are told, and that Archive writes the header fields in a fixed
 * order to a Boost XML archive and reads them back unchanged.
 */
#include "locations/Location.h"
#include "locations/LocationItem.h"
#include "locations/LocationItemNode.h"

#include "../support/TempTree.h"

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

using namespace vtx;
using vtx::test::TempTree;

namespace {

// Each part goes through its SafeSet setter, so the item's path is built from the three parts.
LocationItem MakeItem(const std::string& directory, const std::string& name, const std::string& extension)
{
    LocationItem item;
    item.FileDirectorySafeSet(directory);
    item.FileNameSafeSet(name);
    item.FileExtensionSafeSet(extension);
    return item;
}

} // namespace

TEST(LocationItemTest, NewItemIsASettingsFileWithoutOwner)
{
    LocationItem item;
    EXPECT_EQ(item.FileExtension(), "set");
    EXPECT_EQ(item.FileType(), SETTINGS_FILE);
    EXPECT_EQ(item.DeviceType(), ANY_DEVICE);
    EXPECT_EQ(item.Name(), "");
    EXPECT_EQ(item.Level(), 0);
    EXPECT_FALSE(item.IsDirty());
    // No owner location yet: the weak pointer is expired.
    EXPECT_TRUE(item.Loc().expired());
    item.FileDirectorySafeSet("/x");
    item.FileNameSafeSet("a");
    // The directory and name set later still take the default extension.
    EXPECT_EQ(item.FilePath(), "/x/a.set");
}

TEST(LocationItemTest, FullPathJoinsDirectoryNameAndExtension)
{
    // A trailing slash on the directory gives no double slash, an empty extension gives no dot, an
    // empty name and extension give the directory itself, and the root directory joins as
    // "/log_cfg.set".
    struct Case { const char* dir; const char* name; const char* ext; const char* path; };
    const Case cases[] = {
        {"/data", "run.1", "dat", "/data/run.1.dat"},
        {"/data/", "a", "csv", "/data/a.csv"},
        {"/data", "readme", "", "/data/readme"},
        {"/data/20100507", "", "", "/data/20100507"}, // enumerated folder node
        {"/", "log_cfg", "set", "/log_cfg.set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(MakeItem(c.dir, c.name, c.ext).FilePath(), c.path);
    }
    // A node also needs its extension cleared to give the bare folder; its own default file type
    // is FOLDER_NODE, while the data trees in the node tests set DATA_FOLDER_NODE.
    LocationItemNode node;
    node.FileDirectorySafeSet("/data/sub");
    node.FileExtensionSafeSet("");
    EXPECT_EQ(node.FilePath(), "/data/sub");
    EXPECT_EQ(node.FileType(), FOLDER_NODE);
}

TEST(LocationItemTest, FileNameFromPathSplitsAtLastDotAndKeepsWhatThePathLacks)
{
    LocationItem item;
    // A path splits at its last slash into the directory and at its last dot into name and
    // extension; the extension keeps its letter case.
    item.FileName("/d/log00001.DAT");
    EXPECT_EQ(item.FileDirectory(), "/d");
    EXPECT_EQ(item.FileName(), "log00001");
    EXPECT_EQ(item.FileExtension(), "DAT");
    EXPECT_EQ(item.FilePath(), "/d/log00001.DAT");

    // A bare name with no slash and no dot changes only the name; directory and extension stay as
    // before.
    item.FileName("readme");
    EXPECT_EQ(item.FileDirectory(), "/d");
    EXPECT_EQ(item.FileName(), "readme");
    EXPECT_EQ(item.FileExtension(), "DAT");
    EXPECT_EQ(item.FilePath(), "/d/readme.DAT");

    // Only the last dot splits, so "run.1.csv" keeps the name "run.1"; the directory is replaced.
    item.FileName("/e/run.1.csv");
    EXPECT_EQ(item.FileName(), "run.1");
    EXPECT_EQ(item.FilePath(), "/e/run.1.csv");
}

TEST(LocationItemTest, DirectoryOfAnExistingFileIsItsFolder)
{
    TempTree tree;
    const std::string& folder = tree.Root();

    LocationItem item;
    // An existing file given as a directory is taken as the folder that holds it.
    item.FileDirectory(tree.File("x.set"));
    EXPECT_EQ(item.FileDirectory(), folder);
    // A path that does not exist is kept as given, and so is an existing folder.
    item.FileDirectory(tree.Path("missing"));
    EXPECT_EQ(item.FileDirectory(), tree.Path("missing"));
    item.FileDirectory(folder);
    EXPECT_EQ(item.FileDirectory(), folder);
}

TEST(LocationItemTest, CachesFollowTheSetters)
{
    LocationItem item = MakeItem("/data/20100507", "log1", "dat");
    // A full path set directly is used as it is, until a part changes.
    item.FilePathSafeSet("/cached/path.dat");
    EXPECT_EQ(item.FilePath(), "/cached/path.dat");
    // Setting the name drops that path and rebuilds it from the parts.
    item.FileNameSafeSet("log2");
    EXPECT_EQ(item.FilePath(), "/data/20100507/log2.dat");

    // A changed extension must not leave the old full path behind.
    item.FileExtension("csv");
    EXPECT_EQ(item.FilePath(), "/data/20100507/log2.csv");
    // The SafeSet form of the extension setter rebuilds the path as well.
    item.FileExtensionSafeSet("evt");
    EXPECT_EQ(item.FilePath(), "/data/20100507/log2.evt");

    // DirectoryName is the last component of the directory.
    EXPECT_EQ(item.DirectoryName(), "20100507");
    item.FileDirectorySafeSet("/data/my.logs");
    // That last component is cut at its dot, so "my.logs" gives "my", while the full path keeps
    // the whole folder name.
    EXPECT_EQ(item.DirectoryName(), "my");
    EXPECT_EQ(item.FilePath(), "/data/my.logs/log2.evt");
}

TEST(LocationItemTest, RelativePathDropsTheLocationPathOnAComponentBoundary)
{
    struct Case { const char* location; const char* item; const char* relative; };
    // The location's path is removed only where it ends at a path component: "/data" is no prefix
    // of "/data2/b.csv", and "/Data" none of "/data/a/b.csv" since case counts, so both give the
    // full path. A trailing slash on the location, or the root location, still gives a path with
    // no leading slash.
    const Case cases[] = {
        {"/media/user/CARD", "/media/user/CARD/20100507/log00001.dat", "20100507/log00001.dat"},
        {"/media/user/CARD/", "/media/user/CARD/20100507/log00001.dat", "20100507/log00001.dat"},
        {"/", "/20100507/log00001.dat", "20100507/log00001.dat"},
        {"/data", "/data/a/b.csv", "a/b.csv"},
        {"/data", "/data2/b.csv", "/data2/b.csv"},
        {"/Data", "/data/a/b.csv", "/data/a/b.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.location) + " " + c.item);
        auto location = std::make_shared<Location>("L", c.location, SD_DRIVE);
        LocationItem item;
        item.FileName(c.item);
        item.Loc(location);
        EXPECT_EQ(item.RelativePath(), c.relative);
    }
}

TEST(LocationItemTest, RelativePathFollowsTheOwner)
{
    // Without an owner the relative path is the full path.
    LocationItem item;
    item.FileName("/data/a/b.csv");
    EXPECT_EQ(item.RelativePath(), "/data/a/b.csv");
    auto data = std::make_shared<Location>("Data", "/data", DATA_FOLDER);
    item.Loc(data);
    EXPECT_EQ(item.RelativePath(), "a/b.csv");
    auto sub = std::make_shared<Location>("A", "/data/a", DATA_FOLDER);
    // A new owner changes the base at once: from "/data/a" the same file is "b.csv".
    item.Loc(sub);
    EXPECT_EQ(item.RelativePath(), "b.csv");
    EXPECT_EQ(item.Loc().lock(), sub);
}

TEST(LocationItemTest, CopyTakesHeaderButNotChecksumOwnerOrDirtyFlag)
{
    auto location = std::make_shared<Location>("Data", "/data", DATA_FOLDER);
    LocationItem item = MakeItem("/data/a", "run", "dat");
    item.Level(1);
    item.FileType(DATA_LOG);
    item.FileSize(1234);
    item.FileChecksum(0xDEADBEEF);
    item.Name("Run");
    item.DeviceType(QRT_7729);
    item.Description("notes");
    item.Loc(location);
    item.SetDirty(true);
    // The cached path now differs from the parts, so the copy's path shows which of the two it
    // took.
    item.FilePathSafeSet("/elsewhere.dat");

    // The copy takes level, path parts, type, size, name, device type and description; checksum,
    // owner and modified flag start afresh, and its path is rebuilt from the parts, not the cached
    // one.
    const LocationItem copy(item);
    EXPECT_EQ(copy.Level(), 1);
    EXPECT_EQ(copy.FileName(), "run");
    EXPECT_EQ(copy.FileDirectory(), "/data/a");
    EXPECT_EQ(copy.FileExtension(), "dat");
    EXPECT_EQ(copy.FileType(), DATA_LOG);
    EXPECT_EQ(copy.FileSize(), 1234u);
    EXPECT_EQ(copy.Name(), "Run");
    EXPECT_EQ(copy.DeviceType(), QRT_7729);
    EXPECT_EQ(copy.Description(), "notes");
    EXPECT_EQ(copy.FileChecksum(), 0u);
    EXPECT_TRUE(copy.Loc().expired());
    EXPECT_FALSE(copy.IsDirty());
    EXPECT_EQ(copy.FilePath(), "/data/a/run.dat");
}

TEST(LocationItemTest, ObserversAreToldOfEachChangeOfTheModifiedFlag)
{
    LocationItem item;
    std::vector<bool> told;
    // The returned id is what RemoveDirtyObserver takes later.
    const int id = item.AddDirtyObserver([&told](bool dirty) { told.push_back(dirty); });
    // Observers hear only changes: setting true twice gives one call, so told ends as true then
    // false.
    item.SetDirty(true);
    item.SetDirty(true);
    item.SetDirty(false);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    // A copy starts unmodified, without the original's observers.
    LocationItem copy(item);
    // Neither the copy's change nor a change after removing the observer reaches told.
    copy.SetDirty(true);
    item.RemoveDirtyObserver(id);
    item.SetDirty(true);
    EXPECT_EQ(told.size(), 2u);
}

TEST(LocationItemTest, ArchiveWritesHeaderFieldsInOrderAndReadsThemBack)
{
    // Name and path hold characters XML must escape (angle brackets, an ampersand, quotes, a
    // newline, a non-ASCII letter) and the size does not fit a signed 32-bit integer, so the round
    // trip tests escaping and width.
    LocationItem item = MakeItem("/data/über", "run<1>", "dat");
    item.Name("Tank & \"Pump\"");
    item.DeviceType(QRT_7727);
    item.FileSize(4000000000u);
    item.FileChecksum(0xCBF43926u);
    item.FileType(DATA_LOG);
    item.Description("line1\nline2");

    std::ostringstream out;
    {
        // The archive writes its closing tags when it is destroyed, so the text is taken only
        // after this scope.
        boost::archive::xml_oarchive archive(out);
        item.Archive(archive);
    }
    const std::string xml = out.str();
    // Each element must appear after the one before it, which checks the order of writing.
    std::size_t last = 0;
    for (const char* element : {"<Name>", "<DeviceType>", "<FileName>", "<FileExtension>", "<FileDirectory>",
                                "<FileSize>", "<FileChecksum>", "<FileType>", "<Notes>"}) {
        const std::size_t at = xml.find(element);
        ASSERT_NE(at, std::string::npos) << element;
        EXPECT_GT(at, last) << element;
        last = at;
    }
    // The device type is written as a plain number.
    EXPECT_NE(xml.find("<DeviceType>251</DeviceType>"), std::string::npos);

    LocationItem read;
    // Reading the path first fills its cache; the final check shows that reading the archive
    // replaces the cached path.
    read.FilePath();
    std::istringstream in(xml);
    {
        boost::archive::xml_iarchive archive(in);
        read.Archive(archive);
    }
    EXPECT_EQ(read.Name(), item.Name());
    EXPECT_EQ(read.DeviceType(), QRT_7727);
    EXPECT_EQ(read.FileSize(), 4000000000u);
    EXPECT_EQ(read.FileChecksum(), 0xCBF43926u);
    EXPECT_EQ(read.FileType(), DATA_LOG);
    EXPECT_EQ(read.Description(), "line1\nline2");
    EXPECT_EQ(read.FilePath(), "/data/über/run<1>.dat");
}
