/*
 * Tests a LocationAdapter built on a USB2440QRTDevice opened for any board, with one simulated
 * logger attached by the fixture. The adapter shows two rows, "Device Info" and then the logger's
 * settings. Adding a settings file, copying a settings item from a folder Repository, or creating
 * settings through an installed ConfigCreator each replace only the second row. The fixture
 * attaches the logger before opening the device, and it disposes the adapter before the base class
 * tears down.
 */
#include "ui/LocationAdapter.h"

#include "../logger/SimulatedLoggers.h"

#include "locations/Repository.h"
#include "logger/USB2440QRTConfig.h"
#include "logger/USB2440QRTDevice.h"
#include "logger/USB2440QRTDeviceConfig.h"
#include "ui/ConfigCreator.h"
#include "ui/StringConversion.h"

#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace vtx;
using vtx::qrt7700::USB2440QRTDevice;
using vtx::test::TempTree;

namespace {

class LoggerAdapterTest : public SimulatedLoggers {
protected:
    void SetUp() override
    {
        SimulatedLoggers::SetUp();
        Attach("alpha", 252, "SN-0002");
        // The device is opened only after Attach, so a logger is present when it is created. The
        // assertion stops the test early if no location came of it.
        m_adapter = std::make_shared<LocationAdapter>(USB2440QRTDevice::Create(USB2440QRTDevice::AnyBoard, ""));
        ASSERT_NE(m_adapter->Loc(), nullptr);
    }
    // Every logger location must be gone before the fixture checks the board numbers.
    void TearDown() override
    {
        m_adapter->Dispose();
        SimulatedLoggers::TearDown();
    }

    // Saves a QRT_7729 settings image named `name` at `relative` inside the temp tree and returns
    // its full path. A failed save marks the test as failed, but the path is still returned.
    std::string SettingsFile(const std::string& relative, const std::string& name)
    {
        qrt7700::USB2440QRTConfig settings(QRT_7729);
        settings.Name(name);
        m_tree.Folder("");
        EXPECT_TRUE(settings.Save(m_tree.Path(relative)));
        return m_tree.Path(relative);
    }

    // Collects the display name of each row in the adapter's order, so a test can compare all the
    // rows at once with a QStringList.
    QStringList RowTexts()
    {
        QStringList texts;
        for (const LocationItemAdapterPtr& row : m_adapter->Items())
            texts << row->DisplayName();
        return texts;
    }

    TempTree m_tree;
    std::shared_ptr<LocationAdapter> m_adapter;
};

} // namespace

TEST_F(LoggerAdapterTest, ShowsDeviceInfoThenTheLoggersSettings)
{
    EXPECT_EQ(m_adapter->TypeName(), QStringLiteral("ZT-QRT-7729"));
    EXPECT_EQ(m_adapter->SerialNo(), QStringLiteral("SN-0002"));
    EXPECT_EQ(m_adapter->Hint(), QStringLiteral("Serial No.: SN-0002\nType: Logger Device"));
    EXPECT_TRUE(m_adapter->IsReady());
    EXPECT_EQ(RowTexts(), (QStringList{"Device Info", "Log Settings"}));
    // RemoveAt on the settings row is refused, and both rows remain afterwards.
    EXPECT_FALSE(m_adapter->RemoveAt(1)) << "nothing is deleted from a logger";
    EXPECT_EQ(m_adapter->Items().size(), 2u);
}

TEST_F(LoggerAdapterTest, AddingASettingsFileReplacesTheSettingsRowAndAnnouncesTheCount)
{
    const LocationItemAdapterPtr info = m_adapter->Items().front();
    QSignalSpy spy(m_adapter.get(), &LocationAdapter::OnItemsCountChanged);

    // A file that is not a settings file and a path that does not exist are both rejected, and
    // neither one emits the count signal.
    EXPECT_FALSE(m_adapter->Add(NetString(m_tree.File("x.dat"))));
    EXPECT_FALSE(m_adapter->Add(NetString(m_tree.Path("missing.set"))));
    EXPECT_EQ(spy.count(), 0);

    EXPECT_TRUE(m_adapter->Add(NetString(SettingsFile("daily.set", "Daily"))));
    EXPECT_EQ(RowTexts(), (QStringList{"Device Info", "Daily(Log Settings)"}));
    // The "Device Info" row is the same object as before, so only the settings row was swapped
    // out. The signal carries the adapter itself and the new row count of 2.
    EXPECT_EQ(m_adapter->Items().front(), info);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].value<LocationAdapter*>(), m_adapter.get());
    EXPECT_EQ(spy[0][1].toInt(), 2);

    // Copying a settings item of another location deploys it without the event.
    SettingsFile("folder/weekly.set", "Weekly");
    // A Repository over "folder" holds weekly.set as its first item. That item is handed to Add as
    // an item rather than as a path.
    LocationAdapter folder(std::make_shared<Repository>("S", m_tree.Path("folder"), SETTINGS_FOLDER));
    EXPECT_TRUE(m_adapter->Add(*folder.Items().front()));
    EXPECT_EQ(RowTexts(), (QStringList{"Device Info", "Weekly(Log Settings)"}));
    EXPECT_EQ(spy.count(), 1);

    // A fresh read of the logger shows what it holds now.
    m_adapter->Refresh();
    EXPECT_EQ(RowTexts(), (QStringList{"Device Info", "Weekly(Log Settings)"}));
}

TEST_F(LoggerAdapterTest, NewSettingsReplaceTheSettingsRow)
{
    // A creator that asks the logger's device for a new "Fresh" QRT_7729 config.
    // Add(SETTINGS_FILE) goes through whichever creator is installed, so this one is removed right
    // after the call.
    class LoggerWizard final : public ConfigCreator {
    public:
        std::shared_ptr<Config> CreateConfig(LocationAdapter& location) override
        {
            return std::dynamic_pointer_cast<USB2440QRTDevice>(location.Loc())->NewConfig("Fresh", QRT_7729);
        }
    };
    ConfigCreator::Install(std::make_shared<LoggerWizard>());
    const LocationItemAdapterPtr created = m_adapter->Add(SETTINGS_FILE);
    ConfigCreator::Install(nullptr);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(m_adapter->IndexOf(created.get()), 1);
    EXPECT_EQ(RowTexts(), (QStringList{"Device Info", "Fresh(Log Settings)"}));
}
