#pragma once

#include "platform/MountInfo.h"
#include "platform/Volumes.h"

#include <optional>
#include <string>
#include <vector>

namespace vtx {

class SysfsBlockDevice;

// The volumes of this Linux machine: block devices mounted in the process's
// mount table, their removable flag from sysfs, and label, serial and
// file-system version from udev's device data, or from the device itself
// through libblkid where udev has none. Every root is a constructor argument
// so tests run it on a folder tree of their own.
class LinuxVolumes : public Volumes {
public:
    explicit LinuxVolumes(std::string mountInfoPath = "/proc/self/mountinfo", std::string sysRoot = "/sys",
        std::string udevDataRoot = "/run/udev/data");

    // The mount table read; watch it to learn when volumes come and go.
    const std::string& MountInfoPath() const { return m_mountInfoPath; }

    std::vector<VolumeInfo> RemovableVolumes() const override;
    VolumeInfo Volume(const std::string& rootPath) const override;

private:
    // Mounts that show a block volume's root at their mount point, without
    // those hidden by a later mount on the same mount point.
    std::vector<MountEntry> VisibleMounts() const;
    std::optional<SysfsBlockDevice> BlockDevice(const MountEntry& mount) const;
    VolumeInfo Describe(const MountEntry& mount, bool removable) const;

    std::string m_mountInfoPath;
    std::string m_sysRoot;
    std::string m_udevDataRoot;
};

} // namespace vtx
