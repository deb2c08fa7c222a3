#include "shell/explorer/FolderMonitor.h"

#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>

using Tallix::FolderMonitor;

namespace {

QString Q(const std::string& path)
{
    return QString::fromStdString(path);
}

TEST(FolderMonitorTest, AFolderDeletedIsReportedAndAgainWhenItIsBack)
{
    vtx::test::TempTree tree;
    const std::string folder = tree.Folder("Logger Settings");
    const std::string other = tree.Folder("Data");
    FolderMonitor monitor;
    monitor.Watch(Q(folder));
    monitor.Watch(Q(other));
    QSignalSpy removed(&monitor, &FolderMonitor::FolderRemoved);
    QSignalSpy restored(&monitor, &FolderMonitor::FolderRestored);

    std::filesystem::remove_all(folder);
    ASSERT_TRUE(removed.wait(2000));
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.at(0).at(0).toString(), Q(folder));

    std::filesystem::create_directory(folder);
    ASSERT_TRUE(restored.wait(2000));
    EXPECT_EQ(restored.at(0).at(0).toString(), Q(folder));
    EXPECT_EQ(removed.size(), 1);
}

TEST(FolderMonitorTest, FollowsAFolderWhoseParentWentAndCameBackAndRenames)
{
    vtx::test::TempTree tree;
    const std::string folder = tree.Folder("Documents/Tallix/Data");
    FolderMonitor monitor;
    monitor.Watch(Q(folder));
    QSignalSpy removed(&monitor, &FolderMonitor::FolderRemoved);
    QSignalSpy restored(&monitor, &FolderMonitor::FolderRestored);

    std::filesystem::rename(folder, tree.Path("Documents/Tallix/Moved"));
    ASSERT_TRUE(removed.wait(2000));

    // Gone with its parent: the watch moves up to the folder that still exists.
    std::filesystem::remove_all(tree.Path("Documents/Tallix"));
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(restored.wait(2000));
    EXPECT_EQ(restored.at(0).at(0).toString(), Q(folder));
    EXPECT_EQ(removed.size(), 1);
}

TEST(FolderMonitorTest, AFolderNoLongerWatchedIsNotReported)
{
    vtx::test::TempTree tree;
    const std::string folder = tree.Folder("Data");
    const std::string marker = tree.Folder("Marker");
    FolderMonitor monitor;
    monitor.Watch(Q(folder));
    monitor.Watch(Q(marker));
    monitor.Unwatch(Q(folder));
    QSignalSpy removed(&monitor, &FolderMonitor::FolderRemoved);

    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(marker);
    // Each report looks at every folder followed: one still followed, gone
    // before the marker, would be reported with it or before it.
    ASSERT_TRUE(removed.wait(2000));
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.at(0).at(0).toString(), Q(marker));
}

TEST(FolderMonitorTest, AFolderMissingWhenWatchedIsReportedWhenItAppears)
{
    vtx::test::TempTree tree;
    const std::string folder = tree.Path("Later/Data");
    FolderMonitor monitor;
    monitor.Watch(Q(folder));
    QSignalSpy restored(&monitor, &FolderMonitor::FolderRestored);
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(restored.wait(2000));
    EXPECT_EQ(restored.at(0).at(0).toString(), Q(folder));
}

TEST(FolderMonitorTest, AParentSharedByTwoFoldersStaysWatchedUntilBothLetGo)
{
    vtx::test::TempTree tree;
    const std::string first = tree.Path("Card/First");
    const std::string second = tree.Path("Card/Second");
    tree.Folder("Card");
    FolderMonitor monitor;
    monitor.Watch(Q(first));
    monitor.Watch(Q(second));
    // Both missing: each holds a watch on Card; one letting go leaves the other's.
    monitor.Unwatch(Q(first));
    QSignalSpy restored(&monitor, &FolderMonitor::FolderRestored);
    std::filesystem::create_directory(first);
    std::filesystem::create_directory(second);
    // Each report looks at every folder followed: the first, made before the
    // second, would be reported with it or before it.
    ASSERT_TRUE(restored.wait(2000));
    ASSERT_EQ(restored.size(), 1);
    EXPECT_EQ(restored.at(0).at(0).toString(), Q(second));
}

} // namespace
