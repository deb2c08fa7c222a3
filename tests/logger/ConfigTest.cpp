/*
 * Exercises Config, the settings record: building its word image from bytes, saving it through
 * temporary files, moving and copying it, deleting its file, and loading and finding settings
 * files on disk. Local helpers write and read raw files, compute the CRC-32 the record itself
 * uses, and build a dirty item aimed at a folder and name. Most tests then check both the files
 * left in a temporary tree and the item's checksum, size and dirty flag. FailedSaveTest gathers
 * the saves that must fail, and each of them must leave both the item and the disk as they were.
 */
#include "logger/Config.h"

#include "locations/Location.h"
#include "logger/USB2440QRTConfig.h"

#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using vtx::Config;
using Bytes = std::vector<std::uint8_t>;

namespace {

void WriteFile(const std::string& path, const Bytes& bytes)
{
    // Missing parent folders are created, so tests can write nested paths such as one/b.set in one
    // call.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads to end of file; a missing file gives no bytes, which differ from any expected content.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t Crc(const Bytes& bytes)
{
    // Uses the record's own CRC routine, so expectations match whatever checksum the record
    // stores.
    return Config::Crc32(bytes.data(), bytes.size());
}

// An item in a folder, dirty, holding the given bytes as its image.
std::shared_ptr<Config> DirtyItem(const std::string& folder, const std::string& name, const Bytes& bytes)
{
    auto item = std::make_shared<Config>();
    item->FileDirectorySafeSet(folder);
    item->FileNameSafeSet(name);
    item->Image(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // Marked dirty so a save has something to do; tests expect the flag cleared on success and
    // still set on failure.
    item->SetDirty(true);
    return item;
}

std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator order is unspecified, so names are sorted before any comparison.
    std::sort(names.begin(), names.end());
    return names;
}

// Images whose bytes a settings record reads as a bare lead word: valid
// settings files whatever the record makes of them.
const Bytes LeadWord{0x01, 0x00};

} // namespace

TEST(ConfigTest, DeployFileNameIsTheSameForEveryDevice)
{
    // Every device type, ANY_DEVICE included, maps to the same file name.
    for (vtx::eDeviceType type : {vtx::USB2440QRT, vtx::QRT_7729, vtx::ANY_DEVICE})
        EXPECT_EQ(Config::DeployFileName(type), "log_cfg.set");
}

TEST(ConfigTest, ImageFromBytesPadsAnOddByteAndChecksumsOnlyTheBytesGiven)
{
    const std::string text = "123456789";
    Config item;
    item.Image(reinterpret_cast<const std::uint8_t*>(text.data()), 9);
    // Nine bytes make five 16-bit words, the last one padded with a zero high byte.
    ASSERT_EQ(item.Size(), 5u);
    // The CRC covers only the nine bytes given, not the padding byte.
    EXPECT_EQ(item.Image()->crc, 0xCBF43926u);  // the standard CRC-32 check value
    EXPECT_EQ(item.Words()[0], 0x3231);         // low byte first
    // The ninth byte, 0x39, fills word 4 on its own with a zero high byte.
    EXPECT_EQ(item.Words()[4], 0x0039);

    // A null pointer with zero length clears the image: size 0 and no word buffer.
    item.Image(nullptr, 0);
    EXPECT_EQ(item.Size(), 0u);
    EXPECT_FALSE(item.Words());
}

TEST(ConfigTest, SaveWritesTheWordsLowByteFirstAndCleansTheItem)
{
    vtx::test::TempTree folder;
    const Bytes bytes{0x01, 0x00, 0x34, 0x12, 0xFF, 0xEE};
    auto item = DirtyItem(folder.Root(), "run", bytes);

    ASSERT_TRUE(item->Save());
    // The file is the item name plus .set, and its bytes match the input exactly.
    EXPECT_EQ(ReadFile(folder.Path("run.set")), bytes);
    // After a save, both the file checksum and the image's crc equal the CRC of the bytes written.
    EXPECT_EQ(item->FileChecksum(), Crc(bytes));
    EXPECT_EQ(item->Image()->crc, Crc(bytes));
    EXPECT_EQ(item->FileSize(), 6u);
    EXPECT_FALSE(item->IsDirty());
    // Only run.set remains, so the temporary file used while saving is gone.
    EXPECT_EQ(Listing(folder.Root()), std::vector<std::string>{"run.set"});
}

TEST(ConfigTest, ASaveRemovesTheTemporaryFilesOfKilledSaves)
{
    vtx::test::TempTree folder;
    // A process that has ended: its save can never finish.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    // Temporary names are built from a dot, the target leaf, the process id, a hyphen, a counter
    // and .tmp. The second name belongs to another target, so the sweep is not limited to the
    // item's own file.
    const std::string stale = ".run.set." + std::to_string(ended) + "-0.tmp";
    const std::string otherStale = ".other.set." + std::to_string(ended) + "-12.tmp";
    // Saves of running processes, and names a save does not make, stay.
    const std::vector<std::string> kept{".notes.tmp", ".run.set.1-0.tmp",
        ".run.set." + std::to_string(::getpid()) + "-7.tmp", "run.set." + std::to_string(ended) + "-0.tmp"};
    // Kept are a name outside the pattern, one of process 1 (which is running), one of this test
    // process, and one without the leading dot.
    for (const std::string& leaf : kept)
        WriteFile(folder.Path(leaf), LeadWord);
    WriteFile(folder.Path(stale), LeadWord);
    WriteFile(folder.Path(otherStale), LeadWord);

    // A single save of "run" sweeps the whole folder.
    ASSERT_TRUE(DirtyItem(folder.Root(), "run", LeadWord)->Save());
    std::vector<std::string> expected = kept;
    expected.push_back("run.set");
    std::sort(expected.begin(), expected.end());
    // Both stale files are gone, every kept file remains, and run.set has been added.
    EXPECT_EQ(Listing(folder.Root()), expected);
}

TEST(ConfigTest, AnOddSizedFileLoadsPaddedAndSavesAsWholeWords)
{
    vtx::test::TempTree folder;
    const Bytes five{0x01, 0x00, 0x02, 0x03, 0x04};
    WriteFile(folder.Path("odd.set"), five);

    Config item;
    item.SetDirty(true);
    // Load clears the dirty flag set just above. Five bytes become three words, and the last one,
    // 0x0004, is padded with a zero.
    item.Load(folder.Path("odd.set"));
    ASSERT_EQ(item.Size(), 3u);
    EXPECT_EQ(item.Words()[2], 0x0004);
    // Checksum and size describe the file as read (five bytes), not the padded image.
    EXPECT_EQ(item.FileChecksum(), Crc(five));
    EXPECT_EQ(item.FileSize(), 5u);
    EXPECT_FALSE(item.IsDirty());

    // Saving writes whole words, so the file grows to six bytes with a trailing zero, and checksum
    // and size follow the new file.
    ASSERT_TRUE(item.Save());
    const Bytes six{0x01, 0x00, 0x02, 0x03, 0x04, 0x00};
    EXPECT_EQ(ReadFile(folder.Path("odd.set")), six);
    EXPECT_EQ(item.FileChecksum(), Crc(six));
    EXPECT_EQ(item.FileSize(), 6u);
}

TEST(ConfigTest, ALongNameStillSaves)
{
    vtx::test::TempTree folder;
    // 250 characters plus .set make a 254-byte leaf. A temporary name adding a dot, process id and
    // counter would pass the usual 255-byte limit, yet the save must succeed and leave only the
    // target.
    const std::string name(250, 'n');
    auto item = DirtyItem(folder.Root(), name, LeadWord);
    ASSERT_TRUE(item->Save());
    EXPECT_EQ(Listing(folder.Root()), std::vector<std::string>{name + ".set"});
}

TEST(ConfigTest, AnImageWithoutWordsIsNotWritten)
{
    vtx::test::TempTree folder;
    WriteFile(folder.Path("keep.set"), LeadWord);
    // An empty image has no words, so Save returns false.
    auto item = DirtyItem(folder.Root(), "keep", {});

    EXPECT_FALSE(item->Save());
    // The existing file keeps its content and the item stays dirty.
    EXPECT_EQ(ReadFile(folder.Path("keep.set")), LeadWord);
    EXPECT_TRUE(item->IsDirty());
}

TEST(ConfigTest, SaveToAPathMovesTheItemAndCreatesTheFolder)
{
    vtx::test::TempTree folder;
    auto item = DirtyItem(folder.Path("c"), "old", LeadWord);

    // Saving to a full path creates d/s, writes the file there and repoints the item: its folder
    // changes, and its name becomes the leaf without .set.
    ASSERT_TRUE(item->Save(folder.Path("d/s/new.set")));
    EXPECT_EQ(ReadFile(folder.Path("d/s/new.set")), LeadWord);
    EXPECT_EQ(item->FileDirectory(), folder.Path("d/s"));
    EXPECT_EQ(item->FileName(), "new");
    // Folder c is never created, since the item never saved there.
    EXPECT_FALSE(fs::exists(folder.Path("c")));

    // An existing folder keeps the item's name; a dotted name stays whole.
    auto dotted = DirtyItem(folder.Path("c"), "run.1", LeadWord);
    // A target that is an existing folder keeps the item's name and adds .set. "run.1" keeps its
    // dot because only .set counts as the extension.
    ASSERT_TRUE(dotted->Save(folder.Path("d")));
    EXPECT_EQ(dotted->FilePath(), folder.Path("d/run.1.set"));
    EXPECT_TRUE(fs::exists(folder.Path("d/run.1.set")));

    Config reread;
    // Loading takes the name back from the file, dropping only .set, and two bytes give one word.
    reread.Load(folder.Path("d/run.1.set"));
    EXPECT_EQ(reread.FileName(), "run.1");
    EXPECT_EQ(reread.Size(), 1u);
}

TEST(ConfigTest, ARelativePathTakesTheLocationsFolder)
{
    vtx::test::TempTree folder;
    // The location's folder is the temporary root, and relative save paths resolve against it.
    auto location = std::make_shared<vtx::Location>("Settings", folder.Root(), 2);
    auto item = DirtyItem("", "x", LeadWord);
    item->Loc(location);

    // The sub part is dropped: the file lands directly in the location's folder as rel.set.
    ASSERT_TRUE(item->Save("sub/rel.set"));
    EXPECT_EQ(item->FilePath(), folder.Path("rel.set"));
    EXPECT_TRUE(fs::exists(folder.Path("rel.set")));
}

TEST(ConfigTest, SaveAsWritesACopyAndLeavesTheItemAlone)
{
    vtx::test::TempTree folder;
    const Bytes bytes{0x01, 0x00, 0x05, 0x00};
    auto item = DirtyItem(folder.Root(), "orig", bytes);
    // A marker checksum, used to show that SaveAs leaves it alone.
    item->FileChecksum(42);

    ASSERT_TRUE(item->SaveAs(folder.Path("copies/copy.set")));
    EXPECT_EQ(ReadFile(folder.Path("copies/copy.set")), bytes);
    // The relative target lands in the item's folder, here the root.
    ASSERT_TRUE(item->SaveAs("rel.set"));
    EXPECT_EQ(ReadFile(folder.Path("rel.set")), bytes);

    // The item's own file is never written, and its path, checksum and dirty flag stay unchanged.
    EXPECT_FALSE(fs::exists(folder.Path("orig.set")));
    EXPECT_EQ(item->FilePath(), folder.Path("orig.set"));
    EXPECT_EQ(item->FileChecksum(), 42u);
    EXPECT_TRUE(item->IsDirty());
}

TEST(ConfigTest, DeleteFilesRemovesOnlyTheItemsFile)
{
    vtx::test::TempTree folder;
    WriteFile(folder.Path("gone.set"), LeadWord);
    auto item = DirtyItem(folder.Root(), "gone", LeadWord);
    EXPECT_TRUE(item->DeleteFiles());
    EXPECT_FALSE(fs::exists(folder.Path("gone.set")));
    // Deleting when the file is already absent still counts as success.
    EXPECT_TRUE(item->DeleteFiles());  // nothing left to delete

    fs::create_directory(folder.Path("dir.set"));
    // A folder at the item's path is not removed, and the call reports failure.
    EXPECT_FALSE(DirtyItem(folder.Root(), "dir", LeadWord)->DeleteFiles());
    EXPECT_TRUE(fs::exists(folder.Path("dir.set")));
}

TEST(ConfigTest, CopyKeepsIdentityAndWordsInItsOwnImage)
{
    Config source;
    source.GUID("{guid}");
    source.TimeStamp(vtx::eTimeStampType::SortableDateAndTime);
    source.Image(LeadWord.data(), 2);
    source.FileChecksum(7);
    source.SetDirty(true);

    Config copy(source);
    EXPECT_EQ(copy.GUID(), "{guid}");
    EXPECT_EQ(copy.TimeStamp(), vtx::eTimeStampType::SortableDateAndTime);
    ASSERT_EQ(copy.Size(), 1u);
    EXPECT_EQ(copy.Words()[0], 0x0001);
    // The copy has its own image and word buffer, so changing one record's words cannot reach the
    // other.
    EXPECT_NE(copy.Image(), source.Image());
    EXPECT_NE(copy.Words(), source.Words());
    // File state is not copied: the checksum starts at 0 and the copy is clean.
    EXPECT_EQ(copy.FileChecksum(), 0u);
    EXPECT_FALSE(copy.IsDirty());

    // Copying a record that has no image gives a copy without one.
    EXPECT_FALSE(Config(Config()).Image());
}

// Saves that fail report false and leave the item dirty, its checksum as it
// was and the file on disk untouched.
class FailedSaveTest : public ::testing::Test {
protected:
    // An empty file argument skips the disk check, for cases where no earlier file exists.
    void ExpectFailedSave(Config& item, bool saved, const std::string& file, const Bytes& before)
    {
        EXPECT_FALSE(saved);
        EXPECT_TRUE(item.IsDirty());
        // 42 is the marker each test sets before its save.
        EXPECT_EQ(item.FileChecksum(), 42u);
        if (!file.empty()) {
            EXPECT_EQ(ReadFile(file), before);
        }
    }

