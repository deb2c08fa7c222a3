/*
 * Maps udev's file-system type and version to the names a drive reports, and turns a uuid text
 * into its 32-bit serial number.
 */
#include "platform/VolumeProperties.h"

namespace vtx {

std::string VolumeProperties::FileSystemName(std::string_view type, std::string_view version)
{
    if (type == "vfat" || type == "msdos" || type == "fat")
        return version == "FAT32" ? "FAT32" : "FAT";
    if (type == "exfat")
        return "exFAT";
    if (type == "ntfs" || type == "ntfs3")
        return "NTFS";
    return std::string(type);
}

std::uint32_t VolumeProperties::SerialNumber(std::string_view uuid)
{
    std::uint32_t serial = 0;
    for (const char c : uuid) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else if (c == '-')
            continue;
        else
            return 0;
        // Shifting drops the high digits, leaving the low 32 bits of a longer serial.
        serial = (serial << 4) | digit;
    }
    return serial;
}

} // namespace vtx
