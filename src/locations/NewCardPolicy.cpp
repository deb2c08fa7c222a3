/*
 * Decides which volumes count as new SD cards, from the volume's state and its file system, and
 * from the paths already registered.
 */
#include "locations/NewCardPolicy.h"

#include "locations/Location.h"

#include <algorithm>

namespace vtx {

bool NewCardPolicy::IsNewCard(const VolumeInfo& volume, const LocationList& registered)
{
    if (!volume.ready || !volume.removable || !IsCardFileSystem(volume.fileSystem))
        return false;
    return std::none_of(registered.begin(), registered.end(),
        [&volume](const std::shared_ptr<Location>& location) { return location->Path() == volume.rootPath; });
}

bool NewCardPolicy::IsCardFileSystem(const std::string& fileSystem)
{
    // This is a case-sensitive substring test: "FAT32" and "exFAT" match.
    return fileSystem.find("FAT") != std::string::npos;
}

} // namespace vtx
