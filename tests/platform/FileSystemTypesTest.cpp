/*
 * Checks FileSystemTypes, whose TypeOf reads a path's file-system magic number through statfs.
 * CoarseStamps counts FAT, exFAT, FUSE and unknown types as having coarse time stamps, while
 * ext4's and XFS's magic numbers, 0xEF53 and 0x01021994, count as fine. ReportedType is installed
 * in place of the real source so CoarseStamps can be fed any type.
 */
#include "platform/FileSystemTypes.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

using vtx::FileSystemTypes;

namespace {

// Reports the same type for every path. With nullopt it stands for a path whose type cannot be
// read.
class ReportedType final : public FileSystemTypes {
public:
    explicit ReportedType(std::optional<std::uint64_t> type) : m_type(type) {}
    std::optional<std::uint64_t> TypeOf(const std::string&) const override { return m_type; }

private:
    std::optional<std::uint64_t> m_type;
};

TEST(FileSystemTypesTest, StatfsNamesTheFileSystem)
{
    // PROC_SUPER_MAGIC: read as the unsigned 32-bit number the kernel defines.
    EXPECT_EQ(FileSystemTypes().TypeOf("/proc"), std::optional<std::uint64_t>(0x9fa0));
    // A path statfs cannot reach yields no type.
    EXPECT_FALSE(FileSystemTypes().TypeOf("/no/such/folder"));
}

TEST(FileSystemTypesTest, FatExfatFuseAndTheUnknownHaveCoarseStamps)
{
    const struct {
        std::optional<std::uint64_t> type;
        bool coarse;
    } cases[] = {
        {FileSystemTypes::MsdosMagic, true}, {FileSystemTypes::ExfatMagic, true}, {FileSystemTypes::FuseMagic, true},
        {std::nullopt, true},                {0xEF53, false},                     {0x01021994, false},
    };
    for (const auto& c : cases) {
        const auto previous = FileSystemTypes::Install(std::make_shared<ReportedType>(c.type));
        EXPECT_EQ(FileSystemTypes::CoarseStamps("/any"), c.coarse) << std::hex << c.type.value_or(0);
        // Puts back the source that was installed before, so the next case and later tests start
        // from it.
        FileSystemTypes::Install(previous);
    }
}

} // namespace
