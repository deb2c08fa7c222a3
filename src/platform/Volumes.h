#pragma once

#include "platform/VolumeInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace vtx {

// The mounted volumes of the machine. The program never mounts anything
// itself: the desktop does, and this only reports what it finds.
class Volumes {
public:
    virtual ~Volumes() = default;

    // Mounted volumes of removable devices, in mount order; floppy drives are
    // never listed. One that is mounted but cannot be read is listed with only
    // its root path and removable set (ready and valid false).
    virtual std::vector<VolumeInfo> RemovableVolumes() const = 0;

    // The volume mounted exactly at rootPath (trailing separators ignored). The
    // record always carries rootPath; when nothing readable is mounted there,
    // ready and valid are false and label, serial and file system stay empty.
    virtual VolumeInfo Volume(const std::string& rootPath) const = 0;

    // The process-wide source the model asks: the real system until a test
    // installs another.
    static std::shared_ptr<Volumes> Current();
    // Makes source the process-wide one (null brings back the real system) and
    // returns the one it replaces.
    static std::shared_ptr<Volumes> Install(std::shared_ptr<Volumes> source);
};

} // namespace vtx
