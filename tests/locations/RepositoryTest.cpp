#include "locations/CopyBatch.h"
#include "locations/NoCase.h"
#include "locations/Repository.h"
#include "logger/Config.h"
#include "logger/USB2440QRTConfig.h"

#include "../support/ItemTree.h"
#include "../support/ScriptedPrompter.h"
#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>

using namespace vtx;
using vtx::test::ScopedPrompter;
using vtx::test::TempTree;

namespace {

const std::string OnDisk = "\x01\x02\x03\x04";

class RepositoryTest : public ::testing::Test {
protected:
    std::shared_ptr<Repository> Folder(const std::string& relative, std::int32_t type = SETTINGS_FOLDER)
    {
        return std::make_shared<Repository>("Settings", m_tree.Folder(relative), type);
    }
    // A settings record changed in memory, so that saving it changes its file.
    static void Edit(const std::shared_ptr<Config>& record)
    {
        const std::uint8_t words[] = {0xfe, 0xca, 0xef, 0xbe, 0x0d, 0xf0};
        record->Image(words, sizeof words);
        record->SetDirty(true);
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
    for (const Case& c : cases) {
        TempTree tree;
        for (const std::string& name : c.present) {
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
    EXPECT_FALSE(m_tree.Exists("settings/log_cfg0.set"));
    EXPECT_FALSE(m_tree.Exists("settings/log_cfg1.set"));

    EXPECT_EQ(folder->NewConfig("Other", static_cast<eDeviceType>(7)), nullptr);
    EXPECT_EQ(folder->GetConfigCount(ANY_DEVICE), 3);
    EXPECT_EQ(folder->GetConfig(0, QRT_7729), first);
    EXPECT_EQ(folder->GetConfig(1, QRT_7729), nullptr);
    EXPECT_EQ(folder->GetConfigCount(QRT_7729), 1);
    EXPECT_EQ(folder->GetConfig(2, ANY_DEVICE), second);
    EXPECT_EQ(folder->GetConfig(3, ANY_DEVICE), nullptr);
    EXPECT_EQ(folder->GetConfig(-1, ANY_DEVICE), nullptr);
}

TEST_F(RepositoryTest, OnlyANewRecordNeverSavedIsTakenBack)
{
    const auto folder = Folder("settings");
    const auto dropped = folder->NewConfig("Dropped", QRT_7729);
    const auto kept = folder->NewConfig("Kept", QRT_7729);
    ASSERT_TRUE(dropped && kept);
    ASSERT_TRUE(kept->Save());

    EXPECT_FALSE(folder->DiscardNewConfig(kept)) << "its file exists";
    EXPECT_FALSE(folder->DiscardNewConfig(nullptr));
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
    const auto second = folder->AddConfig(item);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->FilePath(), m_tree.Path("settings/run1.set"));
    EXPECT_NE(second->GUID(), copy->GUID());
    item->DeviceType(static_cast<eDeviceType>(7));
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

    EXPECT_FALSE(folder->DeleteConfig(unsaved));
    EXPECT_EQ(folder->GetConfig(1, ANY_DEVICE), unsaved);
    EXPECT_FALSE(folder->DeleteConfig(Config::Open(m_tree.Path("settings/a.set"))));
    EXPECT_TRUE(m_tree.Exists("settings/a.set"));
    EXPECT_TRUE(folder->DeleteConfig(saved));
    EXPECT_FALSE(m_tree.Exists("settings/a.set"));
    EXPECT_EQ(folder->GetConfigCount(ANY_DEVICE), 1);
}

TEST_F(RepositoryTest, RefreshKeepsEditedRecordsAndDropsVanishedOnes)
{
    m_tree.File("settings/a.set", OnDisk);
    m_tree.File("settings/b.set", OnDisk);
    const auto folder = Folder("settings");
    const auto edited = folder->GetConfig(0, ANY_DEVICE);
    Edit(edited);
    folder->NewConfig("Never saved", USB2440QRT);
    std::filesystem::remove(m_tree.Path("settings/b.set"));
    m_tree.File("settings/sub/c.set", OnDisk);

    folder->Refresh();
    ASSERT_EQ(folder->GetConfigCount(ANY_DEVICE), 2);
    EXPECT_EQ(folder->GetConfig(0, ANY_DEVICE), edited);
    EXPECT_TRUE(edited->IsDirty());
    EXPECT_EQ(folder->GetConfig(1, ANY_DEVICE)->RelativePath(), "sub/c.set");
    EXPECT_EQ(folder->GetConfig(1, ANY_DEVICE)->Loc().lock(), folder);
}

TEST_F(RepositoryTest, ShutDownAsksOncePerModifiedFileAndWritesOnlyAfterYes)
{
    m_tree.File("settings/a.set", OnDisk);
    m_tree.File("settings/b.set", OnDisk);
    m_tree.File("settings/c.set", OnDisk);
    const auto folder = Folder("settings");
    Edit(folder->GetConfig(0, ANY_DEVICE));
    Edit(folder->GetConfig(2, ANY_DEVICE));

    ScopedPrompter prompter({false, true});
    EXPECT_TRUE(folder->Save(m_tree.Root()));
    ASSERT_EQ(prompter->shown().size(), 2u);
    EXPECT_TRUE(prompter->shown()[0].question);
    EXPECT_EQ(prompter->shown()[0].text, "Do you want to save changes to \na.set?");
    EXPECT_EQ(prompter->shown()[0].caption, "Save Changes...");
    EXPECT_EQ(prompter->shown()[0].icon, Prompter::Icon::None);
    EXPECT_EQ(prompter->shown()[1].text, "Do you want to save changes to \nc.set?");
    EXPECT_EQ(m_tree.Read("settings/a.set"), OnDisk);
    EXPECT_EQ(m_tree.Read("settings/b.set"), OnDisk);
    EXPECT_NE(m_tree.Read("settings/c.set"), OnDisk);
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
    m_tree.File("settings/sub", "in the way");

    // The shut-down stops there: nothing more is asked, the edits are kept.
    ScopedPrompter prompter({true});
    EXPECT_FALSE(folder->Save(m_tree.Root()));
    ASSERT_EQ(prompter->shown().size(), 2u);
    EXPECT_FALSE(prompter->shown()[1].question);
    EXPECT_EQ(prompter->shown()[1].text, "Cannot save sub/a.set.\n\nNot a directory: " + m_tree.Path("settings/sub") + ".");
    EXPECT_EQ(prompter->shown()[1].caption, "Cannot Save sub/a.set");
    EXPECT_EQ(prompter->shown()[1].icon, Prompter::Icon::Error);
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
    ASSERT_NE(folder->AddDataLog(m_tree.File("elsewhere/log00009.dat"), failures), nullptr);
    EXPECT_EQ(vtx::test::Describe(folder->DataLogList(), m_tree.Path("data")),
              (std::vector<std::string>{"run.csv", "log00009.dat", "20100507/", "  20100507/log00001.dat"}));
    const LocationItemPtr kept = folder->DataLogList().front();
    m_tree.File("data/new.dat");
    folder->Refresh();
    EXPECT_EQ(folder->DataLogList().size(), 4u);
    EXPECT_EQ(folder->GetItem(folder->DataLogList(), m_tree.Path("data/run.csv")), kept);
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
        EXPECT_TRUE(batch.failures.empty()) << batch.failures.front().path << ": " << batch.failures.front().reason;
        ASSERT_NE(folder->PlaceDataLogs(batch), nullptr);
        std::vector<std::string> copied;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.Path("data"))) {
            if (entry.is_regular_file())
                copied.push_back(std::filesystem::relative(entry.path(), tree.Path("data")).string());
        }
        std::sort(copied.begin(), copied.end());
        const std::vector<std::string> listed = vtx::test::Describe(folder->DataLogList(), tree.Path("data"));
        ASSERT_EQ(copied.size(), 2u);
        EXPECT_TRUE(nocase_compare(copied[0].substr(copied[0].size() - 8), "d041.dat"));
        EXPECT_TRUE(nocase_compare(copied[1].substr(copied[1].size() - 8), "d041.evt"));
        EXPECT_EQ(listed.back(), copied[0]);
        EXPECT_EQ(tree.Read("data/" + copied[1]), "events");
    }
}

} // namespace
