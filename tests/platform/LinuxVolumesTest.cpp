#include "platform/LinuxVolumes.h"

#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace vtx {

void PrintTo(const VolumeInfo& info, std::ostream* out)
{
    *out << "{label \"" << info.volumeLabel << "\", root \"" << info.rootPath << "\", serial " << std::hex
         << info.serialNumber << std::dec << ", fs \"" << info.fileSystem << "\", valid " << info.valid
         << ", removable " << info.removable << ", ready " << info.ready << ", mount " << info.mountId << ", unique mount "
         << info.uniqueMountId << "}";
}

} // namespace vtx

namespace {

namespace fs = std::filesystem;
using vtx::LinuxVolumes;
using vtx::VolumeInfo;

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    file << text;
    ASSERT_TRUE(file.good()) << path;
}

// The kernel's escaping of mount-table fields.
std::string Escaped(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case ' ': escaped += "\\040"; break;
        case '\t': escaped += "\\011"; break;
        case '\n': escaped += "\\012"; break;
        case '\\': escaped += "\\134"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// The kernel's unique id of the mount holding path, asked directly; 0 where
// it offers none.
std::uint64_t KernelUniqueMountId(const fs::path& path)
{
    constexpr unsigned mountIdUnique = 0x4000;
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), 0, mountIdUnique, &info) != 0 || !(info.stx_mask & mountIdUnique))
        return 0;
    return info.stx_mnt_id;
}

void Put16(std::vector<unsigned char>& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = value & 0xFF;
    bytes[at + 1] = value >> 8;
}

void Put32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = (value >> (8 * i)) & 0xFF;
}

// A 16 MiB FAT16 volume image (sparse) with the label in its root folder, as a
// card formatted on a camera or a PC would have it.
void WriteFat16Image(const fs::path& path, const std::string& label, std::uint32_t serial)
{
    constexpr std::size_t sector = 512;
    constexpr std::uint16_t totalSectors = 32768;
    constexpr std::uint16_t fatSectors = 32;
    std::vector<unsigned char> bytes(sector * 70, 0);
    const unsigned char jump[] = {0xEB, 0x3C, 0x90};
    std::copy(std::begin(jump), std::end(jump), bytes.begin());
    std::copy_n("MSDOS5.0", 8, bytes.begin() + 3);
    Put16(bytes, 0x0B, sector);
    bytes[0x0D] = 4;            // sectors per cluster
    Put16(bytes, 0x0E, 1);      // reserved sectors
    bytes[0x10] = 2;            // FAT copies
    Put16(bytes, 0x11, 512);    // root folder entries
    Put16(bytes, 0x13, totalSectors);
    bytes[0x15] = 0xF8;         // media: fixed
    Put16(bytes, 0x16, fatSectors);
    Put16(bytes, 0x18, 32);
    Put16(bytes, 0x1A, 64);
    bytes[0x24] = 0x80;
    bytes[0x26] = 0x29;         // extended boot signature: serial and label follow
    Put32(bytes, 0x27, serial);
    std::string padded = label;
    padded.resize(11, ' ');
    std::copy_n(padded.begin(), 11, bytes.begin() + 0x2B);
    std::copy_n("FAT16   ", 8, bytes.begin() + 0x36);
    bytes[510] = 0x55;
    bytes[511] = 0xAA;
    for (std::size_t fat : {std::size_t(1), std::size_t(1 + fatSectors)}) {
        const unsigned char start[] = {0xF8, 0xFF, 0xFF, 0xFF};
        std::copy(std::begin(start), std::end(start), bytes.begin() + fat * sector);
    }
    const std::size_t root = (1 + 2 * fatSectors) * sector;
    std::copy_n(padded.begin(), 11, bytes.begin() + root);
    bytes[root + 11] = 0x08; // volume label entry

    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    ASSERT_TRUE(file.good());
    fs::resize_file(path, std::uintmax_t(totalSectors) * sector);
}

// A folder tree standing in for /proc/self/mountinfo, /sys and /run/udev/data.
class LinuxVolumesTest : public ::testing::Test {
protected:
    // A disk in sysfs, with its removable flag, and the folders of its partitions.
    void AddDisk(const std::string& bus, const std::string& disk, bool removable)
    {
        const fs::path folder = m_root / "sys/devices" / bus / "block" / disk;
        WriteFile(folder / "removable", removable ? "1\n" : "0\n");
    }

    // Links the device number to the disk itself (partition empty) or to one of its partitions.
    void AddBlock(const std::string& number, const std::string& bus, const std::string& disk,
        const std::string& partition = {})
    {
        fs::path target = fs::path("../../devices") / bus / "block" / disk;
        if (!partition.empty()) {
            target /= partition;
            WriteFile(m_root / "sys/devices" / bus / "block" / disk / partition / "partition", "1\n");
        }
        fs::create_directories(m_root / "sys/dev/block");
        fs::create_symlink(target, m_root / "sys/dev/block" / number);
    }

