#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vtx {

// A volume's file-system properties as udev and libblkid name them.
struct VolumeProperties {
    std::string type;    // "vfat", "exfat", "ntfs", ...
    std::string version; // "FAT32", "FAT16", "FAT12" for vfat
    std::string uuid;    // "1A2B-3C4D" for FAT and exFAT, 16 hex digits for NTFS
    std::string label;

    // The file-system name callers expect from a drive: "FAT32", "FAT" for
    // FAT12 and FAT16, "exFAT", "NTFS"; any other type unchanged.
    static std::string FileSystemName(std::string_view type, std::string_view version);
    // The 32-bit volume serial of a uuid text: its low 32 bits read as hex
    // (separators ignored), which is what FAT, exFAT and NTFS report as serial.
    // 0 when the text is empty or not hexadecimal.
    static std::uint32_t SerialNumber(std::string_view uuid);
};

} // namespace vtx
