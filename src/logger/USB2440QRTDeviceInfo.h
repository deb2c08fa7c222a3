#pragma once

#include "locations/LocationItem.h"

#include <memory>
#include <string>

namespace vtx::qrt7700 {

class USB2440QRTDevice;

// The "Device Info" row of an attached logger. It has no file; it knows its
// logger and that logger's serial number.
class USB2440QRTDeviceInfo : public LocationItem {
public:
    USB2440QRTDeviceInfo();

    // The logger's serial number, fetched on first use and kept; empty when the
    // logger went away before it was first asked for.
    std::string SerialNo() const override;
    // Also remembers the owner as this item's logger when it is one.
    void Loc(const std::weak_ptr<Location>& owner) override;
    using LocationItem::Loc;
    void Load(const std::string&) override {}
    bool Save(const std::string&) override { return false; }
    bool Save() override { return false; }
    bool DeleteFiles() override { return false; }

private:
    std::weak_ptr<USB2440QRTDevice> m_device;
    // Cached on first use, which may come through the const getter.
    mutable std::string m_serialNo;
};

} // namespace vtx::qrt7700
