/*
 * Google Test cases for Repository, a folder of settings records or data logs kept in a temporary
 * tree, driven through its public calls and checked against the files on disk. The fixture builds
 * each repository over a subfolder of one TempTree, and helpers turn its lists into relative paths
 * so tests compare plain strings. Reads happen in place, on first use or through Refresh, or split
 * into BeginRead, Run on another thread, and EndRead, which decides whether the result replaces
 * the folder's lists. Save prompts go to a ScopedPrompter with scripted answers, so tests check
 * both the questions shown and what reached disk.
 */
#include "locations/CopyBatch.h"
#include "locations/NoCase.h"
#include "locations/Repository.h"
#include "logger/Config.h"
#include "logger/USB2440QRTConfig.h"

#include "../support/ItemTree.h"
#include "../support/ReadElsewhere.h"
#include "../support/ScriptedPrompter.h"
#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <sys/stat.h>

using namespace vtx;
using vtx::test::Describe;
using vtx::test::ReadElsewhere;
using vtx::test::ScopedPrompter;
using vtx::test::TempTree;

namespace {

// Content laid into every pre-made settings file; comparing a file with it afterwards tells
// whether the code rewrote that file.
const std::string OnDisk = "\x01\x02\x03\x04";
using Lines = std::vector<std::string>;

// Holds one TempTree per test, so each test starts with an empty tree that the helpers below all
// resolve paths against.
class RepositoryTest : public ::testing::Test {
protected:
    // The subfolder is created through the tree before the Repository is made, and the shared_ptr
    // lets the tests compare a record's weak Loc() back to its folder.
    std::shared_ptr<Repository> Folder(const std::string& relative, std::int32_t type = SETTINGS_FOLDER)
    {
        return std::make_shared<Repository>("Settings", m_tree.Folder(relative), type);
    }
    // A settings record changed in memory, so that saving it changes its file.
    static void Edit(const std::shared_ptr<Config>& record)
    {
        const std::uint8_t words[] = {0xfe, 0xca, 0xef, 0xbe, 0x0d, 0xf0};
        record->Image(words, sizeof words);
        // The dirty flag is what a shut-down save asks about and what every read keeps a record
        // for, as the tests below check.
        record->SetDirty(true);
    }

    // The relative paths of a folder's settings records, in list order.
    static Lines Settings(Repository& folder)
    {
        Lines paths;
        // Walking by index with ANY_DEVICE visits every record once, in the same order GetConfig
        // uses.
        for (int index = 0; index < folder.GetConfigCount(ANY_DEVICE); ++index)
            paths.push_back(folder.GetConfig(index, ANY_DEVICE)->RelativePath());
        return paths;
    }
    // Describe renders the data list relative to the folder: folders end in "/" and nested entries
    // are indented two spaces, as the expected lists below show.
    Lines DataFiles(Repository& folder) const { return Describe(folder.DataLogList(), folder.Path()); }
    LocationItemPtr Listed(Repository& folder, const std::string& relative) const
    {
        // Looks the item up by absolute path, so a test can hold an item and later check whether a
        // read kept that same object.
        return folder.GetItem(folder.DataLogList(), m_tree.Path(relative));
    }
    // Begins a read of folder, runs it on another thread and takes it in.
    static bool ReadThrough(Repository& folder, LocationRead::Mode mode)
    {
        const std::shared_ptr<LocationRead> read = folder.BeginRead(mode);
        // A refused BeginRead counts as failure so the caller's ASSERT stops the test.
        if (!read)
            return false;
        ReadElsewhere(*read);
        // EndRead's result says whether the finished read was taken into the folder.
        return folder.EndRead(*read);
    }

