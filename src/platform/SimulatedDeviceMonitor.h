#pragma once

#include "platform/DeviceMonitor.h"

#include <set>
#include <string>

namespace vtx {

// Watches the stand-in driver's state folder (inotify where it can, else by
// re-reading at every poll) and reports its loggers being attached and removed.
// Loggers already attached at construction are not reported. A poll lists
// removals first, then arrivals, each in order of unique id.
class SimulatedDeviceMonitor : public DeviceMonitor {
public:
    // The folder named by the environment when none is given; with no folder
    // no logger ever arrives.
    SimulatedDeviceMonitor();
    explicit SimulatedDeviceMonitor(std::string folder);
    ~SimulatedDeviceMonitor() override;

    SimulatedDeviceMonitor(const SimulatedDeviceMonitor&) = delete;
    SimulatedDeviceMonitor& operator=(const SimulatedDeviceMonitor&) = delete;

    int NotifyHandle() const override;
    std::vector<Change> Poll() override;

private:
    std::set<std::string> AttachedIds() const;
    void Watch();
    void DrainEvents();

    std::string m_folder;
    int m_inotify = -1;
    int m_watch = -1;
    std::set<std::string> m_attached;
};

} // namespace vtx