    vtx::test::TempTree m_folder;
    const Bytes m_bytes{0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00};
};

TEST_F(FailedSaveTest, FolderThatCannotBeCreated)
{
    // "plain" is a regular file, so plain/sub can never be created.
    WriteFile(m_folder.Path("plain"), LeadWord);
    auto item = DirtyItem(m_folder.Root(), "x", m_bytes);
    item->FileChecksum(42);
    ExpectFailedSave(*item, item->Save(m_folder.Path("plain/sub/x.set")), "", {});
    EXPECT_FALSE(item->SaveAs(m_folder.Path("plain/sub/y.set")));
    // SaveAsError holds the system's text for the failure, here a path part that is a file.
    EXPECT_EQ(item->SaveAsError(), "Not a directory");
}

TEST_F(FailedSaveTest, WriteErrorKeepsTheOldFileAndLeavesNoTemporary)
{
    WriteFile(m_folder.Path("run.set"), LeadWord);
    auto item = DirtyItem(m_folder.Root(), "run", m_bytes);
    item->FileChecksum(42);

    // A file size limit makes the write itself fail part way.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit oldLimit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
    rlimit small = oldLimit;
    // Three bytes let the eight-byte image start but never finish.
    small.rlim_cur = 3;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = item->Save();
    const bool savedAs = item->SaveAs(m_folder.Path("other.set"));
    // Restored before any expectation, so the test's own output is not cut short by the limit.
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, oldHandler);

