/*
 * Checks the device view against one simulated logger that the fixture attaches with a fixed
 * serial number, firmware and FPGA versions, and a clock that lags the computer's by ClockLag.
 * Each test creates a Device, builds the view over it, and finds its labels, timer and button by
 * object name. The tests cover the version text, the one-second clock with its sync button, the
 * view's ownership of the device, and rendering to a picture. Clock checks use ShowsAbout, because
 * the view's reading and the test's own std::time call may fall in different seconds.
 */
#include "shell/views/USB2440QRTDeviceView.h"

#include "../logger/SimulatedLoggers.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <ctime>

using Tallix::USB2440QRTDeviceView;

namespace {

class USB2440QRTDeviceViewTest : public SimulatedLoggers {
protected:
    void SetUp() override
    {
        SimulatedLoggers::SetUp();
        m_logger = Attach("field", 252, "SN-7729-0042");
        // The versions are stored in hex form; the first test expects 0x0105 shown as "1.05" and
        // 0x1A0B as "1a.0b".
        Change(m_logger, "firmware", "0x0105");
        Change(m_logger, "fpga", "0x1A0B");
        // The logger's clock runs a day and an hour behind the computer's.
        Change(m_logger, "clock-offset", std::to_string(-ClockLag));
    }

    // 25 * 3600 = 90000 seconds. It is handed to the logger as a negative offset, so an expected
    // reading is the computer's time minus 90000.
    static constexpr std::int64_t ClockLag = 25 * 3600;

    static QLabel* Label(const QWidget& view, const char* name)
    {
        // A missing child is reported with its name and gives a null pointer back.
        auto* label = view.findChild<QLabel*>(QString::fromLatin1(name));
        EXPECT_TRUE(label) << name;
        return label;
    }

    // How the view shows a clock reading of the given seconds.
    static QString Shown(std::time_t seconds)
    {
        // Converts to local time in the default locale's long format, so the comparison holds in
        // whatever locale and time zone the tests run.
        return QLocale().toString(QDateTime::fromSecsSinceEpoch(seconds), QLocale::LongFormat);
    }

    // True when text shows a reading within a few seconds of expected.
    static bool ShowsAbout(const QString& text, std::time_t expected)
    {
        // Tries the seven seconds from expected - 3 to expected + 3; for expected 1000, any text
        // for 997 to 1003 matches.
        for (std::time_t s = expected - 3; s <= expected + 3; ++s) {
            if (text == Shown(s))
                return true;
        }
        return false;
    }

    vtx::SimulatedLogger m_logger;
};

TEST_F(USB2440QRTDeviceViewTest, ShowsTheLoggersIdentityAndVersionsOnceLoaded)
{
    auto device = Device::Create(Device::AnyBoard, "");
    ASSERT_TRUE(device);
    USB2440QRTDeviceView view(device);
    // Before show the labels hold "NA" placeholders and the clock is empty.
    EXPECT_EQ(Label(view, "lblFirmwareVersion")->text(), QStringLiteral("NA"));
    EXPECT_EQ(Label(view, "lblFPGAVersion")->text(), QStringLiteral("NA"));
    EXPECT_EQ(Label(view, "deviceDateTime")->text(), QString());

    // Identity and versions are checked right after show with no waiting, so the view has loaded
    // them by the time show returns.
    view.show();
    EXPECT_EQ(Label(view, "lblDeviceType")->text(), QStringLiteral("ZT-QRT-7729"));
    EXPECT_EQ(Label(view, "lblSerialNo")->text(), QStringLiteral("SN-7729-0042"));
    EXPECT_EQ(Label(view, "lblFirmwareVersion")->text(), QStringLiteral("1.05"));
    EXPECT_EQ(Label(view, "lblFPGAVersion")->text(), QStringLiteral("1a.0b"));
    EXPECT_EQ(Label(view, "deviceDateTime")->text(), QString()) << "the clock shows from the first tick on";
}

TEST_F(USB2440QRTDeviceViewTest, ClockTicksOnceASecondAndSyncSetsItToTheComputersTime)
{
    auto device = Device::Create(Device::AnyBoard, "");
    ASSERT_TRUE(device);
    USB2440QRTDeviceView view(device);
    auto* timer = view.findChild<QTimer*>(QStringLiteral("updateClockTimer"));
    ASSERT_TRUE(timer);
    // The clock timer starts only when the view is shown.
    EXPECT_FALSE(timer->isActive());
    view.show();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);

    QLabel* clock = Label(view, "deviceDateTime");
    // The 3000 ms wait leaves margin for the first one-second tick.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clock->text().isEmpty(); }, 3000));
    const QString first = clock->text();
    EXPECT_TRUE(ShowsAbout(first, std::time(nullptr) - ClockLag)) << first.toStdString();
    EXPECT_TRUE(timer->isActive()) << "the timer runs again after each reading";

    // A changed text means the clock advanced to a later second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock->text() != first; }, 3000)) << "the clock advances";
    EXPECT_TRUE(ShowsAbout(clock->text(), std::time(nullptr) - ClockLag)) << clock->text().toStdString();

    auto* sync = view.findChild<QPushButton*>(QStringLiteral("btnSyncClock"));
    ASSERT_TRUE(sync);
    sync->click();
    EXPECT_TRUE(timer->isActive());
    // Right after the click the label still shows the lagging clock, until the next tick reads the
    // new one.
    EXPECT_TRUE(ShowsAbout(clock->text(), std::time(nullptr) - ClockLag)) << "the next tick shows the new clock";
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShowsAbout(clock->text(), std::time(nullptr)); }, 3000))
        << clock->text().toStdString();
    // Reloads the stored logger from the fixture's folder, so the check covers the offset that
    // sync wrote and not only what the label shows.
    const auto stored = vtx::SimulatedLogger::Load(m_folder, "field");
    ASSERT_TRUE(stored);
    EXPECT_NEAR(static_cast<double>(stored->clockOffset), 0.0, 2);
}

TEST_F(USB2440QRTDeviceViewTest, KeepsTheLoggerAliveWhileShown)
{
    auto device = Device::Create(Device::AnyBoard, "");
    ASSERT_TRUE(device);
    // Watches the device's lifetime without holding it.
    const std::weak_ptr<Device> watch = device;
    auto view = std::make_unique<USB2440QRTDeviceView>(device);
    // From here on the view holds the only reference to the device.
    device.reset();
    view->show();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(Label(*view, "lblFirmwareVersion")->text(), QStringLiteral("1.05"));
    view.reset();
    // Destroying the view released the last owner.
    EXPECT_TRUE(watch.expired());
}

TEST_F(USB2440QRTDeviceViewTest, RendersToAPngFile)
{
    auto device = Device::Create(Device::AnyBoard, "");
    ASSERT_TRUE(device);
    USB2440QRTDeviceView view(device);
    // A fixed size keeps the saved picture the same from run to run.
    view.resize(580, 360);
    view.show();
    QLabel* clock = Label(view, "deviceDateTime");
    // Waits for the first tick, so the picture includes the clock.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clock->text().isEmpty(); }, 3000));
    const QDir folder(QStringLiteral(TALLIX_SCREENSHOT_DIR));
    // Creates the screenshot folder, and any parents it needs, when missing.
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    EXPECT_TRUE(view.grab().save(folder.filePath(QStringLiteral("device-view.png")), "PNG"));
}

} // namespace