    TempTree m_tree;
};

TEST_F(RepositoryTest, FreeNamesFollowTheNumberedSequence)
{
    struct Case {
        std::vector<std::string> present;
        std::string asked;
        std::string free;
    };
    // Traced from the table: trailing digits are read as a number and raised (run9 to run10,
    // run007 to run8, dropping the zeros), a name with no digits gets 0 then 1, an all-digit name
    // gets 0 appended (2010 to 20100), only the last extension is split off (run.1 to run.2), a
    // taken next name is skipped (r99 to r101 past r100), a number past 64 bits still carries, and
    // a folder holds a name as a file does.
    const Case cases[] = {
        {{}, "log_cfg.set", "log_cfg.set"},
        {{"log_cfg.set"}, "log_cfg.set", "log_cfg0.set"},
        {{"log_cfg.set", "log_cfg0.set"}, "log_cfg.set", "log_cfg1.set"},
        {{"run9.set"}, "run9.set", "run10.set"},
        {{"run007.set"}, "run007.set", "run8.set"},
        {{"run0.set"}, "run0.set", "run1.set"},
        {{"2010.set"}, "2010.set", "20100.set"},
        {{"run.1.set"}, "run.1.set", "run.2.set"},
        {{"noext"}, "noext", "noext0"},
        {{"r99.set", "r100.set"}, "r99.set", "r101.set"},
        {{"a18446744073709551615.set"}, "a18446744073709551615.set", "a18446744073709551616.set"},
        {{"folder.set/"}, "folder.set", "folder0.set"},
    };
    // A fresh tree per case keeps one case's files from taking names in the next.
    for (const Case& c : cases) {
        TempTree tree;
        for (const std::string& name : c.present) {
            // A trailing slash in the table marks a folder rather than a file.
            if (name.back() == '/')
                tree.Folder(name);
            else
                tree.File(name);
        }
        const auto folder = std::make_shared<Repository>("S", tree.Root(), SETTINGS_FOLDER);
        EXPECT_EQ(folder->GetUnusedFilePath(tree.Path(c.asked)), tree.Path(c.free)) << c.asked;
    }
}

TEST_F(RepositoryTest, NewSettingsTakeFreeNamesAndWriteNothing)
{
    const auto folder = Folder("settings");
    m_tree.File("settings/log_cfg.set", OnDisk);
    const auto first = folder->NewConfig("Bridge", QRT_7729);
    ASSERT_NE(first, nullptr);
    // log_cfg.set was laid down after the folder was made yet still counts as taken, so the first
    // free name is log_cfg0.set.
    EXPECT_EQ(first->FilePath(), m_tree.Path("settings/log_cfg0.set"));
    EXPECT_EQ(first->Name(), "Bridge");
    EXPECT_EQ(first->DeviceType(), QRT_7729);
    EXPECT_EQ(first->GUID().size(), 38u);
    EXPECT_EQ(first->Loc().lock(), folder);
    // A second record must not be saved over the first one's file.
    const auto second = folder->NewConfig("Pump", USB2440QRT);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->FilePath(), m_tree.Path("settings/log_cfg1.set"));
    EXPECT_NE(second->GUID(), first->GUID());
    // NewConfig only picks names and lists records; nothing is on disk until Save.
    EXPECT_FALSE(m_tree.Exists("settings/log_cfg0.set"));
    EXPECT_FALSE(m_tree.Exists("settings/log_cfg1.set"));

    // A device type the folder rejects gives null and adds no record.
    EXPECT_EQ(folder->NewConfig("Other", static_cast<eDeviceType>(7)), nullptr);
    // Three: the file already in the folder plus the two new records.
    EXPECT_EQ(folder->GetConfigCount(ANY_DEVICE), 3);
    // A typed index counts only records of that type, so index 0 for QRT_7729 is the first record
    // and index 1 has none.
    EXPECT_EQ(folder->GetConfig(0, QRT_7729), first);
    EXPECT_EQ(folder->GetConfig(1, QRT_7729), nullptr);
    EXPECT_EQ(folder->GetConfigCount(QRT_7729), 1);
    EXPECT_EQ(folder->GetConfig(2, ANY_DEVICE), second);
    EXPECT_EQ(folder->GetConfig(3, ANY_DEVICE), nullptr);
    // An index out of range either way gives null rather than failing.
    EXPECT_EQ(folder->GetConfig(-1, ANY_DEVICE), nullptr);
}

TEST_F(RepositoryTest, OnlyANewRecordNeverSavedIsTakenBack)
{
    const auto folder = Folder("settings");
    const auto dropped = folder->NewConfig("Dropped", QRT_7729);
    const auto kept = folder->NewConfig("Kept", QRT_7729);
    ASSERT_TRUE(dropped && kept);
    // Only the second record is saved, giving two cases: a record with a file and one without.
    ASSERT_TRUE(kept->Save());

    EXPECT_FALSE(folder->DiscardNewConfig(kept)) << "its file exists";
    EXPECT_FALSE(folder->DiscardNewConfig(nullptr));
    // Taking back works only once, only on a listed record that was never written.
    EXPECT_TRUE(folder->DiscardNewConfig(dropped));
    EXPECT_FALSE(folder->DiscardNewConfig(dropped)) << "no longer listed";
    EXPECT_EQ(folder->GetConfigCount(ANY_DEVICE), 1);
    EXPECT_EQ(folder->GetConfig(0, ANY_DEVICE), kept);
    // The name the dropped record held is free again.
    EXPECT_EQ(folder->NewConfig("Next", QRT_7729)->FilePath(), m_tree.Path("settings/log_cfg.set"));
}

