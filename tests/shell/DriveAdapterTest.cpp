/*
 * Tests LocationAdapter over a DeviceStorage on an SD card, and the naming done by
 * DriveInfoAdapter. The fixture makes a CARD folder in a temporary tree, registers it with
 * FakeVolumes as a card labelled LOG, and puts the card's log_cfg.set and one dated data folder on
 * it. It then wraps the card in a DeviceStorage and a LocationAdapter. The FakeVolumes are
 * installed globally for each test and the previous Volumes are put back afterwards. The tests
 * cover the card's names, its readiness, the rules for adding and removing settings, settings made
 * by a ConfigCreator, and how a drive's name is built.
 */
#include "shell/dialogs/DriveInfoAdapter.h"
#include "ui/LocationAdapter.h"

#include "locations/DeviceStorage.h"
#include "locations/Repository.h"
#include "logger/USB2440QRTConfig.h"
#include "ui/ConfigCreator.h"
#include "ui/StringConversion.h"

#include "../support/FakeVolumes.h"
#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace vtx;
using vtx::test::TempTree;

namespace {

class SDDriveAdapterTest : public ::testing::Test {
protected:
    // The fake volumes are installed before the drive and adapter exist, so any query either makes
    // already sees the card.
    void SetUp() override
    {
        m_root = m_tree.Folder("CARD");
        // The label "LOG" is what later shows up in the adapter's name as "LOG[root]".
        m_volumes->AddCard(m_root, "LOG", 0x1234ABCD);
        // The previous volumes are kept so TearDown can reinstall them and no other test sees this
        // fake card.
        m_previous = Volumes::Install(m_volumes);
        SettingsFile("CARD/log_cfg.set", "Daily");
        m_tree.File("CARD/20100507/log00001.dat");
        m_drive = std::make_shared<DeviceStorage>("card", m_root, USB2440QRT);
        m_adapter = std::make_shared<LocationAdapter>(m_drive);
    }
    void TearDown() override { Volumes::Install(m_previous); }

    // Writes a settings file with the given name at a path relative to the tree and returns its
    // absolute path. It is used both for the card's own file and for files offered to Add.
    std::string SettingsFile(const std::string& relative, const std::string& name)
    {
        qrt7700::USB2440QRTConfig settings(QRT_7729);
        settings.Name(name);
        // EXPECT rather than ASSERT, because gtest's fatal ASSERT macros only compile in functions
        // returning void.
        EXPECT_TRUE(settings.Save(m_tree.Path(relative)));
        return m_tree.Path(relative);
    }

    // Gives the adapter's rows as display names, in their order.
    QStringList RowTexts()
    {
        QStringList texts;
        for (const LocationItemAdapterPtr& row : m_adapter->Items())
            texts << row->DisplayName();
        return texts;
    }

    TempTree m_tree;
    std::string m_root;
    std::shared_ptr<FakeVolumes> m_volumes = std::make_shared<FakeVolumes>();
    std::shared_ptr<Volumes> m_previous;
    std::shared_ptr<DeviceStorage> m_drive;
    std::shared_ptr<LocationAdapter> m_adapter;
};

} // namespace

TEST_F(SDDriveAdapterTest, ShowsTheCardsSettingsThenItsDataTree)
{
    EXPECT_EQ(m_adapter->TypeName(), QStringLiteral("SD Drive"));
    EXPECT_EQ(m_adapter->Name(), NetString("LOG[" + m_root + "]"));
    EXPECT_EQ(m_adapter->Hint(), NetString("Path: " + m_root + "\nType: SD Drive"));
    // The serial number shown is the card's root path, not the numeric serial it was registered
    // with.
    EXPECT_EQ(m_adapter->SerialNo(), NetString(m_root));
    // The settings row comes first, named "settings name (file name)", followed by the dated data
    // folder.
    EXPECT_EQ(RowTexts(), (QStringList{"Daily (log_cfg.set)", "20100507"}));

    // Without its card the drive shows nothing and takes nothing.
    m_volumes->SetReady(m_root, false);
    EXPECT_FALSE(m_adapter->IsReady());
    m_adapter->Refresh();
    EXPECT_TRUE(m_adapter->Items().empty());
    // A drive that is not ready refuses the file and leaves the card unchanged.
    EXPECT_FALSE(m_adapter->Add(NetString(SettingsFile("weekly.set", "Weekly"))));
    m_volumes->SetReady(m_root, true);
    m_adapter->Refresh();
    EXPECT_EQ(RowTexts(), (QStringList{"Daily (log_cfg.set)", "20100507"}));
}

