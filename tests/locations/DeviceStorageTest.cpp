#include "locations/DeviceStorage.h"

#include "logger/Config.h"
#include "logger/USB2440QRTConfig.h"

#include "../support/EndedProcess.h"
#include "../support/FakeVolumes.h"
#include "../support/ItemTree.h"
#include "../support/ReadElsewhere.h"
#include "../support/ScriptedPrompter.h"
#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

using namespace vtx;
using vtx::test::Describe;
using vtx::test::ReadElsewhere;
using vtx::test::ScopedPrompter;
using vtx::test::TempTree;
using Lines = std::vector<std::string>;

namespace {

// A settings record of the given model holding a small image, so it can be
// written whatever the record makes of its settings.
std::shared_ptr<qrt7700::USB2440QRTConfig> Settings(eDeviceType type, const std::string& folder = {},
    const std::string& fileName = {})
{
    auto settings = std::make_shared<qrt7700::USB2440QRTConfig>(type);
    settings->DeviceType(type);
    const std::uint8_t leadWord[] = {0x01, 0x00};
    settings->Image(leadWord, sizeof leadWord);
    if (!folder.empty()) {
        settings->FileDirectory(folder);
        settings->FileName(fileName);
    }
    return settings;
}

class DeviceStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = m_tree.Folder("CARD");
        m_volumes->AddCard(m_root, "LOG", 0x1234ABCD);
        m_previous = Volumes::Install(m_volumes);
        m_drive = std::make_shared<DeviceStorage>("card", m_root, USB2440QRT);
    }
    void TearDown() override { Volumes::Install(m_previous); }

    // Writes a settings file on the card (or anywhere below the temporary tree).
    std::string WriteSettings(const std::string& relative)
    {
        const std::string path = m_tree.Path(relative);
        auto settings = Settings(QRT_7729, std::filesystem::path(path).parent_path().string(),
            std::filesystem::path(path).filename().string());
        EXPECT_TRUE(settings->Save());
        return path;
    }
    Lines DataFiles() { return Describe(m_drive->DataLogList(), m_root); }
    LocationItemPtr Listed(const std::string& relative) { return m_drive->GetItem(m_drive->DataLogList(), m_tree.Path(relative)); }

    // Settings named name as the card's "log_cfg.set".
    void WriteNamedSettings(const std::string& name)
    {
        qrt7700::USB2440QRTConfig settings(QRT_7729);
        settings.Name(name);
        ASSERT_TRUE(settings.Save(m_root + "/log_cfg.set"));
    }
    // Settings "Daily" and two recordings.
    void WriteCard()
    {
        WriteNamedSettings("Daily");
        m_tree.File("CARD/20100507/log00001.dat", "first");
        m_tree.File("CARD/20100507/log00002.dat", "second");
    }

    TempTree m_tree;
    std::string m_root;
    std::shared_ptr<FakeVolumes> m_volumes = std::make_shared<FakeVolumes>();
    std::shared_ptr<Volumes> m_previous;
    std::shared_ptr<DeviceStorage> m_drive;
};

} // namespace

TEST_F(DeviceStorageTest, NameAndListsFollowTheCard)
{
    WriteSettings("CARD/log_cfg.set");
    m_tree.File("CARD/20100507/log00001.dat");
    EXPECT_EQ(m_drive->Type(), SD_DRIVE);
    EXPECT_EQ(m_drive->Path(), m_root);

    EXPECT_TRUE(m_drive->Ready());
    EXPECT_EQ(m_drive->Name(), "LOG[" + m_root + "]");
    EXPECT_EQ(m_drive->Location::Name(), "LOG");
    EXPECT_EQ(DataFiles(), (Lines{"20100507/", "  20100507/log00001.dat"}));
    ASSERT_TRUE(m_drive->GetConfig());
    EXPECT_EQ(m_drive->GetConfig()->FilePath(), m_root + "/log_cfg.set");
    EXPECT_EQ(m_drive->GetConfig()->Loc().lock(), m_drive);

    m_volumes->SetReady(m_root, false);
    EXPECT_FALSE(m_drive->Ready());
    EXPECT_EQ(m_drive->Name(), "[" + m_root + "]");
    EXPECT_TRUE(m_drive->DataLogList().empty());
    EXPECT_FALSE(m_drive->GetConfig());
    m_drive->Refresh();
    m_volumes->SetReady(m_root, true);
    EXPECT_TRUE(m_drive->Ready());
    EXPECT_EQ(DataFiles(), (Lines{"20100507/", "  20100507/log00001.dat"}));

    // A label of one character names the drive by its path; the display keeps the label.
    m_volumes->AddCard(m_root, "X", 7);
    EXPECT_EQ(m_drive->Name(), "X[" + m_root + "]");
    EXPECT_EQ(m_drive->Location::Name(), m_root);
    m_volumes->AddCard(m_root, "", 7);
    EXPECT_EQ(m_drive->Name(), "[" + m_root + "]");
}