TEST_F(RepositoryTest, CopiesComeInUnderFreeNamesWithNewGuids)
{
    const auto folder = Folder("settings");
    m_tree.File("settings/run.set", OnDisk);
    const std::string source = m_tree.File("elsewhere/run.set", OnDisk);

    // run.set is taken in the target, so the copy lands as run0.set with a fresh GUID while both
    // originals stay byte for byte.
    const auto copy = folder->AddConfig(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->FilePath(), m_tree.Path("settings/run0.set"));
    EXPECT_EQ(copy->GUID().size(), 38u);
    EXPECT_EQ(copy->Loc().lock(), folder);
    EXPECT_EQ(m_tree.Read("elsewhere/run.set"), OnDisk);
    EXPECT_EQ(m_tree.Read("settings/run.set"), OnDisk);
    EXPECT_EQ(folder->AddConfig(m_tree.Path("elsewhere/missing.set")), nullptr);

    const auto other = std::make_shared<Repository>("Other", m_tree.Path("elsewhere"), SETTINGS_FOLDER);
    const auto item = other->GetConfig(0, ANY_DEVICE);
    ASSERT_NE(item, nullptr);
    // Adding by record goes through the same naming: run.set and run0.set are taken, so run1.set.
    const auto second = folder->AddConfig(item);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->FilePath(), m_tree.Path("settings/run1.set"));
    EXPECT_NE(second->GUID(), copy->GUID());
    item->DeviceType(static_cast<eDeviceType>(7));
    // A record whose device type the folder rejects is not copied, so the count stays at three.
    EXPECT_EQ(folder->AddConfig(item), nullptr);
    EXPECT_EQ(folder->GetConfigCount(ANY_DEVICE), 3);

    // A file that is no settings file is not left behind.
    std::filesystem::resize_file(m_tree.File("elsewhere/huge.set"), Config::MaxFileSize + 2);
    EXPECT_EQ(folder->AddConfig(m_tree.Path("elsewhere/huge.set")), nullptr);
    EXPECT_FALSE(m_tree.Exists("settings/huge.set"));

    // A FIFO is refused at once: opening it to read would wait for a writer.
    const std::string fifo = m_tree.Path("elsewhere/pipe.set");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(folder->AddConfig(fifo), nullptr);
    EXPECT_FALSE(m_tree.Exists("settings/pipe.set"));
    EXPECT_EQ(folder->GetConfigCount(ANY_DEVICE), 3);
}

TEST_F(RepositoryTest, DeletingNeedsTheRecordsFile)
{
    m_tree.File("settings/a.set", OnDisk);
    const auto folder = Folder("settings");
    const auto saved = folder->GetConfig(0, ANY_DEVICE);
    const auto unsaved = folder->NewConfig("New", USB2440QRT);

    // A never-saved record has no file to delete, so the call fails and the record stays listed at
    // its index.
    EXPECT_FALSE(folder->DeleteConfig(unsaved));
    EXPECT_EQ(folder->GetConfig(1, ANY_DEVICE), unsaved);
    // A record opened on its own for the same path is not the listed object, so it is refused and
    // the file survives.
    EXPECT_FALSE(folder->DeleteConfig(Config::Open(m_tree.Path("settings/a.set"))));
    EXPECT_TRUE(m_tree.Exists("settings/a.set"));
    // The listed record deletes its file and leaves the list, leaving only the unsaved one.
    EXPECT_TRUE(folder->DeleteConfig(saved));
    EXPECT_FALSE(m_tree.Exists("settings/a.set"));
    EXPECT_EQ(folder->GetConfigCount(ANY_DEVICE), 1);
}

// Unsaved changes are never dropped by a refresh, not even when their file
// was deleted outside, and neither is a new record its maker has not written
// yet; records of files gone otherwise are.
TEST_F(RepositoryTest, RefreshKeepsEditedAndUnwrittenRecordsAndDropsVanishedOnes)
{
    m_tree.File("settings/a.set", OnDisk);
    m_tree.File("settings/b.set", OnDisk);
    m_tree.File("settings/gone.set", OnDisk);
    const auto folder = Folder("settings");
    const auto edited = folder->GetConfig(0, ANY_DEVICE);
    const auto editedGone = folder->GetConfig(2, ANY_DEVICE);
    Edit(edited);
    Edit(editedGone);
    const auto unwritten = folder->NewConfig("Never saved", USB2440QRT);
    std::filesystem::remove(m_tree.Path("settings/b.set"));
    std::filesystem::remove(m_tree.Path("settings/gone.set"));
    // A file in a subfolder appears on refresh, so settings are listed recursively.
    m_tree.File("settings/sub/c.set", OnDisk);

    folder->Refresh();
    // Four: a.set (edited), the new sub/c.set, gone.set (edited, file removed) and the unwritten
    // record; b.set, unedited and removed, is dropped.
    ASSERT_EQ(folder->GetConfigCount(ANY_DEVICE), 4);
    EXPECT_EQ(folder->GetConfig(0, ANY_DEVICE), edited);
    EXPECT_TRUE(edited->IsDirty());
    EXPECT_EQ(folder->GetConfig(1, ANY_DEVICE)->RelativePath(), "sub/c.set");
    EXPECT_EQ(folder->GetConfig(1, ANY_DEVICE)->Loc().lock(), folder);
    // Records kept without a file follow the ones found on disk.
    EXPECT_EQ(folder->GetConfig(2, ANY_DEVICE), editedGone);
    EXPECT_TRUE(editedGone->IsDirty());
    EXPECT_EQ(folder->GetConfig(3, ANY_DEVICE), unwritten);

    // Saved, the edits are the file again; taken back, the new record goes.
    ASSERT_TRUE(editedGone->Save());
    EXPECT_TRUE(m_tree.Exists("settings/gone.set"));
    EXPECT_TRUE(folder->DiscardNewConfig(unwritten));
    folder->Refresh();
    EXPECT_EQ(folder->GetConfigCount(ANY_DEVICE), 3);
    // With gone.set back on disk it sorts with the found files, moving from index 2 to 1, and the
    // discarded record is gone.
    EXPECT_EQ(folder->GetConfig(1, ANY_DEVICE), editedGone);
}

