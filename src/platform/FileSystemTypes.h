#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vtx {

// The kind of file system that holds a path, as statfs tells it. FAT and
// exFAT keep times to a second or two and number their inodes by directory
// place, and a FUSE file system stamps files as its server pleases: there a
// file's stamp can stay the same across a rewrite of the same size.
class FileSystemTypes {
public:
    static constexpr std::uint64_t MsdosMagic = 0x4d44;
    static constexpr std::uint64_t ExfatMagic = 0x2011BAB0;
    static constexpr std::uint64_t FuseMagic = 0x65735546;

    virtual ~FileSystemTypes() = default;

    // statfs's f_type for the file system that holds path; none when it
    // cannot be examined.
    virtual std::optional<std::uint64_t> TypeOf(const std::string& path) const;

    // True when the stamps of files at path may miss a change (see above),
    // and when the file system cannot be told.
    static bool CoarseStamps(const std::string& path);

    // The process-wide answer: the real system until a test installs another.
    static std::shared_ptr<FileSystemTypes> Current();
    // Makes types the process-wide one (null brings back the real system) and
    // returns the one it replaces.
    static std::shared_ptr<FileSystemTypes> Install(std::shared_ptr<FileSystemTypes> types);
};

} // namespace vtx
