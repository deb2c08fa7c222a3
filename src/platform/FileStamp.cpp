/*
 * Builds a FileStamp from a stat result in three ways: by path, by a name in an open folder, or by
 * an open descriptor. All three share one conversion, so stamps of the same file state compare
 * equal whichever way they were taken.
 */
#include "platform/FileStamp.h"

#include <sys/stat.h>

namespace vtx {

namespace {

FileStamp FromStatus(const struct stat& status)
{
    // The values go in the order the fields are declared: device, inode, size, both seconds, then
    // both nanoseconds.
    return FileStamp{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
        static_cast<std::uint64_t>(status.st_size), static_cast<std::int64_t>(status.st_mtim.tv_sec),
        static_cast<std::int64_t>(status.st_ctim.tv_sec), static_cast<std::uint32_t>(status.st_mtim.tv_nsec),
        static_cast<std::uint32_t>(status.st_ctim.tv_nsec)};
}

} // namespace

std::optional<FileStamp> FileStamp::Of(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FromStatus(status);
}

std::optional<FileStamp> FileStamp::Of(int folderFd, const char* leaf)
{
    struct stat status {};
    // Flags 0 follow symbolic links, like stat.
    if (::fstatat(folderFd, leaf, &status, 0) != 0)
        return std::nullopt;
    return FromStatus(status);
}

std::optional<FileStamp> FileStamp::OfOpen(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return std::nullopt;
    return FromStatus(status);
}

} // namespace vtx