TEST_F(RepositoryTest, ShutDownAsksOncePerModifiedFileAndWritesOnlyAfterYes)
{
    m_tree.File("settings/a.set", OnDisk);
    m_tree.File("settings/b.set", OnDisk);
    m_tree.File("settings/c.set", OnDisk);
    const auto folder = Folder("settings");
    Edit(folder->GetConfig(0, ANY_DEVICE));
    Edit(folder->GetConfig(2, ANY_DEVICE));

    // Scripted answers in order: no for the first prompt, yes for the second.
    ScopedPrompter prompter({false, true});
    // Declining a save does not make the shut-down fail; only unedited b.set is never asked about.
    EXPECT_TRUE(folder->Save(m_tree.Root()));
    ASSERT_EQ(prompter->shown().size(), 2u);
    EXPECT_TRUE(prompter->shown()[0].question);
    // The question names the file by its path relative to the folder.
    EXPECT_EQ(prompter->shown()[0].text, "Do you want to save changes to \na.set?");
    EXPECT_EQ(prompter->shown()[0].caption, "Save Changes...");
    EXPECT_EQ(prompter->shown()[0].icon, Prompter::Icon::None);
    EXPECT_EQ(prompter->shown()[1].text, "Do you want to save changes to \nc.set?");
    EXPECT_EQ(m_tree.Read("settings/a.set"), OnDisk);
    EXPECT_EQ(m_tree.Read("settings/b.set"), OnDisk);
    EXPECT_NE(m_tree.Read("settings/c.set"), OnDisk);
    // The declined record keeps its edits in memory while its file is left as it was.
    EXPECT_TRUE(folder->GetConfig(0, ANY_DEVICE)->IsDirty());
    EXPECT_FALSE(folder->GetConfig(2, ANY_DEVICE)->IsDirty());
}

TEST_F(RepositoryTest, ShutDownStopsAtAFailedSaveAndSaysWhy)
{
    m_tree.File("settings/sub/a.set", OnDisk);
    m_tree.File("settings/z.set", OnDisk);
    const auto folder = Folder("settings");
    Edit(folder->GetConfig(0, ANY_DEVICE));
    Edit(folder->GetConfig(1, ANY_DEVICE));
    // The first file's folder becomes a file: that save cannot succeed.
    std::filesystem::remove_all(m_tree.Path("settings/sub"));
    // Replacing the subfolder with a plain file makes writing sub/a.set fail with a path error.
    m_tree.File("settings/sub", "in the way");

    // The shut-down stops there: nothing more is asked, the edits are kept.
    ScopedPrompter prompter({true});
    EXPECT_FALSE(folder->Save(m_tree.Root()));
    ASSERT_EQ(prompter->shown().size(), 2u);
    EXPECT_FALSE(prompter->shown()[1].question);
    // The error text carries the failing record's relative path and the system's reason with the
    // path at fault.
    EXPECT_EQ(prompter->shown()[1].text, "Cannot save sub/a.set.\n\nNot a directory: " + m_tree.Path("settings/sub") + ".");
    EXPECT_EQ(prompter->shown()[1].caption, "Cannot Save sub/a.set");
    EXPECT_EQ(prompter->shown()[1].icon, Prompter::Icon::Error);
    // z.set was never asked about or written, and both records remain dirty.
    EXPECT_EQ(m_tree.Read("settings/z.set"), OnDisk);
    EXPECT_TRUE(folder->GetConfig(0, ANY_DEVICE)->IsDirty());
    EXPECT_TRUE(folder->GetConfig(1, ANY_DEVICE)->IsDirty());
}