TEST_F(DeviceStorageTest, ReadsEveryMountedCardAnewWhateverItsSerialNumber)
{
    m_volumes->SetSerialNumber(m_root, 0);
    m_tree.File("CARD/20100507/log00001.dat", "first recording");
    EXPECT_EQ(DataFiles(), (Lines{"20100507/", "  20100507/log00001.dat"}));
    const LocationItemPtr folder = m_drive->DataLogList().front();
    const LocationItemPtr first = folder->Children().front();

    // The same mount: what changed on it shows after an explicit refresh,
    // which keeps what did not change.
    m_tree.File("CARD/20100507/log00002.dat");
    EXPECT_EQ(DataFiles().size(), 2u);
    m_drive->Refresh();
    EXPECT_EQ(DataFiles(), (Lines{"20100507/", "  20100507/log00002.dat", "  20100507/log00001.dat"}));
    EXPECT_EQ(m_drive->DataLogList().front(), folder);
    EXPECT_EQ(m_drive->GetItem(m_drive->DataLogList(), first->FilePath()), first);

    // Taken out, recorded on (a name used again) and put back, the same card
    // is read anew, with a readiness test while it was out and without one.
    for (const bool testedWhileOut : {true, false}) {
        SCOPED_TRACE(testedWhileOut);
        const LocationItemPtr before = m_drive->GetItem(m_drive->DataLogList(), first->FilePath());
        m_volumes->SetReady(m_root, false);
        if (testedWhileOut)
            EXPECT_FALSE(m_drive->Ready());
        m_tree.File(testedWhileOut ? "CARD/20100508/log00003.dat" : "CARD/20100508/log00004.dat");
        m_tree.File("CARD/20100507/log00001.dat", testedWhileOut ? "second" : "third recording");
        m_volumes->SetReady(m_root, true);
        const Lines files = DataFiles();
        EXPECT_NE(std::find(files.begin(), files.end(), testedWhileOut ? "  20100508/log00003.dat" : "  20100508/log00004.dat"),
            files.end());
        const LocationItemPtr after = m_drive->GetItem(m_drive->DataLogList(), first->FilePath());
        ASSERT_TRUE(after);
        EXPECT_NE(after, before);
        EXPECT_TRUE(after->Unchanged());
    }
    EXPECT_EQ(m_volumes->Volume(m_root).serialNumber, 0u);
}

TEST_F(DeviceStorageTest, ADriveWithoutItsCardHoldsNothingAndItsSettingsAreNotWritten)
{
    WriteSettings("CARD/log_cfg.set");
    m_tree.File("CARD/20100507/log00001.dat");
    const std::shared_ptr<Config> settings = m_drive->GetConfig();
    ASSERT_TRUE(settings);
    const std::string onCard = m_tree.Read("CARD/log_cfg.set");

    // The card goes; its mount-point folder stays with the files the card showed.
    m_volumes->SetReady(m_root, false);
    EXPECT_FALSE(m_drive->Ready());
    EXPECT_FALSE(m_drive->GetConfig());
    EXPECT_TRUE(m_drive->DataLogList().empty());
    std::filesystem::remove(m_root + "/log_cfg.set");
    settings->Name("Edited");
    settings->SetDirty(true);
    EXPECT_FALSE(settings->Save());
    EXPECT_FALSE(m_tree.Exists("CARD/log_cfg.set"));
    EXPECT_TRUE(settings->IsDirty());

    // Back in, the card's own file is read; the record of before is no longer its record.
    m_tree.File("CARD/log_cfg.set", onCard);
    m_volumes->SetReady(m_root, true);
    ASSERT_TRUE(m_drive->GetConfig());
    EXPECT_NE(m_drive->GetConfig(), settings);
    EXPECT_FALSE(settings->Save());
    EXPECT_EQ(m_tree.Read("CARD/log_cfg.set"), onCard);
    EXPECT_TRUE(m_drive->GetConfig()->Save());
}

TEST_F(DeviceStorageTest, DeployWritesLogCfgWithANewGuidBesideAnotherSettingsFile)
{
    WriteSettings("CARD/other.set");
    const std::string other = m_tree.Read("CARD/other.set");
    ASSERT_TRUE(m_drive->GetConfig());
    EXPECT_EQ(m_drive->GetConfig()->FileName(), "other");

    auto source = Settings(QRT_7729, m_tree.Folder("settings"), "mine.set");
    source->GUID("{00000000-0000-0000-0000-000000000001}");
    source->Name("Field test");
    source->SetDirty(true);
    const std::shared_ptr<Config> deployed = m_drive->SetConfig(source);
    ASSERT_TRUE(deployed);
    EXPECT_TRUE(m_tree.Exists("CARD/log_cfg.set"));
    EXPECT_EQ(m_tree.Read("CARD/other.set"), other);
    EXPECT_EQ(deployed, m_drive->GetConfig());
    EXPECT_EQ(deployed->FilePath(), m_root + "/log_cfg.set");
    EXPECT_EQ(deployed->RelativePath(), "log_cfg.set");
    EXPECT_EQ(deployed->Name(), "Field test");
    EXPECT_EQ(deployed->DeviceType(), QRT_7729);
    EXPECT_EQ(deployed->GUID().size(), 38u);
    EXPECT_NE(deployed->GUID(), source->GUID());
    EXPECT_FALSE(deployed->IsDirty());
    // The source is neither moved nor saved.
    EXPECT_EQ(source->FilePath(), m_tree.Path("settings/mine.set"));
    EXPECT_TRUE(source->IsDirty());
    EXPECT_FALSE(m_tree.Exists("settings/mine.set"));

    // Read again, the card shows the file its logger reads.
    m_drive->Refresh();
    EXPECT_EQ(m_drive->GetConfig()->FileName(), "log_cfg");
}

