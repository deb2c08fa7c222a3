#pragma once

#include "logger/USB2440QRTConfig.h"

#include <memory>
#include <string>

namespace vtx::qrt7700 {

// The settings record kept in an attached logger's memory. It has no file:
// saving writes the settings image into its owner logger. A copy can still be
// written to a settings file with SaveAs.
class USB2440QRTDeviceConfig : public USB2440QRTConfig {
public:
    // Settings images the logger can hold: its length word counts at most this many bytes.
    static constexpr std::uint32_t MaxImageBytes = 0xFFFF;

    explicit USB2440QRTDeviceConfig(eDeviceType deviceType);
    // Takes the record's settings, GUID and time stamp; no owner yet.
    explicit USB2440QRTDeviceConfig(const USB2440QRTConfig& other);
    ~USB2440QRTDeviceConfig() override;

    // The path is ignored: the record goes into its logger, as Save() does.
    bool Save(const std::string& path) override;
    bool Save() override;
    bool DeleteFiles() override { return false; }
    // Writes a copy to a settings file. The path must be complete: the
    // record has no folder, and its logger's path is a device path.
    bool SaveAs(const std::string& path) override;
    // Writes the encoded image into the owner logger. False, and the record
    // left dirty, when there is nothing to write, the image is too long for
    // the logger, the logger is gone or the write fails.
    bool SaveImage() override;
};

using USB2440QRTDeviceConfigPtr = std::shared_ptr<USB2440QRTDeviceConfig>;

} // namespace vtx::qrt7700