TEST_F(RepositoryTest, AFolderThatIsGoneAsksNothing)
{
    m_tree.File("settings/a.set", OnDisk);
    const auto folder = Folder("settings");
    Edit(folder->GetConfig(0, ANY_DEVICE));
    std::filesystem::remove_all(m_tree.Path("settings"));

    ScopedPrompter prompter;
    // With the whole folder removed, saving asks nothing and does not recreate the folder.
    folder->Save(m_tree.Root());
    EXPECT_TRUE(prompter->shown().empty());
    EXPECT_FALSE(m_tree.Exists("settings"));
}

TEST_F(RepositoryTest, DataListIsReadOnFirstUseAndKeptOnRefresh)
{
    m_tree.File("data/20100507/log00001.dat");
    m_tree.File("data/run.csv");
    const auto folder = Folder("data", DATA_FOLDER);
    // Adding first still shows the whole folder afterwards.
    CopyFailures failures;
    // Adding a log before the list was ever read still triggers the full read, so existing files
    // appear alongside the copy.
    ASSERT_NE(folder->AddDataLog(m_tree.File("elsewhere/log00009.dat"), failures), nullptr);
    EXPECT_EQ(vtx::test::Describe(folder->DataLogList(), m_tree.Path("data")),
              (std::vector<std::string>{"run.csv", "log00009.dat", "20100507/", "  20100507/log00001.dat"}));
    const LocationItemPtr kept = folder->DataLogList().front();
    m_tree.File("data/new.dat");
    // Refresh does not reread the data list: new.dat stays unlisted and run.csv keeps its item
    // object.
    folder->Refresh();
    EXPECT_EQ(folder->DataLogList().size(), 4u);
    EXPECT_EQ(folder->GetItem(folder->DataLogList(), m_tree.Path("data/run.csv")), kept);
    // Looking up a path that is not listed and deleting the result fails rather than touching
    // disk.
    EXPECT_FALSE(folder->DeleteDataLog(folder->GetItem(folder->DataLogList(), m_tree.Path("data/nothing.dat"))));
}

// A recording dropped on a data folder with its event file, in either order,
// by either file, or also dragged as a row, is copied once, with its event
// file, and nothing is told as not copied; a card's files spelt in upper case
// are taken as the same kinds.
TEST_F(RepositoryTest, ARecordingDroppedWithItsEventFileIsCopiedOnce)
{
    const struct {
        const char* name;
        std::vector<std::string> dropped;
        bool row;
        bool upperCase;
    } cases[] = {
        {"data file, then event file", {"d041.dat", "d041.evt"}, false, false},
        {"event file, then data file", {"d041.evt", "d041.dat"}, false, false},
        {"event file alone", {"d041.evt"}, false, false},
        {"data file twice", {"d041.dat", "./d041.dat"}, false, false},
        {"dragged as a row and dropped by path", {"d041.evt", "d041.dat"}, true, false},
        {"a card's data file", {"D041.DAT"}, false, true},
        {"a card's event file alone", {"D041.EVT"}, false, true},
        {"a card's pair", {"D041.EVT", "D041.DAT"}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        const std::string stem = c.upperCase ? "elsewhere/D041" : "elsewhere/d041";
        // The data file holds "scans" and its event file "events", so the contents tell which was
        // copied.
        const std::string source = tree.File(stem + (c.upperCase ? ".DAT" : ".dat"), "scans");
        tree.File(stem + (c.upperCase ? ".EVT" : ".evt"), "events");
        const auto folder = std::make_shared<Repository>("Data", tree.Folder("data"), DATA_FOLDER);
        std::vector<std::string> paths;
        for (const std::string& leaf : c.dropped)
            paths.push_back(tree.Path("elsewhere/" + leaf));
        CopySources rows;
        if (c.row)
            rows.push_back({source, "d041.dat", DATA_LOG, false, 0});

        CopyBatch batch;
        folder->CollectDataLogs(batch, rows, paths);
        // The streamed message is built only if the expectation fails, so front() is reached only
        // when a failure exists.
        EXPECT_TRUE(batch.failures.empty()) << batch.failures.front().path << ": " << batch.failures.front().reason;
        ASSERT_NE(folder->PlaceDataLogs(batch), nullptr);
        std::vector<std::string> copied;
        // Walks the data folder recursively and keeps only regular files, so folders made for the
        // copy are not counted.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.Path("data"))) {
            if (entry.is_regular_file())
                copied.push_back(std::filesystem::relative(entry.path(), tree.Path("data")).string());
        }
        // Sorting puts the .dat before the .evt, whatever case the copies kept.
        std::sort(copied.begin(), copied.end());
        const std::vector<std::string> listed = vtx::test::Describe(folder->DataLogList(), tree.Path("data"));
        ASSERT_EQ(copied.size(), 2u);
        // Only the last eight characters are compared, ignoring case, because the copy may sit in
        // a subfolder and keep upper-case names.
        EXPECT_TRUE(nocase_compare(copied[0].substr(copied[0].size() - 8), "d041.dat"));
        EXPECT_TRUE(nocase_compare(copied[1].substr(copied[1].size() - 8), "d041.evt"));
        // The data file is the last entry listed; the event file's content shows it was copied
        // rather than the data file twice.
        EXPECT_EQ(listed.back(), copied[0]);
        EXPECT_EQ(tree.Read("data/" + copied[1]), "events");
    }
}

} // namespace