TEST_F(DeviceStorageTest, DeployRefusesWithoutCardUnsupportedModelsAndFailedWrites)
{
    m_volumes->SetReady(m_root, false);
    EXPECT_FALSE(m_drive->SetConfig(Settings(QRT_7729)));
    EXPECT_FALSE(m_drive->NewConfig("new", QRT_7729));
    EXPECT_FALSE(m_drive->AddConfig(WriteSettings("settings/a.set")));
    EXPECT_FALSE(m_tree.Exists("CARD/log_cfg.set"));

    m_volumes->SetReady(m_root, true);
    EXPECT_FALSE(m_drive->SetConfig(Settings(static_cast<eDeviceType>(7))));
    EXPECT_FALSE(m_drive->SetConfig(nullptr));
    EXPECT_FALSE(m_drive->NewConfig("new", static_cast<eDeviceType>(7)));
    EXPECT_FALSE(m_tree.Exists("CARD/log_cfg.set"));

    // A write that fails is no deployment, and the card keeps what it showed.
    WriteSettings("CARD/other.set");
    m_drive->Refresh();
    const std::shared_ptr<Config> before = m_drive->GetConfig();
    m_tree.Folder("CARD/log_cfg.set");
    EXPECT_FALSE(m_drive->SetConfig(Settings(QRT_7729)));
    EXPECT_EQ(m_drive->GetConfig(), before);
}

TEST_F(DeviceStorageTest, AddConfigCopiesButNeverOverwrites)
{
    const std::string source = WriteSettings("settings/run.set");
    EXPECT_FALSE(m_drive->AddConfig(m_tree.Path("settings/missing.set")));

    const std::shared_ptr<Config> added = m_drive->AddConfig(source);
    ASSERT_TRUE(added);
    EXPECT_EQ(added, m_drive->GetConfig());
    EXPECT_EQ(added->FilePath(), m_root + "/log_cfg.set");
    EXPECT_EQ(added->GUID().size(), 38u);
    EXPECT_EQ(added->Loc().lock(), m_drive);
    EXPECT_EQ(m_tree.Read("CARD/log_cfg.set"), m_tree.Read("settings/run.set"));

    const std::string deployed = m_tree.Read("CARD/log_cfg.set");
    m_tree.File("settings/other.set", "different");
    EXPECT_FALSE(m_drive->AddConfig(m_tree.Path("settings/other.set")));
    EXPECT_EQ(m_tree.Read("CARD/log_cfg.set"), deployed);
    EXPECT_EQ(m_drive->GetConfig(), added);
}

TEST_F(DeviceStorageTest, NewAndDeletedSettings)
{
    const std::shared_ptr<Config> made = m_drive->NewConfig("Bench", QRT_7727);
    ASSERT_TRUE(made);
    EXPECT_EQ(m_drive->GetConfig(), made);
    EXPECT_EQ(made->FilePath(), m_root + "/log_cfg.set");
    EXPECT_EQ(made->Name(), "Bench");
    EXPECT_EQ(made->DeviceType(), QRT_7727);
    EXPECT_EQ(made->GUID().size(), 38u);
    EXPECT_FALSE(m_tree.Exists("CARD/log_cfg.set"));

    WriteSettings("CARD/log_cfg.set");
    m_drive->Refresh();
    const std::shared_ptr<Config> onCard = m_drive->GetConfig();
    ASSERT_TRUE(onCard);
    EXPECT_FALSE(m_drive->DeleteConfig(Settings(QRT_7729, m_root, "log_cfg.set")));
    EXPECT_TRUE(m_tree.Exists("CARD/log_cfg.set"));

    m_volumes->SetReady(m_root, false);
    EXPECT_FALSE(m_drive->DeleteConfig(onCard));
    // Put back, the card is read anew: the record of before is not its record.
    m_volumes->SetReady(m_root, true);
    EXPECT_FALSE(m_drive->DeleteConfig(onCard));
    EXPECT_TRUE(m_tree.Exists("CARD/log_cfg.set"));
    EXPECT_TRUE(m_drive->DeleteConfig(m_drive->GetConfig()));
    EXPECT_FALSE(m_tree.Exists("CARD/log_cfg.set"));
    EXPECT_FALSE(m_drive->GetConfig());
}

