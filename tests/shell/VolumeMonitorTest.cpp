#include "shell/explorer/VolumeMonitor.h"

#include "../support/FakeVolumes.h"
#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

using Tallix::VolumeMonitor;

namespace {

// The model's volumes replaced by test cards for the life of the object.
class InstalledFakeVolumes {
public:
    InstalledFakeVolumes()
        : m_fake(std::make_shared<vtx::FakeVolumes>())
        , m_previous(vtx::Volumes::Install(m_fake))
    {
    }
    ~InstalledFakeVolumes() { vtx::Volumes::Install(m_previous); }
    vtx::FakeVolumes& operator*() const { return *m_fake; }
    vtx::FakeVolumes* operator->() const { return m_fake.get(); }

private:
    std::shared_ptr<vtx::FakeVolumes> m_fake;
    std::shared_ptr<vtx::Volumes> m_previous;
};

struct Spies {
    explicit Spies(VolumeMonitor& monitor)
        : added(&monitor, &VolumeMonitor::DriveAdded)
        , removed(&monitor, &VolumeMonitor::DriveRemoved)
        , changed(&monitor, &VolumeMonitor::DriveChanged)
    {
    }
    // The roots each signal reported since the last call, then forgets them.
    std::tuple<QStringList, QStringList, QStringList> Take()
    {
        auto roots = [](QSignalSpy& spy) {
            QStringList list;
            for (const QList<QVariant>& call : spy)
                list.append(call.at(0).toString());
            spy.clear();
            return list;
        };
        return {roots(added), roots(removed), roots(changed)};
    }
    QSignalSpy added;
    QSignalSpy removed;
    QSignalSpy changed;
};

using Roots = std::tuple<QStringList, QStringList, QStringList>;

TEST(VolumeMonitorTest, ReportsCardsInsertedRemovedAndRelabelled)
{
    InstalledFakeVolumes volumes;
    vtx::test::TempTree tree;
    const std::string card = tree.Folder("CARD");
    const std::string present = tree.Folder("PRESENT");
    const QString cardRoot = QString::fromStdString(card);
    volumes->AddCard(present, "PRESENT");

    VolumeMonitor monitor;
    EXPECT_FALSE(monitor.IsWatching());
    Spies spies(monitor);

    // A card already there when the monitor starts is not news.
    monitor.Rescan();
    EXPECT_EQ(spies.Take(), Roots());

    volumes->AddCard(card, "LOGGER", 0x1234);
    monitor.Rescan();
    EXPECT_EQ(spies.Take(), Roots({cardRoot}, {}, {}));

    volumes->SetLabel(card, "FIELD");
    monitor.Rescan();
    EXPECT_EQ(spies.Take(), Roots({}, {}, {cardRoot}));
    volumes->SetSerialNumber(card, 0x5678);
    monitor.Rescan();
    EXPECT_EQ(spies.Take(), Roots({}, {}, {cardRoot}));

    // A mounted card that cannot be read counts as gone, and back when it can be read again.
    volumes->SetReady(card, false);
    monitor.Rescan();
    EXPECT_EQ(spies.Take(), Roots({}, {cardRoot}, {}));
    volumes->SetReady(card, true);
    monitor.Rescan();
    EXPECT_EQ(spies.Take(), Roots({cardRoot}, {}, {}));

    // Out and in again between two looks, under the freed mount-table id: the
    // unique mount id tells it is another mount.
    volumes->Remount(card);
    monitor.Rescan();
    EXPECT_EQ(spies.Take(), Roots({}, {}, {cardRoot}));

    volumes->Remove(card);
    monitor.Rescan();
    EXPECT_EQ(spies.Take(), Roots({}, {cardRoot}, {}));
}

TEST(VolumeMonitorTest, FixedDisksAreNotFollowed)
{
    InstalledFakeVolumes volumes;
    vtx::test::TempTree tree;
    VolumeMonitor monitor;
    Spies spies(monitor);

    const std::string disk = tree.Folder("DISK");
    volumes->AddCard(disk, "DISK");
    volumes->SetRemovable(disk, false);
    monitor.Rescan();
    EXPECT_EQ(spies.Take(), Roots());
}

TEST(VolumeMonitorTest, WatchesTheMountTableOfTheSystemsVolumes)
{
    const std::shared_ptr<vtx::Volumes> previous = vtx::Volumes::Install(nullptr);
    {
        VolumeMonitor monitor;
        EXPECT_TRUE(monitor.IsWatching());
        // Nothing changes in the mount table here, so nothing may be reported.
        QSignalSpy added(&monitor, &VolumeMonitor::DriveAdded);
        QSignalSpy removed(&monitor, &VolumeMonitor::DriveRemoved);
        EXPECT_FALSE(added.wait(100));
        EXPECT_TRUE(removed.isEmpty());
    }
    VolumeMonitor missing(QStringLiteral("/nonexistent/mountinfo"));
    EXPECT_FALSE(missing.IsWatching());
    vtx::Volumes::Install(previous);
}

} // namespace
