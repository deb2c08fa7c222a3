#pragma once

#include "locations/LocationsManager.h"
#include "platform/VolumeInfo.h"

#include <string>

namespace vtx {

// Decides whether a volume that has just become ready is a card to be
// registered as a new SD drive: it must be ready, removable, formatted as a
// logger formats its cards (FAT, FAT32 or exFAT), and no location may be
// registered at its mount point already. Other volumes (fixed disks, NTFS or
// Linux file systems, a slot without its card) are left alone.
class NewCardPolicy {
public:
    // volume: what the platform reports for the mount point; registered: the
    // locations registered now, of every type.
    static bool IsNewCard(const VolumeInfo& volume, const LocationList& registered);
    // The file system names, as the platform reports them, of a card a logger
    // can use: "FAT", "FAT32" and "exFAT".
    static bool IsCardFileSystem(const std::string& fileSystem);
};

} // namespace vtx