TEST_F(DeviceStorageTest, ATakenBackNewRecordShowsTheCardsOwnSettingsAgain)
{
    WriteSettings("CARD/log_cfg.set");
    m_drive->Refresh();
    const std::shared_ptr<Config> onCard = m_drive->GetConfig();
    ASSERT_TRUE(onCard);
    const std::shared_ptr<Config> made = m_drive->NewConfig("Dropped", QRT_7727);
    ASSERT_EQ(m_drive->GetConfig(), made);

    EXPECT_FALSE(m_drive->DiscardNewConfig(onCard));
    EXPECT_TRUE(m_drive->DiscardNewConfig(made));
    EXPECT_EQ(m_drive->GetConfig(), onCard);
    EXPECT_FALSE(m_drive->DiscardNewConfig(made));
    EXPECT_EQ(m_drive->GetConfig(), onCard);
}

// A new record is still being made while its card is out: it is not lost,
// no other card takes it, and its own card, put back, does.
TEST_F(DeviceStorageTest, ANewRecordNeverWrittenWaitsForItsOwnCard)
{
    WriteSettings("CARD/log_cfg.set");
    const std::shared_ptr<Config> made = m_drive->NewConfig("New", QRT_7729);
    ASSERT_TRUE(made);
    made->Description("entered");
    made->SetDirty(true);

    m_volumes->SetReady(m_root, false);
    EXPECT_FALSE(m_drive->Ready());
    EXPECT_FALSE(made->Save());
    EXPECT_EQ(made->SaveError(), "There is no card in the drive " + m_root);
    EXPECT_TRUE(m_drive->TakeLostSettings().empty());

    // Another card in the same reader.
    m_volumes->SetSerialNumber(m_root, 0x5678);
    m_volumes->SetReady(m_root, true);
    ASSERT_TRUE(m_drive->GetConfig());
    EXPECT_NE(m_drive->GetConfig(), made);
    EXPECT_FALSE(made->Save());
    EXPECT_EQ(made->SaveError(), "The card in the drive " + m_root + " is not the card these settings were made for");

    // Its own card again, as a new mount.
    m_volumes->SetReady(m_root, false);
    m_volumes->SetSerialNumber(m_root, 0x1234ABCD);
    m_volumes->SetReady(m_root, true);
    EXPECT_EQ(m_drive->GetConfig(), made);
    EXPECT_EQ(made->Description(), "entered");
    ASSERT_TRUE(made->Save());
    const auto written = Config::Open(m_root + "/log_cfg.set");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->Name(), "New");

    // Written, it is a record like any other: its unsaved changes go with its card.
    made->Description("later");
    made->SetDirty(true);
    m_volumes->SetReady(m_root, false);
    EXPECT_FALSE(m_drive->Ready());
    EXPECT_EQ(m_drive->TakeLostSettings(), std::vector<std::shared_ptr<Config>>{made});
    m_volumes->SetReady(m_root, true);
    EXPECT_NE(m_drive->GetConfig(), made);
}

// Taken back while its card is out, the new record does not come back with the card.
TEST_F(DeviceStorageTest, ANewRecordTakenBackWithoutItsCardStaysGone)
{
    WriteSettings("CARD/log_cfg.set");
    const std::shared_ptr<Config> made = m_drive->NewConfig("New", QRT_7729);
    m_volumes->SetReady(m_root, false);
    EXPECT_FALSE(m_drive->Ready());
    EXPECT_TRUE(m_drive->DiscardNewConfig(made));
    m_volumes->SetReady(m_root, true);
    ASSERT_TRUE(m_drive->GetConfig());
    EXPECT_NE(m_drive->GetConfig(), made);
    EXPECT_FALSE(m_drive->DiscardNewConfig(made));
}

TEST_F(DeviceStorageTest, TakesNoDataFilesAndDeletesNothingWithoutTheCard)
{
    m_tree.File("CARD/20100507/log00001.dat");
    m_tree.File("CARD/20100507/log00001.evt");
    const std::string outside = m_tree.File("elsewhere/log00009.dat");
    ASSERT_EQ(DataFiles().size(), 2u);
    const LocationItemPtr file = m_drive->DataLogList().front()->Children().front();

    LocationItemPtr item = std::make_shared<LocationItem>();
    item->FileName(outside);
    EXPECT_FALSE(m_drive->AddDataLog(item));
    EXPECT_FALSE(m_tree.Exists("CARD/log00009.dat"));

    m_volumes->SetReady(m_root, false);
    EXPECT_FALSE(m_drive->DeleteDataLog(file));
    EXPECT_TRUE(m_tree.Exists("CARD/20100507/log00001.dat"));
}

