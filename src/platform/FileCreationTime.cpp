/*
 * Finds a file's creation time from an installed Source or from statx, stamps copies with it, and
 * converts times to the program's 100-ns ticks. The installed source is a process-wide shared
 * pointer guarded by a mutex. Of takes a copy of it under the lock, so a source replaced during a
 * call stays alive until that call ends.
 */
#include "platform/FileCreationTime.h"

#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>

namespace vtx {

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kNanosecondsPerTick = 100;
// Seconds from 1601-01-01 to 1970-01-01, both UTC.
constexpr std::int64_t kEpochDistance = 11'644'473'600;

bool Before(const timespec& a, const timespec& b)
{
    // Seconds decide first; nanoseconds only break a tie.
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

class FixedSource : public FileCreationTime::Source {
public:
    explicit FixedSource(const timespec& created) : m_created(created) {}

    std::optional<timespec> Of(const std::string& path) const override
    {
        struct stat info {};
        // The file must still exist, so a missing file gets none, as it would from the file
        // system; the time returned does not depend on the file.
        if (::stat(path.c_str(), &info) != 0)
            return std::nullopt;
        return m_created;
    }

private:
    timespec m_created;
};

// The conversion worker reads the source while tools and tests install theirs
// at start-up; the lock keeps the shared pointer whole.
std::mutex g_sourceLock;
std::shared_ptr<const FileCreationTime::Source> g_source;

std::shared_ptr<const FileCreationTime::Source> InstalledSource()
{
    const std::lock_guard lock(g_sourceLock);
    return g_source;
}

} // namespace

std::optional<timespec> FileCreationTime::Of(const std::string& path)
{
    if (const auto source = InstalledSource())
        return source->Of(path);
    return FromFileSystem(path);
}

std::optional<timespec> FileCreationTime::FromFileSystem(const std::string& path)
{
    struct statx info {};
    // The modification time is required. The birth time is optional, since not every file system
    // keeps one. Flags 0 follow symbolic links.
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_MTIME | STATX_BTIME, &info) != 0 || !(info.stx_mask & STATX_MTIME))
        return std::nullopt;
    timespec created{info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec};
    if (info.stx_mask & STATX_BTIME) {
        const timespec born{info.stx_btime.tv_sec, info.stx_btime.tv_nsec};
        // Example: a copy stamped with its source's old modification time has a newer birth time,
        // so the older modification time wins.
        if (Before(born, created))
            created = born;
    }
    return created;
}

void FileCreationTime::Install(std::shared_ptr<const Source> source)
{
    const std::lock_guard lock(g_sourceLock);
    g_source = std::move(source);
}

std::shared_ptr<const FileCreationTime::Source> FileCreationTime::Fixed(const timespec& created)
{
    return std::make_shared<FixedSource>(created);
}

bool FileCreationTime::StampCopy(const std::string& source, const std::string& path)
{
    const std::optional<timespec> created = Of(source);
    if (!created)
        return false;
    // UTIME_OMIT leaves the access time untouched; the second entry sets the modification time.
    const timespec times[2] = {{0, UTIME_OMIT}, *created};
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

std::optional<std::int64_t> FileCreationTime::ToFileTime(const timespec& time)
{
    std::int64_t ticks = 0;
    // Example: tv_sec 0 gives 11,644,473,600 s, times 10,000,000 makes 116,444,736,000,000,000
    // ticks, and tv_nsec 150 adds 1. Any overflow, or a negative total (a time before 1601), gives
    // none.
    if (__builtin_add_overflow(static_cast<std::int64_t>(time.tv_sec), kEpochDistance, &ticks)
        || __builtin_mul_overflow(ticks, kTicksPerSecond, &ticks)
        || __builtin_add_overflow(ticks, static_cast<std::int64_t>(time.tv_nsec / kNanosecondsPerTick), &ticks)
        || ticks < 0)
        return std::nullopt;
    return ticks;
}

} // namespace vtx
