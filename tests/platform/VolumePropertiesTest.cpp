/*
 * Tests how volume facts become displayed values: file system names, serial numbers taken from
 * UUIDs, and volume properties read from udev database text.
 */
#include "platform/UdevVolumeData.h"
#include "platform/VolumeProperties.h"

#include <gtest/gtest.h>

using vtx::UdevVolumeData;
using vtx::VolumeProperties;

TEST(VolumePropertiesTest, NamesFileSystemsAsDrivesReportThem)
{
    struct Case { const char* type; const char* version; const char* name; };
    // Only vfat with version FAT32 is named FAT32; other vfat versions and msdos give FAT, both
    // NTFS drivers give NTFS, exfat ignores its version, and other types pass through.
    const Case cases[] = {
        {"vfat", "FAT32", "FAT32"},
        {"vfat", "FAT16", "FAT"},
        {"vfat", "FAT12", "FAT"},
        {"vfat", "", "FAT"},
        {"msdos", "", "FAT"},
        {"exfat", "1.0", "exFAT"},
        {"ntfs", "", "NTFS"},
        {"ntfs3", "", "NTFS"},
        {"ext4", "1.0", "ext4"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "/" + c.version);
        EXPECT_EQ(VolumeProperties::FileSystemName(c.type, c.version), c.name);
    }
}

TEST(VolumePropertiesTest, SerialIsTheLow32BitsOfTheHexUuid)
{
    struct Case { const char* uuid; std::uint32_t serial; };
    // Dashes are skipped and the last eight hex digits kept, so 0123456789ABCDEF gives 0x89ABCDEF;
    // a shorter run keeps its value, and any non-hex character makes the serial zero.
    const Case cases[] = {
        {"1A2B-3C4D", 0x1A2B3C4Du},
        {"1a2b-3c4d", 0x1A2B3C4Du},
        {"0000-0000", 0u},
        {"FFFF-FFFF", 0xFFFFFFFFu},
        {"0123456789ABCDEF", 0x89ABCDEFu},
        {"12AB", 0x12ABu},
        {"", 0u},
        {"2020-01-01-12-00-00-0G", 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uuid);
        EXPECT_EQ(VolumeProperties::SerialNumber(c.uuid), c.serial);
    }
}

TEST(VolumePropertiesTest, UdevDataGivesTheLabelAsTheVolumeHoldsIt)
{
    const std::optional<VolumeProperties> card = UdevVolumeData::Parse(
        "S:disk/by-label/LOG_2\n"
        "E:ID_FS_LABEL=LOG_2\n"
        "E:ID_FS_LABEL_ENC=LOG\\x202\\x5c\\xzz\n"
        "E:ID_FS_UUID=1A2B-3C4D\n"
        "E:ID_FS_VERSION=FAT32\n"
        "E:ID_FS_TYPE=vfat\n"
        "I:123456\n");
    ASSERT_TRUE(card.has_value());
    // The encoded label wins over ID_FS_LABEL: \x20 and \x5c become a space and a backslash, while
    // the malformed \xzz is kept as written.
    EXPECT_EQ(card->label, "LOG 2\\\\xzz");
    EXPECT_EQ(card->type, "vfat");
    EXPECT_EQ(card->version, "FAT32");
    EXPECT_EQ(card->uuid, "1A2B-3C4D");

    const std::optional<VolumeProperties> plain = UdevVolumeData::Parse("E:ID_FS_TYPE=exfat\nE:ID_FS_LABEL=SD\n");
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->label, "SD");

    // Without ID_FS_TYPE the data describes no volume, even when it has a label.
    EXPECT_FALSE(UdevVolumeData::Parse("E:ID_BUS=usb\nE:ID_FS_LABEL=X\n").has_value());
}