TEST_F(DeviceStorageTest, ShutDownOffersToSaveEditedSettingsOfAPresentCardOnlyAndTellsThoseLost)
{
    WriteSettings("CARD/log_cfg.set");
    const std::shared_ptr<Config> settings = m_drive->GetConfig();
    ASSERT_TRUE(settings);
    {
        ScopedPrompter prompter;  // clean settings: no question
        EXPECT_TRUE(m_drive->Save("/unused"));
        EXPECT_TRUE(prompter->shown().empty());
    }
    settings->SetDirty(true);
    {
        ScopedPrompter prompter({false});
        EXPECT_TRUE(m_drive->Save("/unused"));
        ASSERT_EQ(prompter->shown().size(), 1u);
        EXPECT_EQ(prompter->shown()[0].text, "Do you want to save changes to \nlog_cfg.set?");
        EXPECT_EQ(prompter->shown()[0].caption, "Save Changes...");
        EXPECT_EQ(prompter->shown()[0].icon, Prompter::Icon::None);
        EXPECT_TRUE(settings->IsDirty());
    }
    {
        ScopedPrompter prompter({true});
        std::filesystem::remove(m_root + "/log_cfg.set");
        EXPECT_TRUE(m_drive->Save("/unused"));
        EXPECT_EQ(prompter->shown().size(), 1u);
        EXPECT_FALSE(settings->IsDirty());
        EXPECT_TRUE(m_tree.Exists("CARD/log_cfg.set"));
    }
    {
        // A save that fails is told with its reason, and stops the shut-down.
        ScopedPrompter prompter({true});
        settings->SetDirty(true);
        std::filesystem::remove(m_root + "/log_cfg.set");
        m_tree.Folder("CARD/log_cfg.set");
        EXPECT_FALSE(m_drive->Save("/unused"));
        ASSERT_EQ(prompter->shown().size(), 2u);
        EXPECT_FALSE(prompter->shown()[1].question);
        EXPECT_EQ(prompter->shown()[1].text, "Cannot save log_cfg.set.\n\nIs a directory.");
        EXPECT_EQ(prompter->shown()[1].caption, "Cannot Save log_cfg.set");
        EXPECT_EQ(prompter->shown()[1].icon, Prompter::Icon::Error);
        EXPECT_TRUE(settings->IsDirty());
    }
    {
        // Without the card nothing is asked, but the edits that went with it
        // are told as lost, once; put back, the card is read anew and its
        // record has no edits to offer.
        m_volumes->SetReady(m_root, false);
        ScopedPrompter prompter;
        EXPECT_TRUE(m_drive->Save("/unused"));
        ASSERT_EQ(prompter->shown().size(), 1u);
        EXPECT_FALSE(prompter->shown()[0].question);
        EXPECT_EQ(prompter->shown()[0].text,
            "The card was removed from " + m_root + " before the changes to log_cfg.set were saved. They are lost.");
        EXPECT_EQ(prompter->shown()[0].caption, "Changes Lost");
        EXPECT_EQ(prompter->shown()[0].icon, Prompter::Icon::Warning);
        EXPECT_TRUE(m_drive->Save("/unused"));
        EXPECT_EQ(prompter->shown().size(), 1u);
        std::filesystem::remove(m_root + "/log_cfg.set");
        WriteSettings("CARD/log_cfg.set");
        m_volumes->SetReady(m_root, true);
        m_drive->Save("/unused");
        EXPECT_EQ(prompter->shown().size(), 1u);
    }
}

// Answers Yes to the shut-down question after the card was pulled while it
// was open, as the window's question lets drive events in; records messages.
class PullWhileAsking final : public Prompter {
public:
    explicit PullWhileAsking(std::function<void()> pull) : m_pull(std::move(pull)) {}
    bool AskYesNo(const std::string&, const std::string&, Icon) override
    {
        m_pull();
        return true;
    }
    bool AskYesNoDefaultNo(const std::string&, const std::string&, Icon) override { return false; }
    void Message(const std::string& text, const std::string& caption, Icon) override
    {
        messages.push_back(caption + ": " + text);
    }
    Lines messages;

private:
    std::function<void()> m_pull;
};

