#pragma once

#include "platform/DeviceMonitor.h"

#include <string>
#include <vector>

namespace vtx {

// A device monitor driven by the test: Attach and Detach queue changes and
// make the notify handle readable until the next Poll.
class FakeDeviceMonitor : public DeviceMonitor {
public:
    FakeDeviceMonitor();
    ~FakeDeviceMonitor() override;

    FakeDeviceMonitor(const FakeDeviceMonitor&) = delete;
    FakeDeviceMonitor& operator=(const FakeDeviceMonitor&) = delete;

    void Attach(const std::string& uniqueId);
    void Detach(const std::string& uniqueId);

    int NotifyHandle() const override;
    std::vector<Change> Poll() override;

private:
    void Queue(Change change);

    int m_event = -1;
    std::vector<Change> m_pending;
};

} // namespace vtx
