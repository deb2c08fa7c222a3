/*
 * Checks the in-memory FakeVolumes against the VolumeInfo values a real volume source reports, as
 * folders are added as cards, taken out, changed, put back and remounted, and finally installed as
 * the process-wide Volumes source. Each new mount takes the next unique id, which is Unique plus a
 * count starting at 1. A new mount comes from AddCard, from SetReady bringing a card back, or from
 * Remount. The mount-table id follows the same count, except that Remount hands back the card's
 * previous one. The expected ids therefore depend on the exact order of the calls.
 */
#include "platform/LinuxVolumes.h"

#include "../support/FakeVolumes.h"

#include <gtest/gtest.h>

#include <memory>

using vtx::FakeVolumes;
using vtx::VolumeInfo;

namespace {

// The fake numbers unique mount ids upwards from 2^31, as Linux does.
constexpr std::uint64_t Unique = std::uint64_t(1) << 31;

// The VolumeInfo of a ready card. The three trues are, in field order, valid, removable and ready,
// as PrintTo below lists them.
VolumeInfo Card(const char* label, const char* root, std::uint32_t serial, const char* fileSystem,
    std::uint64_t mountId, std::uint64_t uniqueMountId)
{
    return VolumeInfo{label, root, serial, fileSystem, true, true, true, mountId, uniqueMountId};
}

// What the fake reports for a root with no readable volume: only the path and the removable flag
// are set, and every other field keeps VolumeInfo's defaults, which the equality checks rely on.
VolumeInfo Unready(const char* root, bool removable)
{
    VolumeInfo info;
    info.rootPath = root;
    info.removable = removable;
    return info;
}

} // namespace

TEST(FakeVolumesTest, PresentsFoldersAsReadyOrUnreadyCards)
{
    FakeVolumes volumes;
    // The trailing slash is dropped, so the card is reported as /tmp/cards/a. With no file system
    // given, it comes out as FAT32.
    volumes.AddCard("/tmp/cards/a/", "LOGGER", 0x1A2B3C);
    volumes.AddCard("/tmp/cards/b", "", 0, "exFAT");
    // First card added: mount id 1 and unique id Unique + 1. The second card gets 2 and Unique +
    // 2.
    EXPECT_EQ(volumes.Volume("/tmp/cards/a"), Card("LOGGER", "/tmp/cards/a", 0x1A2B3C, "FAT32", 1, Unique + 1));
    EXPECT_EQ(volumes.Volume("/tmp/cards/b/"), Card("", "/tmp/cards/b", 0, "exFAT", 2, Unique + 2));

    // Taken out: still a drive, but nothing can be read from it.
    ASSERT_TRUE(volumes.SetReady("/tmp/cards/a", false));
    // Out of its slot, the card keeps only its root and removable = true. Label, serial and both
    // ids go.
    EXPECT_EQ(volumes.Volume("/tmp/cards/a"), Unready("/tmp/cards/a", true));
    // Unready removable cards are still listed, in the order they were added.
    EXPECT_EQ(volumes.RemovableVolumes(),
        (std::vector<VolumeInfo>{Unready("/tmp/cards/a", true), Card("", "/tmp/cards/b", 0, "exFAT", 2, Unique + 2)}));

    // Another card goes in.
    ASSERT_TRUE(volumes.SetLabel("/tmp/cards/a", "SECOND"));
    ASSERT_TRUE(volumes.SetSerialNumber("/tmp/cards/a", 0));
    ASSERT_TRUE(volumes.SetFileSystem("/tmp/cards/a", "NTFS"));
    ASSERT_TRUE(volumes.SetReady("/tmp/cards/a", true));
    // Back in after the edits, it is a new mount: the count moves on to 3, giving mount id 3 and
    // Unique + 3.
    EXPECT_EQ(volumes.Volume("/tmp/cards/a"), Card("SECOND", "/tmp/cards/a", 0, "NTFS", 3, Unique + 3));
    // Ready already, it stays the same mount; presented again, it is mounted anew.
    ASSERT_TRUE(volumes.SetReady("/tmp/cards/a", true));
    // SetReady(true) on a card that is already ready leaves mount id 3 as it was.
    EXPECT_EQ(volumes.Volume("/tmp/cards/a").mountId, 3u);
    volumes.AddCard("/tmp/cards/a", "SECOND", 0, "NTFS");
    // AddCard on a root that is already a card remounts it with the next ids, 4 and Unique + 4,
    // instead of listing it twice.
    EXPECT_EQ(volumes.Volume("/tmp/cards/a"), Card("SECOND", "/tmp/cards/a", 0, "NTFS", 4, Unique + 4));

    // A volume made non-removable drops out of RemovableVolumes, but Volume still reports it as
    // ready.
    ASSERT_TRUE(volumes.SetRemovable("/tmp/cards/b", false));
    EXPECT_EQ(volumes.RemovableVolumes(), (std::vector<VolumeInfo>{Card("SECOND", "/tmp/cards/a", 0, "NTFS", 4, Unique + 4)}));
    EXPECT_FALSE(volumes.Volume("/tmp/cards/b").removable);
    EXPECT_TRUE(volumes.Volume("/tmp/cards/b").ready);

    // Remove also accepts the trailing slash. Afterwards the root reads as unready and not
    // removable, like any path that never was a card.
    ASSERT_TRUE(volumes.Remove("/tmp/cards/a/"));
    EXPECT_EQ(volumes.Volume("/tmp/cards/a"), Unready("/tmp/cards/a", false));
    EXPECT_TRUE(volumes.RemovableVolumes().empty());
    // Inside a card is not a card.
    EXPECT_FALSE(volumes.Volume("/tmp/cards/b/sub").ready);

    // Setters and Remove return false for a root that is no longer a card.
    EXPECT_FALSE(volumes.SetReady("/tmp/cards/a", true));
    EXPECT_FALSE(volumes.SetLabel("/tmp/cards/a", "X"));
    EXPECT_FALSE(volumes.Remove("/tmp/cards/a"));
}