TEST_F(DeviceStorageTest, ACardPulledWhileShutDownAsksTakesTheChangesAndTheShutDownGoesOn)
{
    const std::string lost = "Changes Lost: The card was removed from " + m_root
        + " before the changes to log_cfg.set were saved. They are lost.";
    // The window may have told the loss already when it learnt of the card's going.
    for (const bool toldByTheWindow : {false, true}) {
        SCOPED_TRACE(toldByTheWindow);
        WriteSettings("CARD/log_cfg.set");
        const std::shared_ptr<Config> settings = m_drive->GetConfig();
        ASSERT_TRUE(settings);
        settings->SetDirty(true);
        const auto prompter = std::make_shared<PullWhileAsking>([&] {
            m_volumes->SetReady(m_root, false);
            m_drive->Ready(false);
            if (toldByTheWindow)
                EXPECT_EQ(m_drive->TakeLostSettings().size(), 1u);
        });
        Prompter::Install(prompter);
        EXPECT_TRUE(m_drive->Save("/unused"));
        Prompter::Install(nullptr);
        EXPECT_EQ(prompter->messages, toldByTheWindow ? Lines{} : Lines{lost});
        EXPECT_TRUE(settings->IsDirty());
        m_volumes->SetReady(m_root, true);
        ASSERT_TRUE(m_drive->GetConfig());
        EXPECT_FALSE(m_drive->GetConfig()->IsDirty());
        std::filesystem::remove(m_root + "/log_cfg.set");
    }
}

TEST_F(DeviceStorageTest, ListsMountedRemovableFatVolumesOnly)
{
    struct Card {
        const char* folder;
        const char* label;
        const char* fileSystem;
        bool ready;
        bool removable;
    };
    const Card cards[] = {
        {"fat32", "LOG", "FAT32", true, true},
        {"fat16", "OLD", "FAT", true, true},
        {"exfat", "BIG", "exFAT", true, true},
        {"ntfs", "WIN", "NTFS", true, true},
        {"ext4", "LINUX", "ext4", true, true},
        {"empty", "GONE", "FAT32", false, true},
        {"fixed", "DISK", "FAT32", true, false},
    };
    auto volumes = std::make_shared<FakeVolumes>();
    for (const Card& card : cards) {
        volumes->AddCard(m_tree.Folder(card.folder), card.label, 42, card.fileSystem);
        volumes->SetReady(m_tree.Path(card.folder), card.ready);
        volumes->SetRemovable(m_tree.Path(card.folder), card.removable);
    }
    Volumes::Install(volumes);

    const std::vector<_DRIVE_INFO_> drives = DeviceStorage::EnumerateRemovableDrives();
    const std::vector<_DRIVE_INFO_> expected = {
        {"LOG", m_tree.Path("fat32"), 42, "FAT32", true},
        {"OLD", m_tree.Path("fat16"), 42, "FAT", true},
        {"BIG", m_tree.Path("exfat"), 42, "exFAT", true},
    };
    EXPECT_EQ(drives, expected);
}

// A card read begun by the drive, run on another thread and taken back in:
// what it lists, what it keeps of an earlier listing, and that it is not
// taken in over a card or a list that changed meanwhile.
TEST_F(DeviceStorageTest, TheReadinessTestLeavesTheReadingToARunElsewhere)
{
    WriteCard();
    ASSERT_TRUE(m_drive->Ready());
    EXPECT_TRUE(m_drive->NeedsRead());
    // Written after the readiness test, read by the run: the test read nothing.
    m_tree.File("CARD/20100508/log00003.dat");
    const std::shared_ptr<LocationRead> read = m_drive->BeginRead(LocationRead::Mode::Anew);
    ASSERT_TRUE(read);
    EXPECT_EQ(ReadElsewhere(*read), 3);
    ASSERT_TRUE(m_drive->EndRead(*read));
    EXPECT_FALSE(m_drive->NeedsRead());
    EXPECT_EQ(DataFiles(), (Lines{"20100508/", "  20100508/log00003.dat", "20100507/", "  20100507/log00002.dat",
                                  "  20100507/log00001.dat"}));
    EXPECT_EQ(Listed("CARD/20100507/log00001.dat")->Loc().lock(), m_drive);
    ASSERT_TRUE(m_drive->GetConfig());
    EXPECT_EQ(m_drive->GetConfig()->Name(), "Daily");
    EXPECT_EQ(m_drive->GetConfig()->Loc().lock(), m_drive);

    // Without a card there is nothing to read.
    m_volumes->SetReady(m_root, false);
    EXPECT_FALSE(m_drive->BeginRead(LocationRead::Mode::Anew));
    EXPECT_FALSE(m_drive->NeedsRead());
}

// Read again, the card keeps the objects of what did not change, its
// settings record among them while the record's file is unchanged.
TEST_F(DeviceStorageTest, AReadAgainKeepsWhatDidNotChange)
{
    WriteCard();
    for (const LocationRead::Mode mode : {LocationRead::Mode::Anew, LocationRead::Mode::Kept}) {
        SCOPED_TRACE(mode == LocationRead::Mode::Kept ? "kept" : "anew");
        m_drive->Refresh();
        const LocationItemPtr folder = m_drive->DataLogList().at(0);
        const LocationItemPtr unchanged = Listed("CARD/20100507/log00001.dat");
        ASSERT_TRUE(unchanged);
        const std::shared_ptr<Config> settings = m_drive->GetConfig();
        ASSERT_TRUE(settings);
        m_tree.File("CARD/20100507/log00002.dat", "rewritten, longer");
        const LocationItemPtr rewritten = Listed("CARD/20100507/log00002.dat");

        const std::shared_ptr<LocationRead> read = m_drive->BeginRead(mode);
        m_tree.File("CARD/20100507/log00004.dat");
        ReadElsewhere(*read);
        ASSERT_TRUE(m_drive->EndRead(*read));
        EXPECT_EQ(DataFiles(), (Lines{"20100507/", "  20100507/log00004.dat", "  20100507/log00002.dat",
                                      "  20100507/log00001.dat"}));
        EXPECT_EQ(m_drive->DataLogList().at(0), folder);
        EXPECT_EQ(Listed("CARD/20100507/log00001.dat"), unchanged);
        EXPECT_NE(Listed("CARD/20100507/log00002.dat"), rewritten);
        EXPECT_EQ(m_drive->GetConfig(), settings);
        std::filesystem::remove(m_tree.Path("CARD/20100507/log00004.dat"));
    }
}

