#pragma once

#include <cstdint>
#include <string>

namespace vtx {

// What the platform knows about one mounted volume. The first five members
// mirror the drive record of an SD-drive location field for field, so that
// record is filled by copying them.
struct VolumeInfo {
    std::string volumeLabel;
    // The mount point, without trailing separator.
    std::string rootPath;
    // The 32-bit volume serial as FAT and exFAT store it; for NTFS its low 32 bits.
    std::uint32_t serialNumber = 0;
    // "FAT32", "FAT" (FAT12/FAT16), "exFAT", "NTFS"; any other file system by its Linux type name.
    std::string fileSystem;
    // Label, serial and file-system name were obtained; only ever true for a ready volume.
    bool valid = false;
    // The device holding the volume is removable (a card reader's slot, a USB stick, any mmcblk device).
    bool removable = false;
    // A volume is mounted at rootPath now and its root folder can be read.
    bool ready = false;
    // The kernel's id of the mount in the mount table (MountEntry::id); 0 when
    // not ready. The kernel gives a freed id to a later mount, so a card taken
    // out and put back may have the same one.
    std::uint64_t mountId = 0;
    // The kernel's id of the mount that no other mount gets while the system
    // runs (Linux 6.8 and later); 0 when not ready or where the kernel offers none.
    std::uint64_t uniqueMountId = 0;

    bool operator==(const VolumeInfo&) const = default;
};

} // namespace vtx
