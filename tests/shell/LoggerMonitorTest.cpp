/*
 * Tests LoggerMonitor against three device sources: a fake monitor with a notify handle, a
 * scripted monitor that only answers polls, and no monitor at all. Each test spies on the
 * LoggerArrived and LoggerRemoved signals and checks the reported ids, in order, against the
 * changes the source produced.
 */
#include "shell/explorer/LoggerMonitor.h"

#include "../support/FakeDeviceMonitor.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <deque>
#include <memory>

using Tallix::LoggerMonitor;
using vtx::DeviceMonitor;

namespace {

// Takes the first argument of each recorded emission as a string, in emission order, so a spy can
// be compared with a list of ids.
QStringList Ids(const QSignalSpy& spy)
{
    QStringList ids;
    for (const QList<QVariant>& call : spy)
        ids.append(call.at(0).toString());
    return ids;
}

TEST(LoggerMonitorTest, WaitsOnTheNotifyHandleAndReportsInOrder)
{
    auto fake = std::make_unique<vtx::FakeDeviceMonitor>();
    vtx::FakeDeviceMonitor& devices = *fake;
    LoggerMonitor monitor(std::move(fake));
    EXPECT_TRUE(monitor.IsNotified());
    QSignalSpy arrived(&monitor, &LoggerMonitor::LoggerArrived);
    QSignalSpy removed(&monitor, &LoggerMonitor::LoggerRemoved);

    devices.Attach("sim-0001");
    devices.Attach("sim-0002");
    ASSERT_TRUE(arrived.wait(2000));
    EXPECT_EQ(Ids(arrived), QStringList({"sim-0001", "sim-0002"}));

    devices.Detach("sim-0001");
    ASSERT_TRUE(removed.wait(2000));
    EXPECT_EQ(Ids(removed), QStringList({"sim-0001"}));
    // Once taken, the changes are not reported again: by the report of a
    // later one, any of them would have come again.
    devices.Attach("sim-0003");
    // The spy already holds two arrivals, so this waits until a third is recorded, up to 2000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return arrived.size() > 2; }, 2000));
    EXPECT_EQ(Ids(arrived), QStringList({"sim-0001", "sim-0002", "sim-0003"}));
    EXPECT_EQ(Ids(removed), QStringList({"sim-0001"}));
}

// A monitor without a notify handle, answering polls from a script.
class PolledMonitor : public DeviceMonitor {
public:
    explicit PolledMonitor(int* polls)
        : m_polls(polls)
    {
    }
    int NotifyHandle() const override { return -1; }
    std::vector<Change> Poll() override
    {
        ++*m_polls;
        // Only the second poll reports a change, so the arrival proves the timer polled again
        // after the first, empty poll.
        if (*m_polls == 2)
            return {{Change::Kind::Arrival, "sim-0003"}};
        return {};
    }

private:
    int* m_polls;
};

TEST(LoggerMonitorTest, PollsOnATimerWithoutNotifyHandle)
{
    int polls = 0;
    LoggerMonitor monitor(std::make_unique<PolledMonitor>(&polls));
    EXPECT_FALSE(monitor.IsNotified());
    QSignalSpy arrived(&monitor, &LoggerMonitor::LoggerArrived);
    // Three poll intervals leave room for the second poll to run on the timer.
    ASSERT_TRUE(arrived.wait(3 * LoggerMonitor::PollIntervalMs));
    EXPECT_EQ(Ids(arrived), QStringList({"sim-0003"}));
    EXPECT_GE(polls, 2);
}

TEST(LoggerMonitorTest, WithoutMonitorNothingIsEverReported)
{
    LoggerMonitor monitor(nullptr);
    QSignalSpy arrived(&monitor, &LoggerMonitor::LoggerArrived);
    monitor.Poll();
    EXPECT_TRUE(arrived.isEmpty());
}

} // namespace