// However a read of the card starts (Refresh, a read run elsewhere anew as
// Refresh, "Refresh during a read" and a card's arrival begin it, or a
// recheck), and whether the edit came before or while it ran, the record with
// unsaved changes is still the card's record afterwards, edits and all, and
// nothing is told lost. Where its file was changed from outside meanwhile,
// the save asks before replacing it. A record without edits follows its file.
TEST_F(DeviceStorageTest, UnsavedChangesOutlastEveryReadOfTheCard)
{
    enum class Start { Refresh, Anew, Kept };
    enum class Edit { None, Before, During };
    struct Case {
        const char* what;
        Start start;
        Edit edit;
        bool changedOutside;
        // Saved after the read ran, before it was taken in.
        bool savedMeanwhile;
    };
    const Case cases[] = {
        {"Refresh, edited before", Start::Refresh, Edit::Before, false, false},
        {"Refresh, edited before, the file changed", Start::Refresh, Edit::Before, true, false},
        {"read anew, edited before", Start::Anew, Edit::Before, false, false},
        {"read anew, edited during", Start::Anew, Edit::During, false, false},
        {"read anew, edited during, the file changed", Start::Anew, Edit::During, true, false},
        {"read anew, edited and saved during", Start::Anew, Edit::During, false, true},
        {"recheck, edited during, the file changed", Start::Kept, Edit::During, true, false},
        {"read anew, no edit, the file changed", Start::Anew, Edit::None, true, false},
        {"recheck, no edit, the file changed", Start::Kept, Edit::None, true, false},
        {"Refresh, no edit, the file changed", Start::Refresh, Edit::None, true, false},
    };
    const std::string file = m_root + "/log_cfg.set";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteNamedSettings("Daily");
        // A card put in: its settings read first, its data files not yet, so
        // the read that follows is the one its arrival begins.
        ASSERT_TRUE(m_volumes->Remount(m_root));
        const std::shared_ptr<Config> settings = m_drive->GetConfig();
        ASSERT_TRUE(settings);
        ASSERT_EQ(settings->Name(), "Daily");
        ASSERT_TRUE(m_drive->NeedsRead());
        const auto edit = [&] {
            settings->Name("Daily edited");
            settings->SetDirty(true);
        };
        const auto changeOutside = [&] {
            qrt7700::USB2440QRTConfig other(QRT_7729);
            other.Name("Outside");
            ASSERT_TRUE(other.Save(file));
        };

        if (c.edit == Edit::Before)
            edit();
        if (c.start == Start::Refresh) {
            if (c.changedOutside)
                changeOutside();
            m_drive->Refresh();
        } else {
            const std::shared_ptr<LocationRead> read =
                m_drive->BeginRead(c.start == Start::Anew ? LocationRead::Mode::Anew : LocationRead::Mode::Kept);
            ASSERT_TRUE(read);
            if (c.changedOutside)
                changeOutside();
            std::thread worker([&] { read->Run(); });
            if (c.edit == Edit::During)
                edit();
            worker.join();
            if (c.savedMeanwhile) {
                ASSERT_TRUE(settings->Save());
            }
            EXPECT_TRUE(m_drive->EndRead(*read));
        }

        const bool edited = c.edit != Edit::None;
        const std::shared_ptr<Config> shown = m_drive->GetConfig();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown == settings, edited);
        EXPECT_EQ(shown->Name(), edited ? "Daily edited" : "Outside");
        EXPECT_EQ(shown->IsDirty(), edited && !c.savedMeanwhile);
        EXPECT_TRUE(m_drive->TakeLostSettings().empty());
        if (!edited)
            continue;
        ScopedPrompter prompter({true});
        EXPECT_TRUE(settings->Save());
        if (c.changedOutside) {
            ASSERT_EQ(prompter->shown().size(), 1u);
            EXPECT_EQ(prompter->shown()[0].text,
                "log_cfg.set was changed on disk after it was opened. Replace it with these settings?");
        } else {
            EXPECT_TRUE(prompter->shown().empty());
        }
        const auto written = Config::Open(file);
        ASSERT_TRUE(written);
        EXPECT_EQ(written->Name(), "Daily edited");
    }
}