    void AddUdevData(const std::string& number, const std::string& text)
    {
        WriteFile(m_root / "udev" / ("b" + number), text);
    }

    // A mount line; the mount point folder is made unless told otherwise.
    // Returns the mount's id.
    std::uint64_t Mount(const std::string& number, const fs::path& mountPoint, const std::string& type,
        const std::string& source, const std::string& root = "/", bool makeFolder = true)
    {
        if (makeFolder)
            fs::create_directories(mountPoint);
        m_mountInfo += std::to_string(++m_mountId) + " 1 " + number + " " + Escaped(root) + " "
            + Escaped(mountPoint.string()) + " rw,nosuid,nodev shared:7 - " + type + " " + Escaped(source)
            + " rw\n";
        return m_mountId;
    }

    LinuxVolumes Volumes()
    {
        WriteFile(m_root / "mountinfo", m_mountInfo);
        return LinuxVolumes((m_root / "mountinfo").string(), (m_root / "sys").string(), (m_root / "udev").string());
    }

    fs::path Mnt(const std::string& name) const { return m_root / "mnt" / name; }

    // The mount points of the table are folders of the mount that holds the
    // temporary tree, so that is the mount the kernel's unique id is of.
    VolumeInfo Info(const std::string& label, const fs::path& root, std::uint32_t serial,
        const std::string& fileSystem, std::uint64_t mountId, bool removable = true) const
    {
        return VolumeInfo{
            label, root.string(), serial, fileSystem, true, removable, true, mountId, KernelUniqueMountId(m_root)};
    }

    static VolumeInfo Unready(const fs::path& root, bool removable)
    {
        VolumeInfo info;
        info.rootPath = root.string();
        info.removable = removable;
        return info;
    }

    vtx::test::TempTree m_tree;
    const fs::path m_root = m_tree.Root();
    std::string m_mountInfo;
    std::uint64_t m_mountId = 20;
};

TEST_F(LinuxVolumesTest, ListsMountedRemovableVolumesInMountOrder)
{
    AddDisk("pci0/ata1", "sda", false);
    AddBlock("8:1", "pci0/ata1", "sda", "sda1");
    AddUdevData("8:1", "E:ID_FS_TYPE=ext4\nE:ID_FS_UUID=3f1c2a9e-1111-2222-3333-444455556666\n");
    const std::uint64_t fixed = Mount("8:1", Mnt("fixed"), "ext4", "/dev/sda1");

    AddDisk("usb1", "sdb", true);
    AddBlock("8:17", "usb1", "sdb", "sdb1");
    AddUdevData("8:17",
        "E:ID_FS_LABEL=CARD_ONE\nE:ID_FS_LABEL_ENC=CARD\\x20ONE\nE:ID_FS_UUID=1A2B-3C4D\n"
        "E:ID_FS_VERSION=FAT32\nE:ID_FS_TYPE=vfat\n");
    const std::uint64_t cardOne = Mount("8:17", Mnt("CARD ONE"), "vfat", "/dev/sdb1");
    // Part of the same card bound elsewhere is not another volume.
    Mount("8:17", Mnt("bound"), "vfat", "/dev/sdb1", "/DCIM");

    // A built-in SD slot says it is not removable; its cards are all the same.
    AddDisk("platform/mmc0", "mmcblk0", false);
    AddBlock("179:1", "platform/mmc0", "mmcblk0", "mmcblk0p1");
    AddUdevData("179:1", "E:ID_FS_TYPE=exfat\nE:ID_FS_VERSION=1.0\nE:ID_FS_UUID=64A1-0B2C\nE:ID_FS_LABEL=SD\n");
    const std::uint64_t sd = Mount("179:1", Mnt("sd"), "exfat", "/dev/mmcblk0p1");

    AddDisk("platform/floppy.0", "fd0", true);
    AddBlock("2:0", "platform/floppy.0", "fd0");
    AddUdevData("2:0", "E:ID_FS_TYPE=vfat\nE:ID_FS_VERSION=FAT12\n");
    Mount("2:0", Mnt("floppy"), "vfat", "/dev/fd0");

    // A stick formatted as a whole disk, mounted through FUSE.
    AddDisk("usb2", "sdd", true);
    AddBlock("8:48", "usb2", "sdd");
    AddUdevData("8:48", "E:ID_FS_TYPE=ntfs\nE:ID_FS_UUID=0123456789ABCDEF\nE:ID_FS_LABEL=BACKUP\n");
    const std::uint64_t backup = Mount("8:48", Mnt("backup"), "fuseblk", "/dev/sdd");

    Mount("0:31", Mnt("tmp"), "tmpfs", "tmpfs");

    // A card pulled without unmounting: still in the table, its root unreadable.
    AddDisk("usb3", "sde", true);
    AddBlock("8:65", "usb3", "sde", "sde1");
    AddUdevData("8:65", "E:ID_FS_TYPE=vfat\nE:ID_FS_VERSION=FAT32\nE:ID_FS_UUID=0000-0001\n");
    Mount("8:65", Mnt("pulled"), "vfat", "/dev/sde1", "/", false);

    // A card whose mount point something else was mounted over later.
    AddDisk("usb4", "sdf", true);
    AddBlock("8:81", "usb4", "sdf", "sdf1");
    AddUdevData("8:81", "E:ID_FS_TYPE=vfat\nE:ID_FS_VERSION=FAT32\n");
    Mount("8:81", Mnt("stacked"), "vfat", "/dev/sdf1");
    Mount("0:32", Mnt("stacked"), "tmpfs", "tmpfs");

    const LinuxVolumes volumes = Volumes();
    const std::vector<VolumeInfo> expected = {
        Info("CARD ONE", Mnt("CARD ONE"), 0x1A2B3C4D, "FAT32", cardOne),
        Info("SD", Mnt("sd"), 0x64A10B2C, "exFAT", sd),
        Info("BACKUP", Mnt("backup"), 0x89ABCDEF, "NTFS", backup),
        Unready(Mnt("pulled"), true),
    };
    EXPECT_EQ(volumes.RemovableVolumes(), expected);

    EXPECT_EQ(volumes.Volume(Mnt("fixed").string() + "/"), Info("", Mnt("fixed"), 0x55556666, "ext4", fixed, false));
    EXPECT_EQ(volumes.Volume(Mnt("CARD ONE").string()), expected[0]);
    // Only a mount point is a volume's root; whatever hides it or lies inside it is not.
    for (const fs::path& notRoot : {Mnt("stacked"), Mnt("bound"), Mnt("tmp"), Mnt("CARD ONE") / "DCIM", Mnt("none")}) {
        SCOPED_TRACE(notRoot);
        EXPECT_EQ(volumes.Volume(notRoot.string()), Unready(notRoot, false));
    }
    EXPECT_EQ(volumes.Volume(Mnt("pulled").string()), Unready(Mnt("pulled"), true));

    // The same card unmounted and mounted again at the same place is another mount.
    m_mountInfo.clear();
    const std::uint64_t again = Mount("8:17", Mnt("CARD ONE"), "vfat", "/dev/sdb1");
    EXPECT_EQ(Volumes().Volume(Mnt("CARD ONE").string()),
        Info("CARD ONE", Mnt("CARD ONE"), 0x1A2B3C4D, "FAT32", again));
    EXPECT_NE(again, cardOne);
}