    ExpectFailedSave(*item, saved, m_folder.Path("run.set"), LeadWord);
    EXPECT_FALSE(savedAs);
    // Neither failed save leaves a temporary file or an other.set.
    EXPECT_EQ(Listing(m_folder.Root()), std::vector<std::string>{"run.set"});
}

TEST_F(FailedSaveTest, TargetThatIsNotARegularFile)
{
    // A folder sits where the settings file would go.
    fs::create_directory(m_folder.Path("taken.set"));
    auto folderItem = DirtyItem(m_folder.Root(), "taken", m_bytes);
    folderItem->FileChecksum(42);
    ExpectFailedSave(*folderItem, folderItem->Save(), "", {});
    EXPECT_TRUE(fs::is_directory(m_folder.Path("taken.set")));

    // /dev/full refuses writes, and clearing the extension makes the path exactly /dev/full.
    auto device = DirtyItem("/dev", "full", m_bytes);
    device->FileExtension("");
    device->FileChecksum(42);
    ExpectFailedSave(*device, device->Save(), "", {});
    // The device is still a character file, not replaced by a regular one.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_EQ(Listing(m_folder.Root()), std::vector<std::string>{"taken.set"});
}

TEST_F(FailedSaveTest, FolderThatIsNotWritable)
{
    // Root ignores permission bits, so the save would not fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    fs::create_directory(m_folder.Path("locked"));
    WriteFile(m_folder.Path("locked/run.set"), LeadWord);
    // Read and enter only: no new entry, and so no temporary file, can be made inside.
    fs::permissions(m_folder.Path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    auto item = DirtyItem(m_folder.Path("locked"), "run", m_bytes);
    item->FileChecksum(42);
    ExpectFailedSave(*item, item->Save(), m_folder.Path("locked/run.set"), LeadWord);
    // Full rights come back so the temporary tree can be removed.
    fs::permissions(m_folder.Path("locked"), fs::perms::owner_all);
}

TEST(ConfigTest, LoadRefusesWhatIsNoSettingsFile)
{
    vtx::test::TempTree folder;
    // Larger than any settings image: refused without being read.
    {
        std::ofstream big(folder.Path("big.set"), std::ios::binary);
    }
    // One byte over MaxFileSize, made without writing the content.
    fs::resize_file(folder.Path("big.set"), Config::MaxFileSize + 1);
    Config item;
    item.SetDirty(true);
    item.Load(folder.Path("big.set"));
    EXPECT_FALSE(item.Image());
    // Open refuses the oversized file as well and returns null.
    EXPECT_FALSE(Config::Open(folder.Path("big.set")));

    // An empty file reads as nothing: the settings stay as they were.
    WriteFile(folder.Path("empty.set"), {});
    // Open still gives a record for an empty file, but one without an image.
    auto empty = Config::Open(folder.Path("empty.set"));
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->Image());
    EXPECT_FALSE(empty->IsDirty());
    // With no image loaded, AIChanCount reports 8.
    EXPECT_EQ(empty->AIChanCount(), 8);
}

