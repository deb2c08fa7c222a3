#include "datalog/USB2440QRTDataLog.h"
#include "locations/ItemFactory.h"
#include "locations/Repository.h"
#include "logger/USB2440QRTConfig.h"
#include "mkdat/DatFileWriter.h"
#include "platform/FileStamp.h"
#include "platform/FileSystemTypes.h"

#include "../support/ScriptedPrompter.h"
#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

using namespace vtx;
using vtx::test::ScopedPrompter;
using vtx::test::TempTree;
namespace fs = std::filesystem;

// Every way a listed file can stop being the file listed, against every
// place the model decides it: a re-read, Delete, the item a conversion or a
// copy takes, and a settings record's Save.
namespace {

// A file system type statfs would report, for every path.
class ReportedType final : public FileSystemTypes {
public:
    explicit ReportedType(std::uint64_t type) : m_type(type) {}
    std::optional<std::uint64_t> TypeOf(const std::string&) const override { return m_type; }

private:
    std::uint64_t m_type;
};

constexpr std::uint64_t Ext4Magic = 0xEF53;

class InstalledType {
public:
    explicit InstalledType(std::uint64_t type)
        : m_previous(FileSystemTypes::Install(std::make_shared<ReportedType>(type)))
    {
    }
    ~InstalledType() { FileSystemTypes::Install(m_previous); }
    InstalledType(const InstalledType&) = delete;
    InstalledType& operator=(const InstalledType&) = delete;

private:
    std::shared_ptr<FileSystemTypes> m_previous;
};

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteRecording(const std::string& path, const std::string& serialNo)
{
    mkdat::DatDescription description;
    description.name = "Daily";
    description.serialNo = serialNo;
    description.analog[0].enabled = true;
    description.analog[1].enabled = true;
    description.scans = 4;
    std::string error;
    ASSERT_TRUE(mkdat::DatFileWriter(description).Write(path, error)) << error;
}

void WriteSettings(const std::string& path, const std::string& name)
{
    qrt7700::USB2440QRTConfig settings(QRT_7729);
    settings.Name(name);
    ASSERT_TRUE(settings.SaveAs(path));
}

// Writes bytes into the file in place (same inode) and puts its modification
// time back, as "cp --preserve=timestamps" over it does; only the change
// time moves.
void RewriteKeepingTime(const std::string& path, const std::string& bytes)
{
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    // The change time moves by the kernel's clock tick.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
}

std::string SerialOf(const LocationItemPtr& item)
{
    const auto log = std::dynamic_pointer_cast<qrt7700::USB2440QRTDataLog>(item);
    return log ? (log->Name(), log->SerialNo()) : std::string();
}

struct DataCase {
    const char* name;
    std::uint64_t fileSystem;
    // Changes the listed file at path (item listed for it).
    std::function<void(const std::string& path, const LocationItemPtr& item)> change;
    // The serial a re-read lists; empty: the row is gone.
    std::string reread;
};

void PrintTo(const DataCase& c, std::ostream* out)
{
    *out << c.name;
}

class ListedFileChangeTest : public ::testing::TestWithParam<DataCase> {};

// A data folder listing one recording of the logger QRT-00000001, shown.
struct ListedRecording {
    explicit ListedRecording(const TempTree& tree, const std::string& name)
    {
        tree.Folder(name + "/day");
        path = tree.Path(name + "/day/log.dat");
        WriteRecording(path, "QRT-00000001");
        folder = std::make_shared<Repository>("Data", tree.Path(name), DATA_FOLDER);
        item = folder->GetItem(folder->DataLogList(), path);
        EXPECT_EQ(SerialOf(item), "QRT-00000001");
    }

