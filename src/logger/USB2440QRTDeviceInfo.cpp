/*
 * Backs the file-less device-information row of a logger: it records its owner when that owner is
 * a logger, and copies that logger's serial number on first request, keeping it once it is
 * non-empty.
 */
#include "logger/USB2440QRTDeviceInfo.h"

#include "locations/eFileType.h"
#include "logger/USB2440QRTDevice.h"

namespace vtx::qrt7700 {

USB2440QRTDeviceInfo::USB2440QRTDeviceInfo()
{
    FileType(DEVICE_INFO);
    FileExtensionSafeSet(std::string());
}

std::string USB2440QRTDeviceInfo::SerialNo() const
{
    if (m_serialNo.empty()) {
        if (const auto device = m_device.lock())
            m_serialNo = device->SerialNo();
    }
    return m_serialNo;
}

void USB2440QRTDeviceInfo::Loc(const std::weak_ptr<Location>& owner)
{
    LocationItem::Loc(owner);
    m_device = std::dynamic_pointer_cast<USB2440QRTDevice>(owner.lock());
}

} // namespace vtx::qrt7700
