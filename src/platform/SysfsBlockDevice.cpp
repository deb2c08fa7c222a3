/*
 * Finds a block device's kernel name and removable flag by following sysfs's dev/block link for
 * its device number. It also formats device numbers as "MAJOR:MINOR", the text those links and
 * udev's data files are named by.
 */
#include "platform/SysfsBlockDevice.h"

#include <charconv>
#include <filesystem>
#include <fstream>

namespace vtx {

namespace {

bool ReadsOne(const std::filesystem::path& flagFile)
{
    std::ifstream file(flagFile);
    char flag = 0;
    // A missing or empty flag file reads as false.
    return file.get(flag) && flag == '1';
}

} // namespace

std::optional<SysfsBlockDevice> SysfsBlockDevice::Find(const std::string& sysRoot, unsigned major, unsigned minor)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // The entry links to the device's folder; a partition's folder lies inside its disk's.
    const fs::path device = fs::canonical(fs::path(sysRoot) / "dev" / "block" / NumberText(major, minor), error);
    if (error)
        return std::nullopt;

    SysfsBlockDevice found;
    found.m_kernelName = device.filename().string();
    // A partition's folder holds a "partition" file. Its removable flag is read from the parent
    // disk's folder, so sdb1 uses sdb's flag.
    const bool partition = fs::exists(device / "partition", error);
    found.m_removable = found.m_kernelName.starts_with("mmcblk")
        || ReadsOne((partition ? device.parent_path() : device) / "removable");
    return found;
}

bool SysfsBlockDevice::Floppy() const
{
    // "fd0" counts as a floppy; "fd" and "fdx" do not.
    return m_kernelName.size() > 2 && m_kernelName.starts_with("fd") && m_kernelName[2] >= '0'
        && m_kernelName[2] <= '9';
}

std::string SysfsBlockDevice::NumberText(unsigned major, unsigned minor)
{
    char majorText[16];
    char minorText[16];
    char* majorEnd = std::to_chars(majorText, majorText + sizeof majorText, major).ptr;
    char* minorEnd = std::to_chars(minorText, minorText + sizeof minorText, minor).ptr;
    // Example: major 8 and minor 17 give "8:17".
    return std::string(majorText, majorEnd) + ':' + std::string(minorText, minorEnd);
}

} // namespace vtx
