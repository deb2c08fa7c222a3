#pragma once

#include "platform/VolumeProperties.h"

#include <optional>
#include <string>
#include <string_view>

namespace vtx {

// The file-system properties udev recorded for a block device in its data
// file <udev data root>/bMAJOR:MINOR.
class UdevVolumeData {
public:
    // Empty when there is no data file or udev found no file system on the device.
    static std::optional<VolumeProperties> Read(const std::string& udevDataRoot, unsigned major, unsigned minor);
    // Properties from the text of a data file ("E:ID_FS_TYPE=vfat" lines).
    static std::optional<VolumeProperties> Parse(std::string_view text);
    // Undoes udev's \xNN escapes of an encoded value (ID_FS_LABEL_ENC).
    static std::string DecodeEscapes(std::string_view value);
};

} // namespace vtx
