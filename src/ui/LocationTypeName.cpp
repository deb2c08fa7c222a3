/*
 * Maps a location's type code to the kind the windows show, asking the device-type table for an
 * attached logger's model name.
 */
#include "ui/LocationTypeName.h"

#include "locations/LocationType.h"
#include "logger/DeviceType.h"
#include "logger/USB2440QRTDevice.h"

namespace vtx {

std::string LocationTypeName(const Location& location)
{
    switch (location.Type()) {
    case SD_DRIVE:
        return "SD Drive";
    case SETTINGS_FOLDER:
        return "Logger Settings Folder";
    case DATA_FOLDER:
        return "Data File Folder";
    case LOGGER_DEVICE:
        if (const auto* logger = dynamic_cast<const qrt7700::USB2440QRTDevice*>(&location)) {
            // The logger's product id serves as the device type code; a code the table lacks gives
            // an empty name.
            const DeviceType* type = DeviceType::DT(static_cast<eDeviceType>(logger->PID()));
            return type ? type->Name() : std::string();
        }
        return "Logger Device";
    default:
        return {};
    }
}

} // namespace vtx