namespace {

// A folder's list read off the thread that owns the folder, as the window
// reads a folder the user chooses: the same list a read in place gives, the
// other list left unread.
TEST_F(RepositoryTest, EachFolderIsReadElsewhereAsItIsReadInPlace)
{
    m_tree.File("both/b.set", OnDisk);
    m_tree.File("both/a.set", OnDisk);
    m_tree.File("both/sub/c.set", OnDisk);
    m_tree.File("both/20100507/log00002.dat");
    m_tree.File("both/20100507/log00001.DAT");
    m_tree.File("both/run.csv");
    m_tree.File("both/notes.txt");
    m_tree.Folder("both/empty");
    for (const std::int32_t type : {SETTINGS_FOLDER, DATA_FOLDER}) {
        SCOPED_TRACE(type);
        // A second folder on the same path is read in place, on first use, to give the list the
        // threaded read must match.
        const auto folder = Folder("both", type);
        const auto inPlace = Folder("both", type);
        // A new folder has read nothing yet, so it needs a read until EndRead takes one in.
        EXPECT_TRUE(folder->NeedsRead());
        const std::shared_ptr<LocationRead> read = folder->BeginRead(LocationRead::Mode::Kept);
        ASSERT_TRUE(read);
        EXPECT_EQ(ReadElsewhere(*read), 3);
        ASSERT_TRUE(folder->EndRead(*read));
        EXPECT_FALSE(folder->NeedsRead());
        if (type == SETTINGS_FOLDER) {
            EXPECT_EQ(Settings(*folder), Settings(*inPlace));
            EXPECT_EQ(folder->GetConfig(0, ANY_DEVICE)->Loc().lock(), folder);
            // Reading a settings folder leaves its data list unread, and the reverse for a data
            // folder below.
            EXPECT_FALSE(folder->DataRead());
        } else {
            EXPECT_EQ(DataFiles(*folder), DataFiles(*inPlace));
            // Four: run.csv, 20100507/ and its two logs, whatever the extension's case; notes.txt,
            // the empty folder and the .set files are not data.
            EXPECT_EQ(DataFiles(*folder).size(), 4u);
            EXPECT_EQ(Listed(*folder, "both/run.csv")->Loc().lock(), folder);
            EXPECT_FALSE(folder->SettingsRead());
        }
    }
}

// Chosen again, a folder looks only at what it lists: files gone leave the
// list, changed ones are read anew, the rest stay the same objects, and files
// added since are found only by a read anew (Refresh). A folder that lists
// nothing is read whole.
TEST_F(RepositoryTest, AChosenFolderLooksAgainAtWhatItListsAndRefreshFindsTheRest)
{
    for (const LocationRead::Mode mode : {LocationRead::Mode::Kept, LocationRead::Mode::Anew}) {
        const bool anew = mode == LocationRead::Mode::Anew;
        SCOPED_TRACE(anew ? "anew" : "kept");
        // The tree is shared by both passes, so each pass rebuilds the folder from scratch.
        std::filesystem::remove_all(m_tree.Path("data"));
        m_tree.File("data/20100507/log00001.dat");
        m_tree.File("data/20100508/log00002.dat");
        m_tree.File("data/log00003.dat");
        const auto data = Folder("data", DATA_FOLDER);
        // Five: two dated folders with a log each and log00003.dat at the top.
        ASSERT_EQ(DataFiles(*data).size(), 5u);
        const LocationItemPtr kept = Listed(*data, "data/20100507/log00001.dat");
        const LocationItemPtr rewritten = Listed(*data, "data/log00003.dat");
        std::filesystem::remove_all(m_tree.Path("data/20100508"));
        m_tree.File("data/log00003.dat", "rewritten, longer");
        m_tree.File("data/log00004.dat");

        ASSERT_TRUE(ReadThrough(*data, mode));
        const Lines checked{"log00003.dat", "20100507/", "  20100507/log00001.dat"};
        const Lines whole{"log00004.dat", "log00003.dat", "20100507/", "  20100507/log00001.dat"};
        // A Kept read drops the removed folder and rereads the rewritten file but misses
        // log00004.dat; an Anew read finds it too.
        EXPECT_EQ(DataFiles(*data), anew ? whole : checked);
        // The unchanged file keeps its item object while the rewritten one gets a new item tied to
        // the same folder.
        EXPECT_EQ(Listed(*data, "data/20100507/log00001.dat"), kept);
        EXPECT_NE(Listed(*data, "data/log00003.dat"), rewritten);
        EXPECT_EQ(Listed(*data, "data/log00003.dat")->Loc().lock(), data);

        std::filesystem::remove_all(m_tree.Path("settings"));
        m_tree.File("settings/a.set", OnDisk);
        m_tree.File("settings/b.set", OnDisk);
        const auto settings = Folder("settings");
        ASSERT_EQ(Settings(*settings), (Lines{"a.set", "b.set"}));
        const std::shared_ptr<Config> before = settings->GetConfig(0, ANY_DEVICE);
        const std::shared_ptr<Config> same = settings->GetConfig(1, ANY_DEVICE);
        // a.set is rewritten with other bytes and c.set added; only an Anew read lists c.set.
        m_tree.File("settings/a.set", "\x05\x06");
        m_tree.File("settings/c.set", OnDisk);
        ASSERT_TRUE(ReadThrough(*settings, mode));
        EXPECT_EQ(Settings(*settings), anew ? Lines({"a.set", "b.set", "c.set"}) : Lines({"a.set", "b.set"}));
        EXPECT_NE(settings->GetConfig(0, ANY_DEVICE), before);
        EXPECT_EQ(settings->GetConfig(0, ANY_DEVICE)->Loc().lock(), settings);
        // The changed file gets a new record object; the untouched b.set keeps its object.
        EXPECT_EQ(settings->GetConfig(1, ANY_DEVICE), same);
    }

    // Listing nothing, a chosen folder is read whole.
    std::filesystem::remove_all(m_tree.Path("data"));
    const auto empty = Folder("data", DATA_FOLDER);
    ASSERT_TRUE(DataFiles(*empty).empty());
    m_tree.File("data/log00005.dat");
    // Even in Kept mode a folder that lists nothing is read whole, so the new file appears.
    ASSERT_TRUE(ReadThrough(*empty, LocationRead::Mode::Kept));
    EXPECT_EQ(DataFiles(*empty), Lines{"log00005.dat"});
}

// However a read of a settings folder starts (Refresh, a read anew run
// elsewhere, the recheck of a folder chosen), and whether the edit came
// before the read or while it ran, a record with unsaved changes is still
// listed afterwards, edits and all, even when its file was changed or deleted
// from outside; saving it asks before replacing a file changed on disk. A
// record saved while the read ran stays too.
TEST_F(RepositoryTest, UnsavedSettingsOutlastEveryReadOfTheFolder)
{
    enum class Start { Refresh, Anew, Kept };
    enum class Outside { Nothing, Changed, Deleted };
    struct Case {
        const char* what;
        Start start;
        bool during;
        Outside outside;
        bool savedMeanwhile;
    };
    const Case cases[] = {
        {"Refresh, edited before, the file changed", Start::Refresh, false, Outside::Changed, false},
        {"Refresh, edited before, the file deleted", Start::Refresh, false, Outside::Deleted, false},
        {"read anew, edited during", Start::Anew, true, Outside::Nothing, false},
        {"read anew, edited during, the file changed", Start::Anew, true, Outside::Changed, false},
        {"read anew, edited during, the file deleted", Start::Anew, true, Outside::Deleted, false},
        {"read anew, edited and saved during", Start::Anew, true, Outside::Nothing, true},
        {"recheck, edited before, the file deleted", Start::Kept, false, Outside::Deleted, false},
        {"recheck, edited during, the file changed", Start::Kept, true, Outside::Changed, false},
        {"recheck, edited and saved during", Start::Kept, true, Outside::Nothing, true},
    };
    const std::string file = m_tree.Path("settings/a.set");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_tree.File("settings/a.set", OnDisk);
        const auto folder = Folder("settings");
        const std::shared_ptr<Config> record = folder->GetConfig(0, ANY_DEVICE);
        ASSERT_TRUE(record);
        // Applies the case's outside change to the file while the folder does not know about it.
        const auto outside = [&] {
            if (c.outside == Outside::Changed)
                m_tree.File("settings/a.set", "\x07\x08\x09\x0a");
            else if (c.outside == Outside::Deleted)
                std::filesystem::remove(file);
        };

        // Edits made before the read starts; cases with during set edit while the worker runs
        // instead.
        if (!c.during)
            Edit(record);
        if (c.start == Start::Refresh) {
            outside();
            folder->Refresh();
        } else {
            const std::shared_ptr<LocationRead> read =
                folder->BeginRead(c.start == Start::Anew ? LocationRead::Mode::Anew : LocationRead::Mode::Kept);
            ASSERT_TRUE(read);
            outside();
            // Run is called directly on a thread here rather than through ReadElsewhere, so the
            // edit below can happen while the read runs.
            std::thread worker([&] { read->Run(); });
            if (c.during)
                Edit(record);
            worker.join();
            if (c.savedMeanwhile) {
                // Saving after the read ran but before EndRead checks that the saved record is
                // still listed.
                ASSERT_TRUE(record->Save());
            }
            EXPECT_TRUE(folder->EndRead(*read));
        }

        // In every case the folder lists exactly the same record object, not a fresh one read from
        // disk.
        ASSERT_EQ(folder->GetConfigCount(ANY_DEVICE), 1);
        EXPECT_EQ(folder->GetConfig(0, ANY_DEVICE), record);
        EXPECT_EQ(record->IsDirty(), !c.savedMeanwhile);
        if (c.savedMeanwhile)
            continue;
        ScopedPrompter prompter({true});
        EXPECT_TRUE(record->Save());
        // Only a file changed from outside makes the save ask before replacing it; a deleted file
        // is simply written again.
        if (c.outside == Outside::Changed) {
            ASSERT_EQ(prompter->shown().size(), 1u);
            EXPECT_EQ(prompter->shown()[0].text,
                "a.set was changed on disk after it was opened. Replace it with these settings?");
        } else {
            EXPECT_TRUE(prompter->shown().empty());
        }
        // After the save the file no longer holds OnDisk, so the edits were written.
        EXPECT_NE(m_tree.Read("settings/a.set"), OnDisk);
    }
}

