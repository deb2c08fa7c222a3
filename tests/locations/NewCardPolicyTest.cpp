/*
 * Tests NewCardPolicy::IsNewCard, which takes a mounted volume and the registered locations. It
 * reports a new card only for a ready, removable volume formatted FAT12/16, FAT32 or exFAT, where
 * no location is registered exactly at its mount point. Volume() builds such a volume at a fixed
 * mount point and varies only file system, readiness and removability.
 */
#include "locations/NewCardPolicy.h"

#include "locations/DeviceStorage.h"
#include "locations/LocationType.h"
#include "locations/Repository.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace vtx;

namespace {

const std::string Card = "/media/user/CARD";

VolumeInfo Volume(std::string fileSystem, bool ready = true, bool removable = true)
{
    VolumeInfo volume;
    volume.volumeLabel = "LOGGER";
    volume.rootPath = Card;
    volume.serialNumber = 0x1A2B3C;
    volume.fileSystem = std::move(fileSystem);
    // valid follows ready, so "slot without its card" reports both false.
    volume.valid = ready;
    volume.ready = ready;
    volume.removable = removable;
    return volume;
}

TEST(NewCardPolicyTest, OnlyAReadyRemovableFatVolumeIsACard)
{
    struct Case {
        const char* what;
        VolumeInfo volume;
        bool card;
    };
    const Case cases[] = {
        {"FAT32", Volume("FAT32"), true},
        {"FAT12/16", Volume("FAT"), true},
        {"exFAT", Volume("exFAT"), true},
        {"NTFS", Volume("NTFS"), false},
        {"ext4", Volume("ext4"), false},
        {"no file system read", Volume(""), false},
        {"slot without its card", Volume("FAT32", false), false},
        {"fixed disk", Volume("FAT32", true, false), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewCardPolicy::IsNewCard(c.volume, {}), c.card) << c.what;
}

TEST(NewCardPolicyTest, ACardWhereALocationIsRegisteredIsNotNew)
{
    const VolumeInfo card = Volume("FAT32");
    const auto drive = std::make_shared<DeviceStorage>("CARD", Card, USB2440QRT);
    const auto folder = std::make_shared<Repository>("Data", Card, DATA_FOLDER);
    const auto elsewhere = std::make_shared<DeviceStorage>("OTHER", "/media/user/OTHER", USB2440QRT);
    const auto below = std::make_shared<Repository>("Data", Card + "/data", DATA_FOLDER);

    // Registered under any type at the mount point: the location is there already.
    EXPECT_FALSE(NewCardPolicy::IsNewCard(card, {drive}));
    // The match is on the mount point, not the type: a data folder there counts like a drive, and
    // its place in the list does not matter.
    EXPECT_FALSE(NewCardPolicy::IsNewCard(card, {elsewhere, folder}));
    // Other mount points, and folders on the card, leave it new.
    EXPECT_TRUE(NewCardPolicy::IsNewCard(card, {elsewhere, below}));
}

} // namespace
