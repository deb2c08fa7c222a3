/*
 * Tests SimulatedDeviceMonitor, which watches a folder where SimulatedLogger saves its state and
 * reports attached loggers coming and going by uniqueId. Each Poll returns the changes since the
 * last one. NotifyHandle is a descriptor that becomes readable while changes are pending, or -1
 * while there is no folder to watch. FakeDeviceMonitor hands out changes a test has scripted, once
 * each.
 */
#include "platform/SimulatedDeviceMonitor.h"
#include "platform/SimulatedLogger.h"

#include "../support/FakeDeviceMonitor.h"
#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <poll.h>

using vtx::DeviceMonitor;
using vtx::FakeDeviceMonitor;
using vtx::SimulatedDeviceMonitor;
using vtx::SimulatedLogger;
using Kind = DeviceMonitor::Change::Kind;
using Changes = std::vector<DeviceMonitor::Change>;

namespace {

// A negative descriptor counts as not readable. A zero timeout checks without waiting, and the
// two-second default leaves time for a file-system event to arrive.
bool Readable(int fd, int timeoutMs = 2000)
{
    pollfd entry{fd, POLLIN, 0};
    return fd >= 0 && ::poll(&entry, 1, timeoutMs) == 1 && (entry.revents & POLLIN);
}

class SimulatedDeviceMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Alpha is saved before any monitor exists, so every test starts with one logger already
        // attached.
        m_alpha = SimulatedLogger::Make("alpha", 239, "1");
        m_beta = SimulatedLogger::Make("beta", 250, "2");
        ASSERT_TRUE(m_alpha.Save(m_folder));
    }

    vtx::test::TempTree m_tree;
    const std::string m_folder = m_tree.Root();
    SimulatedLogger m_alpha;
    SimulatedLogger m_beta;
};

} // namespace

TEST_F(SimulatedDeviceMonitorTest, ReportsArrivalsAndRemovalsByUniqueId)
{
    SimulatedDeviceMonitor monitor(m_folder);
    EXPECT_EQ(monitor.Poll(), Changes{}) << "loggers attached before the monitor are not news";
    ASSERT_GE(monitor.NotifyHandle(), 0);
    EXPECT_FALSE(Readable(monitor.NotifyHandle(), 0));

    ASSERT_TRUE(m_beta.Save(m_folder));
    EXPECT_TRUE(Readable(monitor.NotifyHandle()));
    EXPECT_EQ(monitor.Poll(), (Changes{{Kind::Arrival, m_beta.uniqueId}}));
    EXPECT_FALSE(Readable(monitor.NotifyHandle(), 0)) << "a poll takes the pending events";

    // Detaching keeps the logger's files; changing anything else is no news.
    m_alpha.attached = false;
    ASSERT_TRUE(m_alpha.Save(m_folder));
    m_beta.clockOffset = 60;
    ASSERT_TRUE(m_beta.Save(m_folder));
    EXPECT_TRUE(Readable(monitor.NotifyHandle()));
    // Only alpha shows up, although beta was saved too: a changed clock offset is not an arrival
    // or a removal.
    EXPECT_EQ(monitor.Poll(), (Changes{{Kind::Removal, m_alpha.uniqueId}}));

    ASSERT_TRUE(m_beta.Remove(m_folder));
    m_alpha.attached = true;
    ASSERT_TRUE(m_alpha.Save(m_folder));
    // Both changes come back in one Poll, in the order they happened: beta's removal first, then
    // alpha's arrival.
    EXPECT_EQ(monitor.Poll(), (Changes{{Kind::Removal, m_beta.uniqueId}, {Kind::Arrival, m_alpha.uniqueId}}));
    EXPECT_EQ(monitor.Poll(), Changes{});
}

TEST_F(SimulatedDeviceMonitorTest, WatchesAFolderThatAppearsLater)
{
    const std::string later = m_folder + "/later";
    SimulatedDeviceMonitor monitor(later);
    EXPECT_EQ(monitor.NotifyHandle(), -1) << "nothing to watch yet: the caller polls";
    std::filesystem::create_directory(later);
    ASSERT_TRUE(m_beta.Save(later));
    // This Poll finds the folder that now exists, reports what is already in it and starts
    // watching it, so the handle is valid only afterwards.
    EXPECT_EQ(monitor.Poll(), (Changes{{Kind::Arrival, m_beta.uniqueId}}));
    ASSERT_GE(monitor.NotifyHandle(), 0);
    ASSERT_TRUE(m_beta.Remove(later));
    EXPECT_TRUE(Readable(monitor.NotifyHandle()));
    EXPECT_EQ(monitor.Poll(), (Changes{{Kind::Removal, m_beta.uniqueId}}));
}

TEST_F(SimulatedDeviceMonitorTest, WithoutAStateFolderNothingArrives)
{
    ::unsetenv(SimulatedLogger::StateFolderVariable);
    SimulatedDeviceMonitor monitor;
    EXPECT_EQ(monitor.NotifyHandle(), -1);
    EXPECT_EQ(monitor.Poll(), Changes{});

    ::setenv(SimulatedLogger::StateFolderVariable, m_folder.c_str(), 1);
    // The variable is read only when the monitor is built, so unsetting it right after still
    // leaves the folder watched.
    SimulatedDeviceMonitor fromEnvironment;
    ::unsetenv(SimulatedLogger::StateFolderVariable);
    ASSERT_TRUE(m_beta.Save(m_folder));
    EXPECT_EQ(fromEnvironment.Poll(), (Changes{{Kind::Arrival, m_beta.uniqueId}}));
}

TEST(FakeDeviceMonitorTest, HandsOutScriptedChangesOnce)
{
    FakeDeviceMonitor monitor;
    EXPECT_FALSE(Readable(monitor.NotifyHandle(), 0));
    monitor.Attach("/dev/a");
    monitor.Detach("/dev/b");
    // The fake's handle is readable as soon as anything is scripted, and only until a Poll takes
    // the changes.
    EXPECT_TRUE(Readable(monitor.NotifyHandle(), 0));
    EXPECT_EQ(monitor.Poll(), (Changes{{Kind::Arrival, "/dev/a"}, {Kind::Removal, "/dev/b"}}));
    EXPECT_FALSE(Readable(monitor.NotifyHandle(), 0));
    EXPECT_EQ(monitor.Poll(), Changes{});
}