TEST_F(SDDriveAdapterTest, TheSettingsRowIsReplacedOnlyWhenTheCardTookTheNewSettings)
{
    // The spy stays at zero through the removes and adds below, so these calls change rows without
    // emitting OnItemsCountChanged.
    QSignalSpy spy(m_adapter.get(), &LocationAdapter::OnItemsCountChanged);
    const std::string weekly = SettingsFile("weekly.set", "Weekly");
    // The card keeps a settings file that is there.
    EXPECT_FALSE(m_adapter->Add(NetString(weekly)));
    EXPECT_EQ(RowTexts(), (QStringList{"Daily (log_cfg.set)", "20100507"}));

    // Removing the settings row deletes log_cfg.set from the card itself.
    EXPECT_TRUE(m_adapter->RemoveAt(0));
    EXPECT_FALSE(m_tree.Exists("CARD/log_cfg.set"));
    EXPECT_EQ(RowTexts(), (QStringList{"20100507"}));
    // Once the old file is gone the file is taken, saved under the fixed name log_cfg.set, and its
    // row goes back to the front.
    EXPECT_TRUE(m_adapter->Add(NetString(weekly)));
    EXPECT_EQ(RowTexts(), (QStringList{"Weekly (log_cfg.set)", "20100507"}));
    EXPECT_EQ(spy.count(), 0);

    // Deploying an item of a settings folder writes a copy over it.
    SettingsFile("folder/pumps.set", "Pumps");
    LocationAdapter folder(std::make_shared<Repository>("S", m_tree.Path("folder"), SETTINGS_FOLDER));
    // Unlike adding a path, adding an item from a settings folder succeeds even though Weekly is
    // still on the card, and replaces it.
    EXPECT_TRUE(m_adapter->Add(*folder.Items().front()));
    EXPECT_EQ(RowTexts(), (QStringList{"Pumps (log_cfg.set)", "20100507"}));

    // A card takes no data files from the program.
    m_tree.File("data/x.dat");
    LocationAdapter data(std::make_shared<Repository>("D", m_tree.Path("data"), DATA_FOLDER));
    EXPECT_FALSE(m_adapter->Add(*data.Items().front()));
    // The refused data item adds no row, so only the settings and date rows remain.
    EXPECT_EQ(m_adapter->Items().size(), 2u);
}

TEST_F(SDDriveAdapterTest, NewSettingsTakeTheSettingsRow)
{
    // A ConfigCreator that shows no dialog and asks the drive for a new config named Fresh.
    class CardWizard final : public ConfigCreator {
    public:
        std::shared_ptr<Config> CreateConfig(LocationAdapter& location) override
        {
            return std::dynamic_pointer_cast<DeviceStorage>(location.Loc())->NewConfig("Fresh", QRT_7729);
        }
    };
    ConfigCreator::Install(std::make_shared<CardWizard>());
    const LocationItemAdapterPtr created = m_adapter->Add(SETTINGS_FILE);
    // Uninstalled right after use, so later code gets no creator.
    ConfigCreator::Install(nullptr);
    ASSERT_NE(created, nullptr);
    // The new settings take row 0, where the old settings row was.
    EXPECT_EQ(m_adapter->IndexOf(created.get()), 0);
    EXPECT_EQ(RowTexts(), (QStringList{"Fresh (log_cfg.set)", "20100507"}));
    // The card's file changes only when the new settings are saved.
    EXPECT_EQ(Config::Open(m_tree.Path("CARD/log_cfg.set"))->Name(), "Daily");
    EXPECT_TRUE(created->Save());
    EXPECT_EQ(Config::Open(m_tree.Path("CARD/log_cfg.set"))->Name(), "Fresh");
}

// Names have the form label[root]-SN:serial, with the serial in uppercase hex. An empty label
// leaves the name starting at "[", and serial 0 prints as just "0". After Dispose the info is gone
// and the name is empty.
TEST(DriveInfoAdapterTest, NamesTheDriveByLabelRootAndSerialNumber)
{
    struct Case {
        _DRIVE_INFO_ drive;
        QString name;
    };
    const Case cases[] = {
        {{"LOGGER", "/media/u/LOGGER", 0x1A2B3C, "FAT32", true}, "LOGGER[/media/u/LOGGER]-SN:1A2B3C"},
        {{"", "/media/u/disk", 0xDEADBEEF, "exFAT", true}, "[/media/u/disk]-SN:DEADBEEF"},
        {{"CARD", "/mnt/card", 0, "FAT", false}, "CARD[/mnt/card]-SN:0"},
    };
    for (const Case& c : cases) {
        Tallix::DriveInfoAdapter adapter(c.drive);
        EXPECT_EQ(adapter.Name(), c.name);
        ASSERT_NE(adapter.DriveInfo(), nullptr);
        EXPECT_EQ(*adapter.DriveInfo(), c.drive);
        adapter.Dispose();
        EXPECT_EQ(adapter.DriveInfo(), nullptr);
        EXPECT_EQ(adapter.Name(), QString());
    }
}