// A write cut off on the card (a card pulled mid-deploy, the program killed)
// leaves a hidden temporary in its root that nothing else would ever remove:
// every read of the card clears it. One of a write still running stays.
TEST_F(DeviceStorageTest, AReadClearsTheTemporariesOfWritesCutOffOnTheCard)
{
    WriteCard();
    const std::string stale = ".log_cfg.set." + std::to_string(vtx::test::EndedProcess()) + "-3.tmp";
    const std::string live = ".log_cfg.set." + std::to_string(::getpid()) + "-4.tmp";
    struct Read {
        const char* what;
        std::optional<LocationRead::Mode> mode;  // none: Refresh
    };
    for (const Read& r : {Read{"Refresh", std::nullopt}, Read{"read anew", LocationRead::Mode::Anew},
                          Read{"recheck", LocationRead::Mode::Kept}}) {
        SCOPED_TRACE(r.what);
        m_tree.File("CARD/" + stale, "half a deploy");
        m_tree.File("CARD/" + live, "a deploy going on");
        if (!r.mode) {
            m_drive->Refresh();
        } else {
            const std::shared_ptr<LocationRead> read = m_drive->BeginRead(*r.mode);
            ASSERT_TRUE(read);
            ReadElsewhere(*read);
            EXPECT_TRUE(m_drive->EndRead(*read));
        }
        EXPECT_FALSE(m_tree.Exists("CARD/" + stale));
        EXPECT_TRUE(m_tree.Exists("CARD/" + live));
        ASSERT_TRUE(m_drive->GetConfig());
        EXPECT_EQ(m_drive->GetConfig()->Name(), "Daily");
    }
}

// A read is not taken in over another card, nor over a list the drive changed
// while it ran; the list the drive changed keeps the change.
TEST_F(DeviceStorageTest, AReadIsNotTakenInOverWhatChangedMeanwhile)
{
    WriteCard();
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        bool cancelled;
        bool taken;
        bool needsRead;
        Lines files;
        const char* settings;
    };
    const Lines both{"20100507/", "  20100507/log00002.dat", "  20100507/log00001.dat"};
    const Case cases[] = {
        {"the card mounted again, recorded on", [this] {
             m_tree.File("CARD/20100508/log00009.dat");
             m_volumes->SetReady(m_root, false);
             m_volumes->SetReady(m_root, true);
         }, false, false, true,
         {"20100508/", "  20100508/log00009.dat", "20100507/", "  20100507/log00002.dat", "  20100507/log00001.dat"},
         "Daily"},
        {"the card taken out", [this] { m_volumes->SetReady(m_root, false); }, false, false, false,
         {}, nullptr},
        {"the read cancelled", [] {}, true, false, true, both, "Daily"},
        {"settings deployed: the data files are taken in", [this] {
             const auto deployed = std::make_shared<qrt7700::USB2440QRTConfig>(QRT_7729);
             deployed->Name("Deployed");
             ASSERT_TRUE(m_drive->SetConfig(deployed));
         }, false, true, false, both, "Deployed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_volumes->AddCard(m_root, "LOG", 0x1234ABCD);
        WriteNamedSettings("Daily");
        std::filesystem::remove_all(m_tree.Path("CARD/20100508"));
        ASSERT_TRUE(m_drive->Ready());
        const std::shared_ptr<LocationRead> read = m_drive->BeginRead(LocationRead::Mode::Anew);
        ASSERT_TRUE(read);
        std::atomic<bool> cancel{c.cancelled};
        c.meanwhile();
        ReadElsewhere(*read, &cancel);
        EXPECT_EQ(m_drive->EndRead(*read), c.taken);
        EXPECT_EQ(m_drive->NeedsRead(), c.needsRead);
        EXPECT_EQ(DataFiles(), c.files);
        const std::shared_ptr<Config> settings = m_drive->GetConfig();
        EXPECT_EQ(settings ? settings->Name() : "", c.settings ? c.settings : "");
    }
}

// A data file deleted while a read of the card ran stays deleted: the read,
// begun before, is not taken in over the list.
TEST_F(DeviceStorageTest, AFileDeletedDuringAReadIsNotListedAgain)
{
    WriteCard();
    ASSERT_EQ(DataFiles().size(), 3u);
    const std::shared_ptr<LocationRead> read = m_drive->BeginRead(LocationRead::Mode::Kept);
    ReadElsewhere(*read);
    ASSERT_TRUE(m_drive->DeleteDataLog(Listed("CARD/20100507/log00001.dat")));
    EXPECT_TRUE(m_drive->EndRead(*read));
    EXPECT_EQ(DataFiles(), (Lines{"20100507/", "  20100507/log00002.dat"}));
    EXPECT_FALSE(m_tree.Exists("CARD/20100507/log00001.dat"));
}