TEST(FakeVolumesTest, ARemountCanGetTheMountTableIdOfTheLastMount)
{
    // Run once with unique mount ids and once without, where every unique id reads 0.
    for (const bool unique : {true, false}) {
        SCOPED_TRACE(unique);
        FakeVolumes volumes(unique);
        volumes.AddCard("/tmp/cards/a", "LOGGER", 7);
        volumes.AddCard("/tmp/cards/b", "OTHER", 8);
        const std::uint64_t first = unique ? Unique + 1 : 0;
        EXPECT_EQ(volumes.Volume("/tmp/cards/a"), Card("LOGGER", "/tmp/cards/a", 7, "FAT32", 1, first));

        // Out and back in under the freed mount-table id: only a unique id tells the mounts apart.
        ASSERT_TRUE(volumes.SetReady("/tmp/cards/a", false));
        // SetReady(false) freed mount id 1, and the remount takes it again. The unique count has
        // moved past b's Unique + 2 to Unique + 3.
        ASSERT_TRUE(volumes.Remount("/tmp/cards/a"));
        EXPECT_EQ(volumes.Volume("/tmp/cards/a"), Card("LOGGER", "/tmp/cards/a", 7, "FAT32", 1, unique ? Unique + 3 : 0));
        // Remounted while in, the same.
        ASSERT_TRUE(volumes.Remount("/tmp/cards/a"));
        // Remounting a card that is in gives the same mount id 1 again, with Unique + 4.
        EXPECT_EQ(volumes.Volume("/tmp/cards/a"), Card("LOGGER", "/tmp/cards/a", 7, "FAT32", 1, unique ? Unique + 4 : 0));
        EXPECT_EQ(volumes.Volume("/tmp/cards/b").mountId, 2u);
        // Remount of a root that was never added fails.
        EXPECT_FALSE(volumes.Remount("/tmp/cards/c"));
    }
}

TEST(FakeVolumesTest, InstalledFakeIsWhatTheModelAsks)
{
    const auto fake = std::make_shared<FakeVolumes>();
    fake->AddCard("/tmp/card", "LOG", 7);
    // Install returns the source it replaces, which is put back at the end so later tests see it
    // again.
    const std::shared_ptr<vtx::Volumes> previous = vtx::Volumes::Install(fake);
    EXPECT_EQ(vtx::Volumes::Current(), fake);
    EXPECT_EQ(vtx::Volumes::Current()->Volume("/tmp/card").serialNumber, 7u);

    // With nullptr installed, Current falls back to a LinuxVolumes.
    vtx::Volumes::Install(nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<vtx::LinuxVolumes>(vtx::Volumes::Current()), nullptr);
    vtx::Volumes::Install(previous);
}
