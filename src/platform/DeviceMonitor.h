#pragma once

#include <string>
#include <vector>

namespace vtx {

// Reports loggers that were attached or removed, named by their unique id
// (the device path the driver library gives as the logger's unique id).
// Callers wait until NotifyHandle() becomes readable - or, when it is -1, poll
// on a timer - and then call Poll().
class DeviceMonitor {
public:
    struct Change {
        enum class Kind { Arrival, Removal };
        Kind kind;
        std::string uniqueId;

        bool operator==(const Change&) const = default;
    };

    virtual ~DeviceMonitor() = default;

    // A file descriptor that becomes readable when something may have changed,
    // or -1 when the monitor can only be polled. It may change with a Poll(),
    // so callers look at it again after each one.
    virtual int NotifyHandle() const = 0;
    // The changes since the previous call (since construction for the first one).
    virtual std::vector<Change> Poll() = 0;
};

} // namespace vtx
