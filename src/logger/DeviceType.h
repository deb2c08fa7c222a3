#pragma once

#include "locations/eDeviceType.h"
#include "logger/CodeEntry.h"

#include <vector>

namespace vtx {

// A logger model and the name the program shows for it.
class DeviceType : public CodeEntry<eDeviceType> {
public:
    using CodeEntry::CodeEntry;

    // The models the program names, built once for the life of the process.
    static const std::vector<DeviceType>& DeviceTypes();
    // The entry of a device type code, or null when the program has no name for it.
    static const DeviceType* DT(eDeviceType code);

    friend bool operator==(const DeviceType& a, const DeviceType& b) { return a.Code() == b.Code(); }
    friend bool operator==(const DeviceType& a, eDeviceType code) { return a.Code() == code; }
};

} // namespace vtx