TEST_F(LinuxVolumesTest, ReadsTheDeviceWhereUdevKnowsNothing)
{
    AddDisk("usb1", "sdc", true);
    AddBlock("8:33", "usb1", "sdc", "sdc1");
    const fs::path image = m_root / "card.img";
    WriteFat16Image(image, "MY CARD", 0x0BADCAFE);
    const std::uint64_t imageMount = Mount("8:33", Mnt("image"), "vfat", image.string());

    // udev data without file-system properties counts as none.
    AddDisk("usb2", "sdg", true);
    AddBlock("8:97", "usb2", "sdg", "sdg1");
    AddUdevData("8:97", "E:ID_BUS=usb\nE:ID_MODEL=Card_Reader\n");
    const std::uint64_t unprobed = Mount("8:97", Mnt("unprobed"), "vfat", (m_root / "no-such-device").string());

    const LinuxVolumes volumes = Volumes();
    const std::vector<VolumeInfo> expected = {
        Info("MY CARD", Mnt("image"), 0x0BADCAFE, "FAT", imageMount),
        // Neither udev nor the device tell more than the mount table does.
        Info("", Mnt("unprobed"), 0, "FAT", unprobed),
    };
    EXPECT_EQ(volumes.RemovableVolumes(), expected);
}

TEST_F(LinuxVolumesTest, UnreadableMountTableMeansNoVolumes)
{
    const LinuxVolumes volumes((m_root / "missing").string(), (m_root / "sys").string(), (m_root / "udev").string());
    EXPECT_TRUE(volumes.RemovableVolumes().empty());
    EXPECT_FALSE(volumes.Volume("/").ready);
}

TEST(LinuxVolumesSystemTest, TheRealSystemAnswersWithoutFailing)
{
    const LinuxVolumes volumes;
    for (const VolumeInfo& volume : volumes.RemovableVolumes()) {
        EXPECT_TRUE(volume.removable);
        EXPECT_TRUE(volume.ready || !volume.valid);
    }
    EXPECT_EQ(volumes.Volume("/nonexistent/tallix").rootPath, "/nonexistent/tallix");
    EXPECT_FALSE(volumes.Volume("/nonexistent/tallix").ready);
}

} // namespace