    std::string path;
    std::shared_ptr<Repository> folder;
    LocationItemPtr item;
};

TEST_P(ListedFileChangeTest, DataFileIsReadAgainAndNeitherDeletedNorConvertedAsListed)
{
    const DataCase& c = GetParam();
    const InstalledType type(c.fileSystem);
    TempTree tree;
    const ListedRecording listed(tree, "acted");
    ASSERT_TRUE(listed.folder->Lists(listed.item));

    c.change(listed.path, listed.item);
    const std::string now = Read(listed.path);

    // Delete refuses it (the window asks Lists first), and the item itself deletes nothing.
    EXPECT_FALSE(listed.folder->Lists(listed.item));
    if (!c.reread.empty()) {
        EXPECT_FALSE(listed.folder->DeleteDataLog(listed.item));
        EXPECT_EQ(Read(listed.path), now);
    }
    // A conversion or a copy never takes the header read from the earlier file.
    const LocationItemPtr acted = ItemFactory::AsItIsNow(listed.item);
    EXPECT_NE(acted, listed.item);
    EXPECT_EQ(SerialOf(acted), c.reread);

    // Read again when its location is chosen, and by Refresh.
    for (const bool refresh : {false, true}) {
        SCOPED_TRACE(refresh ? "Refresh" : "location chosen");
        const ListedRecording again(tree, refresh ? "refreshed" : "chosen");
        c.change(again.path, again.item);
        if (refresh)
            again.folder->RefreshDataList();
        else
            EXPECT_TRUE(again.folder->Recheck(true));
        const LocationItemPtr after = again.folder->GetItem(again.folder->DataLogList(), again.path);
        EXPECT_NE(after, again.item);
        EXPECT_EQ(SerialOf(after), c.reread);
        // A folder node left without files goes with them.
        if (c.reread.empty())
            EXPECT_TRUE(again.folder->DataLogList().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ListedFileChangeTest,
    ::testing::Values(
        DataCase{"SameSizeCopyKeepingTheModificationTime", Ext4Magic,
                 [](const std::string& path, const LocationItemPtr&) {
                     const std::string other = path + ".other";
                     WriteRecording(other, "QRT-00000002");
                     RewriteKeepingTime(path, Read(other));
                     fs::remove(other);
                 },
                 "QRT-00000002"},
        // FAT's stamps stay the same across such a rewrite: here the listed
        // stamp is made the file's new one.
        DataCase{"SameSizeRewriteInPlaceOnACoarseFileSystem", FileSystemTypes::MsdosMagic,
                 [](const std::string& path, const LocationItemPtr& item) {
                     const std::string other = path + ".other";
                     WriteRecording(other, "QRT-00000002");
                     RewriteKeepingTime(path, Read(other));
                     fs::remove(other);
                     item->ListedStamp(FileStamp::Of(path));
                 },
                 "QRT-00000002"},
        DataCase{"DeletedByAnotherProgram", Ext4Magic,
                 [](const std::string& path, const LocationItemPtr&) { fs::remove(path); }, ""}),
    [](const ::testing::TestParamInfo<DataCase>& info) { return info.param.name; });

TEST(ListedFileChangeCoarseTest, OnlyACoarseFileSystemCostsARereadOfTheHeaders)
{
    // The same unseen rewrite on a file system whose stamps are trusted: a
    // re-read keeps the item (no header is read), an action still refuses it.
    const InstalledType type(Ext4Magic);
    TempTree tree;
    tree.Folder("data");
    const std::string path = tree.Path("data/log.dat");
    WriteRecording(path, "QRT-00000001");
    const auto folder = std::make_shared<Repository>("Data", tree.Path("data"), DATA_FOLDER);
    const LocationItemPtr listed = folder->GetItem(folder->DataLogList(), path);
    ASSERT_EQ(SerialOf(listed), "QRT-00000001");
    const std::string other = tree.Path("other.dat");
    WriteRecording(other, "QRT-00000002");
    RewriteKeepingTime(path, Read(other));
    listed->ListedStamp(FileStamp::Of(path));

    folder->RefreshDataList();
    EXPECT_EQ(folder->GetItem(folder->DataLogList(), path), listed);
    EXPECT_FALSE(folder->Recheck(true));
    EXPECT_FALSE(folder->Lists(listed));
    EXPECT_EQ(SerialOf(ItemFactory::AsItIsNow(listed)), "QRT-00000002");
}

struct SettingsCase {
    const char* name;
    std::function<void(const std::string& path)> change;
    // The name a re-read lists; empty: the row is gone.
    std::string reread;
};

void PrintTo(const SettingsCase& c, std::ostream* out)
{
    *out << c.name;
}

class ListedSettingsChangeTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(ListedSettingsChangeTest, SettingsFileIsReadAgainNotDeletedAndReplacedOnlyWhenTheUserSaysSo)
{
    const SettingsCase& c = GetParam();
    const InstalledType type(Ext4Magic);
    TempTree tree;
    const std::string path = tree.Path("settings/a.set");
    tree.Folder("settings");
    WriteSettings(path, "First");
    const auto folder = std::make_shared<Repository>("Settings", tree.Path("settings"), SETTINGS_FOLDER);
    const std::shared_ptr<Config> listed = folder->GetConfig(0, ANY_DEVICE);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->Name(), "First");
    ASSERT_TRUE(folder->Lists(listed));

    c.change(path);
    const bool gone = c.reread.empty();
    const std::string now = Read(path);
    EXPECT_FALSE(folder->Lists(listed));
    if (!gone) {
        EXPECT_FALSE(folder->DeleteConfig(listed));
        EXPECT_EQ(Read(path), now);

        // Save asks, No by default; No keeps the file and the edits.
        listed->Name("Edited");
        listed->SetDirty(true);
        {
            ScopedPrompter prompter({false});
            EXPECT_FALSE(listed->Save());
            ASSERT_EQ(prompter->shown().size(), 1u);
            EXPECT_EQ(prompter->shown()[0].text,
                      "a.set was changed on disk after it was opened. Replace it with these settings?");
            EXPECT_TRUE(prompter->shown()[0].defaultNo);
            EXPECT_TRUE(listed->SaveDeclined());
            EXPECT_TRUE(listed->IsDirty());
            EXPECT_EQ(Read(path), now);
        }
        // A record with unsaved changes stays through a re-read, for its Save to ask.
        EXPECT_FALSE(folder->Recheck(true));
        folder->RefreshConfigList();
        EXPECT_EQ(folder->GetConfig(0, ANY_DEVICE), listed);
        {
            ScopedPrompter prompter({true});
            EXPECT_TRUE(listed->Save());
            EXPECT_FALSE(listed->IsDirty());
            EXPECT_EQ(qrt7700::USB2440QRTConfig::Open(path)->Name(), "Edited");
        }
        // Saved, it is the file listed: no question for the next save.
        EXPECT_TRUE(folder->Lists(listed));
        ScopedPrompter none;
        EXPECT_TRUE(listed->Save());
        c.change(path);
    }

    // An unedited record of a changed file gives way to the file's own, when
    // the folder is chosen and by Refresh.
    for (const bool refresh : {false, true}) {
        SCOPED_TRACE(refresh ? "Refresh" : "location chosen");
        const std::shared_ptr<Config> before = folder->GetConfig(0, ANY_DEVICE);
        if (refresh) {
            if (!before)
                WriteSettings(path, "First");
            folder->RefreshConfigList();
            ASSERT_TRUE(folder->GetConfig(0, ANY_DEVICE));
            c.change(path);
            folder->RefreshConfigList();
        } else {
            EXPECT_TRUE(folder->Recheck(true));
        }
        const std::shared_ptr<Config> after = folder->GetConfig(0, ANY_DEVICE);
        if (gone) {
            EXPECT_FALSE(after);
        } else {
            ASSERT_TRUE(after);
            EXPECT_NE(after, before);
            EXPECT_EQ(after->Name(), c.reread);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ListedSettingsChangeTest,
    ::testing::Values(SettingsCase{"RenamedOver",
                                   [](const std::string& path) {
                                       WriteSettings(path + ".new", "Other");
                                       fs::rename(path + ".new", path);
                                   },
                                   "Other"},
                      SettingsCase{"DeletedByAnotherProgram", [](const std::string& path) { fs::remove(path); }, ""}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return info.param.name; });

} // namespace
