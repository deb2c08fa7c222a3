#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vtx {

// One state of one file: which file it is (device and inode), its size and
// its modification and change times, to the nanosecond the file system keeps.
// Whatever was read from a file is only good while its stamp stays the same;
// a file replaced under its name, or rewritten in place, has another. The
// change time moves also when a copy keeps the modification time of its
// source ("cp --preserve=timestamps").
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t changedSeconds = 0;
    std::uint32_t modifiedNanoseconds = 0;
    std::uint32_t changedNanoseconds = 0;

    bool operator==(const FileStamp&) const = default;

    // The stamp of the file at path, through symbolic links; none when it
    // cannot be examined.
    static std::optional<FileStamp> Of(const std::string& path);
    // The same for the entry leaf of the open folder folderFd: a scan saves
    // the lookup of the whole path for each of its files.
    static std::optional<FileStamp> Of(int folderFd, const char* leaf);
    // The same for the file open as fd, whatever its name has become since.
    static std::optional<FileStamp> OfOpen(int fd);
};

} // namespace vtx
