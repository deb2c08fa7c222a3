#pragma once

#include <optional>
#include <string>

namespace vtx {

// A block device as sysfs shows it under <sysfs>/dev/block/MAJOR:MINOR.
class SysfsBlockDevice {
public:
    // Empty when sysfs knows no block device of that number (a virtual file
    // system, for example).
    static std::optional<SysfsBlockDevice> Find(const std::string& sysRoot, unsigned major, unsigned minor);

    // "MAJOR:MINOR", as sysfs and udev name device numbers.
    static std::string NumberText(unsigned major, unsigned minor);

    // The kernel's name of the device: "sdb1", "mmcblk0p1", "fd0".
    const std::string& KernelName() const { return m_kernelName; }
    // Removable media: the device's own flag, or for a partition its disk's
    // flag. Built-in SD slots (mmcblk) report 0 there but hold cards all the same.
    bool Removable() const { return m_removable; }
    bool Floppy() const;

private:
    std::string m_kernelName;
    bool m_removable = false;
};

} // namespace vtx
