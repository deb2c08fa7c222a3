/*
 * Checks that mountinfo-style text becomes one entry per usable line, with unusable lines skipped
 * instead of ending the parse, octal escapes undone in the root and mount point, and a missing
 * file reported as no value.
 */
#include "platform/MountInfo.h"

#include <gtest/gtest.h>

using vtx::MountEntry;
using vtx::MountInfo;

TEST(MountInfoTest, ReadsFieldsAroundOptionalOnesAndUndoesEscapes)
{
    const char* text =
        "22 28 0:21 / /proc rw,relatime - proc proc rw\n"
        "96 28 8:17 / /media/user/MY\\040CARD rw,nosuid shared:51 master:3 - vfat /dev/sdb1 rw,fmask=0022\n"
        "97 28 8:18 /sub\\134dir /mnt/tab\\011and\\012line rw - ext4 /dev/sdb2 rw\n"
        "garbage line without a separator\n"
        "x1 28 8:20 / /mnt/no-id rw - vfat /dev/sdb4 rw\n"
        "98 28 x:1 / /mnt/bad rw - ext4 /dev/sdc1 rw\n"
        "99 28 8:33 / /mnt/short rw -\n"
        "100 28 179:1 / /media/sd rw - exfat /dev/mmcblk0p1 rw";
    const std::vector<MountEntry> entries = MountInfo::Parse(text);
    // Four of the eight lines survive: the others lack the " - " separator, have a non-numeric id
    // or major number, or end at the separator.
    ASSERT_EQ(entries.size(), 4u);

    EXPECT_EQ(entries[1].id, 96u);
    EXPECT_EQ(entries[1].major, 8u);
    EXPECT_EQ(entries[1].minor, 17u);
    EXPECT_EQ(entries[1].root, "/");
    EXPECT_EQ(entries[1].mountPoint, "/media/user/MY CARD");
    EXPECT_EQ(entries[1].fileSystemType, "vfat");
    EXPECT_EQ(entries[1].source, "/dev/sdb1");

    EXPECT_EQ(entries[2].root, "/sub\\dir");
    EXPECT_EQ(entries[2].mountPoint, "/mnt/tab\tand\nline");

    EXPECT_EQ(entries[3].id, 100u);
    EXPECT_EQ(entries[3].major, 179u);
    EXPECT_EQ(entries[3].mountPoint, "/media/sd");
    EXPECT_EQ(entries[3].source, "/dev/mmcblk0p1");
}

TEST(MountInfoTest, LeavesTextThatIsNoEscapeAlone)
{
    // Only a backslash followed by three octal digits is decoded; "\04" is too short, "\8" is not
    // octal, and a trailing backslash is copied as it is.
    EXPECT_EQ(MountInfo::Unescape("a\\040b\\04"), "a b\\04");
    EXPECT_EQ(MountInfo::Unescape("\\8\\0401"), "\\8 1");
    EXPECT_EQ(MountInfo::Unescape("end\\"), "end\\");
}

TEST(MountInfoTest, MissingFileIsAnError)
{
    EXPECT_FALSE(MountInfo::Read("/nonexistent/tallix/mountinfo").has_value());
}
