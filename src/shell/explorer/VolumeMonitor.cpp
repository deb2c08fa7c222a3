/*
 * Keeps a map of ready removable volumes keyed by root path. On each Rescan it compares a fresh
 * map with that one and emits removed, added and changed signals. Rescan runs when a socket
 * notifier on the opened mount-info file reports an exceptional condition, or when it is called
 * directly. The file descriptor belongs to the object; the destructor deletes the notifier before
 * closing it.
 */
#include "shell/explorer/VolumeMonitor.h"

#include "platform/LinuxVolumes.h"
#include "platform/Volumes.h"

#include <QSocketNotifier>

#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace Tallix {

namespace {

// Only the Linux volumes give a mount-info path. Any other volumes give an empty string, and that
// leaves the monitor unwatched.
QString MountInfoOfCurrentVolumes()
{
    const std::shared_ptr<vtx::Volumes> volumes = vtx::Volumes::Current();
    if (const auto* system = dynamic_cast<const vtx::LinuxVolumes*>(volumes.get()))
        return QString::fromStdString(system->MountInfoPath());
    return {};
}

} // namespace

VolumeMonitor::VolumeMonitor(QObject* parent)
    : VolumeMonitor(MountInfoOfCurrentVolumes(), parent)
{
}

VolumeMonitor::VolumeMonitor(const QString& mountInfoPath, QObject* parent)
    : QObject(parent)
    , m_known(ReadyVolumes())
{
    if (mountInfoPath.isEmpty())
        return;
    m_mountInfo = ::open(mountInfoPath.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (m_mountInfo < 0)
        return;
    // The mount table never becomes readable in the ordinary sense; a change
    // shows as priority data, which polling it clears again.
    m_notifier = new QSocketNotifier(m_mountInfo, QSocketNotifier::Exception, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &VolumeMonitor::Rescan);
}

VolumeMonitor::~VolumeMonitor()
{
    // The notifier is deleted before its descriptor is closed, so it never watches a closed
    // handle.
    delete m_notifier;
    if (m_mountInfo >= 0)
        ::close(m_mountInfo);
}

std::map<std::string, vtx::VolumeInfo> VolumeMonitor::ReadyVolumes()
{
    std::map<std::string, vtx::VolumeInfo> ready;
    for (vtx::VolumeInfo& volume : vtx::Volumes::Current()->RemovableVolumes()) {
        // Volumes that are not ready are left out, so a volume that stops being readable shows up
        // as removed. With two volumes on the same root path, emplace keeps the first.
        if (volume.ready)
            ready.emplace(volume.rootPath, std::move(volume));
    }
    return ready;
}

void VolumeMonitor::Rescan()
{
    const std::map<std::string, vtx::VolumeInfo> now = ReadyVolumes();
    // m_known takes the fresh map and before receives the old one in a single step.
    const std::map<std::string, vtx::VolumeInfo> before = std::exchange(m_known, now);
    // Signals go out after the new state is kept: a receiver may look again.
    for (const auto& [root, volume] : before) {
        // Removals are all emitted before any addition or change.
        if (!now.contains(root))
            emit DriveRemoved(QString::fromStdString(root));
    }
    for (const auto& [root, volume] : now) {
        const auto old = before.find(root);
        if (old == before.end())
            emit DriveAdded(QString::fromStdString(root));
        else if (old->second != volume)
            emit DriveChanged(QString::fromStdString(root));
    }
}

} // namespace Tallix
