/*
 * Checks FileCreationTime in four parts: ToFileTime's conversion of a timespec to a count of 100
 * ns since 1601, and Of's choice of a file's creation time. It also covers an installed source
 * that overrides Of, and StampCopy, which sets a copy's modification time to the creation time.
 * The fixture writes small files into a TempTree. TearDown installs nullptr after each test, so a
 * Fixed source set by one test never reaches the next.
 */
#include "platform/FileCreationTime.h"

#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using vtx::FileCreationTime;
namespace fs = std::filesystem;

namespace {

class FileCreationTimeTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        FileCreationTime::Install(nullptr);
    }
    std::string Write(const std::string& leaf)
    {
        const std::string path = m_dir + "/" + leaf;
        std::ofstream(path, std::ios::binary) << "bytes";
        return path;
    }
    static void SetModified(const std::string& path, const timespec& modified)
    {
        // UTIME_OMIT leaves the access time alone, so only the modification time is set.
        const timespec times[2] = {{0, UTIME_OMIT}, modified};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    static timespec Modified(const std::string& path)
    {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        return info.st_mtim;
    }
    // True only where statx actually reports a birth time. The mask check matters because statx
    // can succeed on file systems that keep none.
    static bool KeepsBirthTimes(const std::string& path)
    {
        struct statx info {};
        return ::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &info) == 0 && (info.stx_mask & STATX_BTIME);
    }

    vtx::test::TempTree m_tree;
    // Declared after m_tree, so it is initialised from the tree that already exists.
    const std::string m_dir = m_tree.Root();
};

TEST(FileCreationTimeConversionTest, CountsHundredNanosecondsSince1601)
{
    // Times the count cannot hold have none: never a clamped or wrapped one.
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    // The last whole second whose count still fits: max / 10^7 seconds after 1601, less the
    // 11644473600 seconds from 1601 to 1970.
    constexpr std::int64_t lastSecond = max / 10'000'000 - 11644473600;
    // Worked values: 1970 lies 11644473600 s after 1601, so {0, 0} gives 116444736000000000.
    // Nanoseconds are cut to whole 100 ns, so 123456789 adds 1234567. The remainder of max / 10^7
    // is 4775807 units, so lastSecond plus 477580700 ns is exactly max. One more unit, at
    // 477580800 ns, has no count.
    const struct {
        timespec time;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {{0, 0}, 116444736000000000},
        {{1273219200, 123456789}, 129176928001234567},
        {{-11644473600, 0}, 0},
        {{-11644473601, 999999999}, std::nullopt},
        {{-1, 999999900}, 116444735999999999},
        {{lastSecond, 477580700}, max},
        {{lastSecond, 477580800}, std::nullopt},
        {{922337203684, 0}, std::nullopt},
        {{std::numeric_limits<time_t>::max(), 0}, std::nullopt},
        {{std::numeric_limits<time_t>::min(), 0}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileCreationTime::ToFileTime(c.time), c.expected) << c.time.tv_sec;
}

TEST_F(FileCreationTimeTest, IsTheEarlierOfBirthAndModification)
{
    const std::string older = Write("older.dat");
    // A 2010 modification time is older than any birth time a new file can have, so Of returns it,
    // nanoseconds included.
    SetModified(older, {1273219200, 500});
    const auto created = FileCreationTime::Of(older);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->tv_sec, 1273219200);
    EXPECT_EQ(created->tv_nsec, 500);

    // Modified long after it was born: only a file system that keeps birth
    // times can tell, and then the birth time counts.
    const std::string later = Write("later.dat");
    // A year ahead, later than the file's birth time on any file system that keeps one.
    const timespec future{::time(nullptr) + 86400 * 365, 0};
    SetModified(later, future);
    const auto bornFirst = FileCreationTime::Of(later);
    ASSERT_TRUE(bornFirst);
    // Without birth times only the modification time is known, so Of returns it even though it
    // lies in the future.
    if (KeepsBirthTimes(later))
        EXPECT_LT(bornFirst->tv_sec, future.tv_sec);
    else
        EXPECT_EQ(bornFirst->tv_sec, future.tv_sec);

    // A missing file has no creation time.
    EXPECT_FALSE(FileCreationTime::Of(m_dir + "/missing.dat"));
}

TEST_F(FileCreationTimeTest, InstalledSourceStatesTheTime)
{
    const std::string file = Write("log.dat");
    SetModified(file, {1000, 0});
    // A Fixed source answers for any existing file, but a missing file still has none.
    // FromFileSystem ignores the installed source.
    FileCreationTime::Install(FileCreationTime::Fixed({1273219200, 42}));
    const auto created = FileCreationTime::Of(file);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->tv_sec, 1273219200);
    EXPECT_EQ(created->tv_nsec, 42);
    EXPECT_FALSE(FileCreationTime::Of(m_dir + "/missing.dat"));
    EXPECT_EQ(FileCreationTime::FromFileSystem(file)->tv_sec, 1000);

    // With the source uninstalled, Of reads the file's own times again.
    FileCreationTime::Install(nullptr);
    EXPECT_EQ(FileCreationTime::Of(file)->tv_sec, 1000);
}

TEST_F(FileCreationTimeTest, CopyKeepsTheSourcesCreationTime)
{
    const std::string source = Write("log.dat");
    const std::string copy = Write("copy.dat");
    SetModified(source, {1273219200, 123456700});
    // The copy's modification time becomes the source's 2010 time, and Of on the copy reads it
    // back.
    ASSERT_TRUE(FileCreationTime::StampCopy(source, copy));
    EXPECT_EQ(Modified(copy).tv_sec, 1273219200);
    EXPECT_EQ(Modified(copy).tv_nsec, 123456700);
    EXPECT_EQ(FileCreationTime::Of(copy)->tv_sec, 1273219200);

    // With a Fixed source installed, StampCopy writes the fixed time instead of the source file's
    // own.
    FileCreationTime::Install(FileCreationTime::Fixed({1300000000, 0}));
    ASSERT_TRUE(FileCreationTime::StampCopy(source, copy));
    EXPECT_EQ(Modified(copy).tv_sec, 1300000000);

    // Fails when either file is missing, and does not create a missing copy.
    EXPECT_FALSE(FileCreationTime::StampCopy(m_dir + "/missing.dat", copy));
    EXPECT_FALSE(FileCreationTime::StampCopy(source, m_dir + "/missing.dat"));
    EXPECT_FALSE(fs::exists(m_dir + "/missing.dat"));
}

} // namespace
