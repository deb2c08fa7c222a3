#pragma once

#include "platform/VolumeProperties.h"

#include <optional>
#include <string>

namespace vtx {

// Reads a volume's file-system properties from the device itself with
// libblkid, for systems where udev recorded none. Needs read access to the
// device (or image file).
class BlkidVolumeProbe {
public:
    // Empty when the device cannot be opened or holds no file system libblkid knows.
    static std::optional<VolumeProperties> Probe(const std::string& device);
};

} // namespace vtx