TEST(ConfigTest, OpenTakesTheFirstSettingsFileInNameOrder)
{
    vtx::test::TempTree folder;
    WriteFile(folder.Path("one/b.set"), LeadWord);
    WriteFile(folder.Path("one/a.txt"), LeadWord);
    fs::create_directory(folder.Path("one/a.set.d"));
    WriteFile(folder.Path("one/c.set"), LeadWord);
    fs::create_directory(folder.Path("one/0.set"));  // a folder is never the settings file

    // Open on a folder takes the first entry, in name order, that is a regular file ending exactly
    // in .set. 0.set is a folder and a.set.d ends otherwise, so b.set wins over c.set.
    auto record = Config::Open(folder.Path("one"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->FilePath(), folder.Path("one/b.set"));
    EXPECT_EQ(record->FileSize(), 2u);
    EXPECT_EQ(record->FileChecksum(), Crc(LeadWord));
    EXPECT_FALSE(record->IsDirty());

    WriteFile(folder.Path("case/b.set"), LeadWord);
    WriteFile(folder.Path("case/B.set"), LeadWord);
    WriteFile(folder.Path("case/A.set"), LeadWord);
    ASSERT_TRUE(Config::Open(folder.Path("case")));
    // Uppercase sorts first: "A", then "B", then "b".
    EXPECT_EQ(Config::Open(folder.Path("case"))->FileName(), "A");
    fs::remove(folder.Path("case/A.set"));
    EXPECT_EQ(Config::Open(folder.Path("case"))->FileName(), "B");

    WriteFile(folder.Path("upper/LOG.SET"), LeadWord);
    WriteFile(folder.Path("none/a.txt"), LeadWord);
    // LOG.SET does not match the lowercase .set. A folder without .set files and a missing folder
    // both give null.
    EXPECT_FALSE(Config::Open(folder.Path("upper")));
    EXPECT_FALSE(Config::Open(folder.Path("none")));
    EXPECT_FALSE(Config::Open(folder.Path("missing")));
}

TEST(ConfigTest, EnumerateTakesFilesAndTheFirstFileOfEachSubFolder)
{
    vtx::test::TempTree folder;
    WriteFile(folder.Path("x.set"), LeadWord);
    WriteFile(folder.Path("sub/z.set"), LeadWord);
    WriteFile(folder.Path("sub/y.set"), LeadWord);
    WriteFile(folder.Path("sub/deeper/w.set"), LeadWord);
    WriteFile(folder.Path("notes.txt"), LeadWord);
    fs::create_directory(folder.Path("empty"));

    // Only files directly in the folder count, plus the first .set of each sub folder; deeper
    // folders are not entered, and empty folders and other files give nothing.
    const auto records = Config::Enumerate(folder.Root());
    ASSERT_EQ(records.size(), 2u);
    // Results come in name order, so "sub" comes before "x.set".
    EXPECT_EQ(records[0]->FilePath(), folder.Path("sub/y.set"));
    EXPECT_EQ(records[1]->FilePath(), folder.Path("x.set"));

    // A file path gives that file alone; a missing path gives an empty list.
    EXPECT_EQ(Config::Enumerate(folder.Path("x.set")).size(), 1u);
    EXPECT_TRUE(Config::Enumerate(folder.Path("missing")).empty());
}

TEST(ConfigTest, EnumerateSkipsBrokenLinksAndDoesNotFollowLinkedFolders)
{
    vtx::test::TempTree folder;
    WriteFile(folder.Path("elsewhere/outside.set"), LeadWord);
    WriteFile(folder.Path("settings/z.set"), LeadWord);
    // A dangling link and a link to itself cannot be opened. They sort first, which shows the scan
    // goes on past them.
    fs::create_symlink(folder.Path("nothing.set"), folder.Path("settings/a-dangling.set"));
    fs::create_symlink(folder.Path("settings/b-loop.set"), folder.Path("settings/b-loop.set"));
    fs::create_directory_symlink(folder.Path("elsewhere"), folder.Path("settings/c-linked"));
    fs::create_symlink(folder.Path("elsewhere/outside.set"), folder.Path("settings/d-linked.set"));

    // Every entry after the broken links is still found; the linked folder
    // gives nothing, a linked file stands for itself.
    const auto records = Config::Enumerate(folder.Path("settings"));
    ASSERT_EQ(records.size(), 2u);
    // The record keeps the link's own path, not its target, and the linked folder c-linked gives
    // no record.
    EXPECT_EQ(records[0]->FilePath(), folder.Path("settings/d-linked.set"));
    EXPECT_EQ(records[1]->FilePath(), folder.Path("settings/z.set"));
}
