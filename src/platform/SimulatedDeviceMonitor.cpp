#include "platform/SimulatedDeviceMonitor.h"

#include "platform/SimulatedLogger.h"

#include <sys/inotify.h>
#include <unistd.h>

namespace vtx {

SimulatedDeviceMonitor::SimulatedDeviceMonitor()
    : SimulatedDeviceMonitor(SimulatedLogger::StateFolder())
{
}

SimulatedDeviceMonitor::SimulatedDeviceMonitor(std::string folder)
    : m_folder(std::move(folder))
{
    if (m_folder.empty())
        return;
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    Watch();
    m_attached = AttachedIds();
}

SimulatedDeviceMonitor::~SimulatedDeviceMonitor()
{
    if (m_inotify >= 0)
        ::close(m_inotify);
}

void SimulatedDeviceMonitor::Watch()
{
    // Definitions are replaced by rename, so moves matter as much as writes.
    // A folder that does not exist yet is watched once it does (see Poll).
    if (m_inotify >= 0 && m_watch < 0)
        m_watch = ::inotify_add_watch(m_inotify, m_folder.c_str(),
                                      IN_CREATE | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
                                          | IN_DELETE_SELF | IN_MOVE_SELF);
}

int SimulatedDeviceMonitor::NotifyHandle() const
{
    // Without a watch the caller must poll; an inotify handle that never fires
    // would leave it waiting forever.
    return m_watch >= 0 ? m_inotify : -1;
}

void SimulatedDeviceMonitor::DrainEvents()
{
    if (m_inotify < 0)
        return;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_inotify, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t offset = 0; offset < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            // The folder itself went away: watch again when it is back.
            if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF))
                m_watch = -1;
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

std::set<std::string> SimulatedDeviceMonitor::AttachedIds() const
{
    std::set<std::string> ids;
    for (const SimulatedLogger& logger : SimulatedLogger::LoadAll(m_folder))
        if (logger.attached)
            ids.insert(logger.uniqueId);
    return ids;
}

std::vector<DeviceMonitor::Change> SimulatedDeviceMonitor::Poll()
{
    if (m_folder.empty())
        return {};
    DrainEvents();
    Watch();
    std::set<std::string> now = AttachedIds();
    std::vector<Change> changes;
    for (const std::string& id : m_attached)
        if (!now.contains(id))
            changes.push_back({Change::Kind::Removal, id});
    for (const std::string& id : now)
        if (!m_attached.contains(id))
            changes.push_back({Change::Kind::Arrival, id});
    m_attached = std::move(now);
    return changes;
}

} // namespace vtx
