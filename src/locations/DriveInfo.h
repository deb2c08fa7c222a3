#pragma once

#include <cstdint>
#include <string>

namespace vtx {

// One removable volume as the SD-drive handling sees it.
struct _DRIVE_INFO_ {
    std::string volumeLabel;
    // The mount point.
    std::string rootPath;
    std::uint32_t serialNumber = 0;
    // "FAT32", "FAT", "exFAT", "NTFS", else the Linux type name.
    std::string fileSystem;
    // Label, serial number and file system were obtained.
    bool valid = false;

    bool operator==(const _DRIVE_INFO_&) const = default;
};

} // namespace vtx
