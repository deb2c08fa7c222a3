#include "platform/LinuxVolumes.h"

#include "platform/BlkidVolumeProbe.h"
#include "platform/PathText.h"
#include "platform/SysfsBlockDevice.h"
#include "platform/UdevVolumeData.h"
#include "platform/VolumeProperties.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <unordered_map>
#include <utility>

// Headers older than Linux 6.8 lack it.
#ifndef STATX_MNT_ID_UNIQUE
#define STATX_MNT_ID_UNIQUE 0x4000U
#endif

namespace vtx {

namespace {

// A mount point whose volume went away without being unmounted still opens
// from the kernel's cache; reading an entry is what fails then.
bool CanReadFolder(const std::string& path)
{
    DIR* folder = opendir(path.c_str());
    if (!folder)
        return false;
    errno = 0;
    const bool read = readdir(folder) != nullptr || errno == 0;
    closedir(folder);
    return read;
}

// The unique id of the mount at path; 0 where the kernel does not offer one,
// or when the path cannot be asked (the volume went meanwhile).
std::uint64_t UniqueMountId(const std::string& path)
{
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), AT_NO_AUTOMOUNT, STATX_MNT_ID_UNIQUE, &info) != 0
        || !(info.stx_mask & STATX_MNT_ID_UNIQUE))
        return 0;
    return info.stx_mnt_id;
}

} // namespace

LinuxVolumes::LinuxVolumes(std::string mountInfoPath, std::string sysRoot, std::string udevDataRoot)
    : m_mountInfoPath(std::move(mountInfoPath))
    , m_sysRoot(std::move(sysRoot))
    , m_udevDataRoot(std::move(udevDataRoot))
{
}

std::vector<MountEntry> LinuxVolumes::VisibleMounts() const
{
    std::optional<std::vector<MountEntry>> mounts = MountInfo::Read(m_mountInfoPath);
    if (!mounts)
        return {};
    std::unordered_map<std::string, std::size_t> topmost;
    for (std::size_t i = 0; i < mounts->size(); ++i)
        topmost[(*mounts)[i].mountPoint] = i;

    std::vector<MountEntry> visible;
    for (std::size_t i = 0; i < mounts->size(); ++i) {
        MountEntry& mount = (*mounts)[i];
        if (topmost[mount.mountPoint] == i && mount.root == "/")
            visible.push_back(std::move(mount));
    }
    return visible;
}

std::optional<SysfsBlockDevice> LinuxVolumes::BlockDevice(const MountEntry& mount) const
{
    return SysfsBlockDevice::Find(m_sysRoot, mount.major, mount.minor);
}

VolumeInfo LinuxVolumes::Describe(const MountEntry& mount, bool removable) const
{
    VolumeInfo info;
    info.rootPath = mount.mountPoint;
    info.removable = removable;
    info.ready = CanReadFolder(mount.mountPoint);
    if (!info.ready)
        return info;
    info.mountId = mount.id;
    info.uniqueMountId = UniqueMountId(mount.mountPoint);

    std::optional<VolumeProperties> properties = UdevVolumeData::Read(m_udevDataRoot, mount.major, mount.minor);
    if (!properties)
        properties = BlkidVolumeProbe::Probe(mount.source);
    if (properties) {
        info.volumeLabel = properties->label;
        info.serialNumber = VolumeProperties::SerialNumber(properties->uuid);
        info.fileSystem = VolumeProperties::FileSystemName(properties->type, properties->version);
    } else {
        // Without udev data or access to the device, the mount table still
        // names the file system; the volume simply has no label or serial then.
        info.fileSystem = VolumeProperties::FileSystemName(mount.fileSystemType, {});
    }
    info.valid = true;
    return info;
}

std::vector<VolumeInfo> LinuxVolumes::RemovableVolumes() const
{
    std::vector<VolumeInfo> volumes;
    for (const MountEntry& mount : VisibleMounts()) {
        const std::optional<SysfsBlockDevice> device = BlockDevice(mount);
        if (!device || !device->Removable() || device->Floppy() || mount.source.starts_with("/dev/fd"))
            continue;
        volumes.push_back(Describe(mount, true));
    }
    return volumes;
}

VolumeInfo LinuxVolumes::Volume(const std::string& rootPath) const
{
    const std::string root = PathText::TrimTrailingSeparators(rootPath);
    for (const MountEntry& mount : VisibleMounts()) {
        if (mount.mountPoint != root)
            continue;
        if (const std::optional<SysfsBlockDevice> device = BlockDevice(mount))
            return Describe(mount, device->Removable());
        break;
    }
    VolumeInfo info;
    info.rootPath = root;
    return info;
}

} // namespace vtx