// A list read whole is not taken in over a list the folder changed while the
// read ran (the read is to be made again); what was looked at again is taken
// in all the same, and what the folder did meanwhile stands either way.
TEST_F(RepositoryTest, AReadIsNotTakenInOverAListChangedMeanwhile)
{
    struct Case {
        const char* what;
        std::int32_t type;
        LocationRead::Mode mode;
        // Done to the folder after the read ran, before it is taken in.
        std::function<void(Repository&)> meanwhile;
        bool cancelled;
        bool taken;
        Lines listed;
    };
    // Deleting a listed log changes the folder's list while the read's result waits.
    const auto deleteFirst = [this](Repository& folder) {
        ASSERT_TRUE(folder.DeleteDataLog(Listed(folder, "data/log00001.dat")));
    };
    // A new record changes the settings list the same way without writing any file.
    const auto makeNew = [](Repository& folder) { ASSERT_TRUE(folder.NewConfig("New", USB2440QRT)); };
    const Case cases[] = {
        {"data read anew, a file deleted", DATA_FOLDER, LocationRead::Mode::Anew, deleteFirst, false, false,
         {"log00002.dat"}},
        {"data rechecked, a file deleted", DATA_FOLDER, LocationRead::Mode::Kept, deleteFirst, false, true,
         {"log00002.dat"}},
        {"data read anew, cancelled", DATA_FOLDER, LocationRead::Mode::Anew, [](Repository&) {}, true, false,
         {"log00002.dat", "log00001.dat"}},
        {"settings read anew, a new record made", SETTINGS_FOLDER, LocationRead::Mode::Anew, makeNew, false, false,
         {"a.set", "log_cfg.set"}},
        {"settings rechecked, a new record made", SETTINGS_FOLDER, LocationRead::Mode::Kept, makeNew, false, true,
         {"a.set", "log_cfg.set"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(m_tree.Path("data"));
        m_tree.File("data/log00001.dat");
        m_tree.File("data/log00002.dat");
        m_tree.File("data/a.set", OnDisk);
        const auto folder = Folder("data", c.type);
        const auto listed = [&] { return c.type == DATA_FOLDER ? DataFiles(*folder) : Settings(*folder); };
        // A data folder lists its two logs; a settings folder lists only a.set, so the bool
        // subtracts one.
        ASSERT_EQ(listed().size(), 2u - (c.type == SETTINGS_FOLDER));
        // Found by a read anew only.
        m_tree.File("data/log00003.dat");
        m_tree.File("data/b.set", OnDisk);

        const std::shared_ptr<LocationRead> read = folder->BeginRead(c.mode);
        ASSERT_TRUE(read);
        // The cancel flag is set before the read runs, so a cancelled case stops the read from the
        // start.
        std::atomic<bool> cancel{c.cancelled};
        ReadElsewhere(*read, &cancel);
        c.meanwhile(*folder);
        // An Anew result is refused over a changed list or when cancelled, while a Kept recheck is
        // taken in; either way the meanwhile change stays in the list.
        EXPECT_EQ(folder->EndRead(*read), c.taken);
        EXPECT_EQ(listed(), c.listed);
        // Even when the result is refused the folder no longer reports that it needs a read.
        EXPECT_FALSE(folder->NeedsRead());
    }
}

} // namespace
