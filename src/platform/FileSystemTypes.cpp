/*
 * Reports the statfs type of the file system that holds a path, through one process-wide instance
 * that can be replaced under a mutex. From that type it decides which paths have coarse stamps.
 */
#include "platform/FileSystemTypes.h"

#include <mutex>
#include <utility>

#include <sys/vfs.h>

namespace vtx {

namespace {

std::mutex s_currentMutex;
std::shared_ptr<FileSystemTypes> s_current;

} // namespace

std::optional<std::uint64_t> FileSystemTypes::TypeOf(const std::string& path) const
{
    struct statfs status {};
    if (::statfs(path.c_str(), &status) != 0)
        return std::nullopt;
    // f_type is signed on some targets; the magic numbers are 32-bit.
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(status.f_type));
}

bool FileSystemTypes::CoarseStamps(const std::string& path)
{
    const std::optional<std::uint64_t> type = Current()->TypeOf(path);
    // A path whose type cannot be read counts as coarse, just like the MsdosMagic, ExfatMagic and
    // FuseMagic types.
    return !type || *type == MsdosMagic || *type == ExfatMagic || *type == FuseMagic;
}

std::shared_ptr<FileSystemTypes> FileSystemTypes::Current()
{
    std::lock_guard lock(s_currentMutex);
    if (!s_current)
        s_current = std::make_shared<FileSystemTypes>();
    return s_current;
}

std::shared_ptr<FileSystemTypes> FileSystemTypes::Install(std::shared_ptr<FileSystemTypes> types)
{
    std::lock_guard lock(s_currentMutex);
    std::swap(s_current, types);
    return types;
}

} // namespace vtx
