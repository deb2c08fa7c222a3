#include "locations/DeviceStorage.h"

#include "logger/Config.h"
#include "logger/USB2440QRTConfig.h"

#include "../support/FakeVolumes.h"
#include "../support/ItemTree.h"
#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// A card read begun by the drive, run on another thread and taken back in:
// what it lists, what it keeps of an earlier listing, and that it is not
// taken in over a card or a list that changed meanwhile.
using namespace vtx;
using vtx::test::Describe;
using vtx::test::TempTree;
using Lines = std::vector<std::string>;

namespace {

class CardReadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = m_tree.Folder("CARD");
        WriteSettings("Daily");
        m_tree.File("CARD/20100507/log00001.dat", "first");
        m_tree.File("CARD/20100507/log00002.dat", "second");
        m_volumes->AddCard(m_root, "LOG", 0x1234ABCD);
        m_previous = Volumes::Install(m_volumes);
        m_drive = std::make_shared<DeviceStorage>("card", m_root, QRT_7729);
    }
    void TearDown() override { Volumes::Install(m_previous); }

    void WriteSettings(const std::string& name)
    {
        qrt7700::USB2440QRTConfig settings(QRT_7729);
        settings.Name(name);
        ASSERT_TRUE(settings.Save(m_root + "/log_cfg.set"));
    }

    // Runs read on a thread of its own, as the window does; returns the last
    // count of files it reported.
    static int RunElsewhere(CardRead& read, const std::atomic<bool>* cancel = nullptr)
    {
        int found = 0;
        std::thread worker([&] { read.Run([&found](int count) { found = count; }, cancel); });
        worker.join();
        return found;
    }

    Lines DataFiles() { return Describe(m_drive->DataLogList(), m_root); }
    LocationItemPtr Listed(const std::string& relative) { return m_drive->GetItem(m_drive->DataLogList(), m_tree.Path(relative)); }

    TempTree m_tree;
    std::string m_root;
    std::shared_ptr<FakeVolumes> m_volumes = std::make_shared<FakeVolumes>();
    std::shared_ptr<Volumes> m_previous;
    std::shared_ptr<DeviceStorage> m_drive;
};

} // namespace

TEST_F(CardReadTest, TheReadinessTestLeavesTheReadingToARunElsewhere)
{
    ASSERT_TRUE(m_drive->Ready());
    EXPECT_TRUE(m_drive->NeedsRead());
    // Written after the readiness test, read by the run: the test read nothing.
    m_tree.File("CARD/20100508/log00003.dat");
    const std::shared_ptr<CardRead> read = m_drive->BeginRead(CardRead::Settings::Anew);
    ASSERT_TRUE(read);
    EXPECT_EQ(RunElsewhere(*read), 3);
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
    EXPECT_FALSE(m_drive->BeginRead(CardRead::Settings::Anew));
    EXPECT_FALSE(m_drive->NeedsRead());
}

// Read again, the card keeps the objects of what did not change; the
// settings record is read anew, or kept with its edits.
TEST_F(CardReadTest, AReadAgainKeepsWhatDidNotChange)
{
    for (const CardRead::Settings mode : {CardRead::Settings::Anew, CardRead::Settings::Kept}) {
        const bool kept = mode == CardRead::Settings::Kept;
        SCOPED_TRACE(kept ? "kept" : "anew");
        m_drive->Refresh();
        const LocationItemPtr folder = m_drive->DataLogList().at(0);
        const LocationItemPtr unchanged = Listed("CARD/20100507/log00001.dat");
        ASSERT_TRUE(unchanged);
        const std::shared_ptr<Config> settings = m_drive->GetConfig();
        ASSERT_TRUE(settings);
        settings->Name("Edited");
        settings->SetDirty(true);
        m_tree.File("CARD/20100507/log00002.dat", "rewritten, longer");
        const LocationItemPtr rewritten = Listed("CARD/20100507/log00002.dat");

        const std::shared_ptr<CardRead> read = m_drive->BeginRead(mode);
        m_tree.File("CARD/20100507/log00004.dat");
        RunElsewhere(*read);
        ASSERT_TRUE(m_drive->EndRead(*read));
        EXPECT_EQ(DataFiles(), (Lines{"20100507/", "  20100507/log00004.dat", "  20100507/log00002.dat",
                                      "  20100507/log00001.dat"}));
        EXPECT_EQ(m_drive->DataLogList().at(0), folder);
        EXPECT_EQ(Listed("CARD/20100507/log00001.dat"), unchanged);
        EXPECT_NE(Listed("CARD/20100507/log00002.dat"), rewritten);
        EXPECT_EQ(m_drive->GetConfig() == settings, kept);
        EXPECT_EQ(m_drive->GetConfig()->Name(), kept ? "Edited" : "Daily");
        std::filesystem::remove(m_tree.Path("CARD/20100507/log00004.dat"));
    }
}

// A read is not taken in over another card, nor over a list the drive changed
// while it ran; the list the drive changed keeps the change.
TEST_F(CardReadTest, AReadIsNotTakenInOverWhatChangedMeanwhile)
{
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
        WriteSettings("Daily");
        std::filesystem::remove_all(m_tree.Path("CARD/20100508"));
        ASSERT_TRUE(m_drive->Ready());
        const std::shared_ptr<CardRead> read = m_drive->BeginRead(CardRead::Settings::Anew);
        ASSERT_TRUE(read);
        std::atomic<bool> cancel{c.cancelled};
        c.meanwhile();
        RunElsewhere(*read, &cancel);
        EXPECT_EQ(m_drive->EndRead(*read), c.taken);
        EXPECT_EQ(m_drive->NeedsRead(), c.needsRead);
        EXPECT_EQ(DataFiles(), c.files);
        const std::shared_ptr<Config> settings = m_drive->GetConfig();
        EXPECT_EQ(settings ? settings->Name() : "", c.settings ? c.settings : "");
    }
}

// A data file deleted while a read of the card ran stays deleted: the read,
// begun before, is not taken in over the list.
TEST_F(CardReadTest, AFileDeletedDuringAReadIsNotListedAgain)
{
    ASSERT_EQ(DataFiles().size(), 3u);
    const std::shared_ptr<CardRead> read = m_drive->BeginRead(CardRead::Settings::Kept);
    RunElsewhere(*read);
    ASSERT_TRUE(m_drive->DeleteDataLog(Listed("CARD/20100507/log00001.dat")));
    EXPECT_TRUE(m_drive->EndRead(*read));
    EXPECT_EQ(DataFiles(), (Lines{"20100507/", "  20100507/log00002.dat"}));
    EXPECT_FALSE(m_tree.Exists("CARD/20100507/log00001.dat"));
}
