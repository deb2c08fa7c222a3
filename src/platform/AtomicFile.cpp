#include "platform/AtomicFile.h"

#include "platform/CommitJournal.h"
#include "platform/PathText.h"
#include "platform/TemporaryName.h"
#include "platform/TemporarySweep.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vtx {

namespace {

constexpr std::string_view Temporary = ".tmp";

// Gives the finished file its name without ever replacing a file that has it.
// Sets errno when it fails.
bool RenameNew(const std::string& temporary, const std::string& target)
{
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without an atomic no-replace rename: a hard link fails
    // when the name is taken; where links are missing too (FAT), check first.
    if (::link(temporary.c_str(), target.c_str()) == 0) {
        ::unlink(temporary.c_str());
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) == 0) {
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT)
        return false;
    return ::rename(temporary.c_str(), target.c_str()) == 0;
}

} // namespace

AtomicFile::AtomicFile(std::string path, Link link)
    : m_target(std::move(path))
    , m_link(link)
{
}

AtomicFile::~AtomicFile()
{
    Discard();
}

std::string AtomicFile::TemporaryFor(const std::string& path)
{
    return TemporaryName::Beside(path, Temporary);
}

bool AtomicFile::Fail(int error)
{
    return Fail(std::generic_category().message(error));
}

bool AtomicFile::Fail(std::string reason)
{
    if (!m_failed)
        m_error = std::move(reason);
    m_failed = true;
    Discard();
    return false;
}

void AtomicFile::Discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
}

void AtomicFile::RemoveStaleTemporaries(const std::string& folder)
{
    const std::string here = folder.empty() ? "." : folder;
    DIR* directory = ::opendir(here.c_str());
    if (!directory)
        return;
    const auto ended = [](pid_t writer) {
        return writer != 0 && writer != ::getpid() && ::kill(writer, 0) != 0 && errno == ESRCH;
    };
    std::vector<std::pair<std::string, pid_t>> stale;
    std::vector<std::pair<std::string, pid_t>> journals;
    while (const dirent* entry = ::readdir(directory)) {
        if (const pid_t writer = TemporaryName::WriterOf(entry->d_name, Temporary); ended(writer))
            stale.emplace_back(entry->d_name, writer);
        else if (const pid_t changer = CommitJournal::WriterOf(entry->d_name); ended(changer))
            journals.emplace_back(entry->d_name, changer);
    }
    // A change cut short is settled first: the files it kept are not stale
    // while it may need them.
    std::unordered_set<std::string> keep;
    std::unordered_set<pid_t> unread;
    for (const auto& [journal, writer] : journals) {
        if (!CommitJournal::SettleLeftover(here, journal, keep))
            unread.insert(writer);
    }
    for (const auto& [leaf, writer] : stale) {
        struct stat info {};
        if (!keep.contains(leaf) && !unread.contains(writer)
            && ::fstatat(::dirfd(directory), leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            ::unlinkat(::dirfd(directory), leaf.c_str(), 0);
    }
    ::closedir(directory);
}

bool AtomicFile::Open(TemporarySweep* sweep)
{
    if (m_fd >= 0 || m_failed)
        return false;
    struct stat link {};
    const bool isLink = ::lstat(m_target.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    if (isLink && m_link == Link::Follow) {
        char* resolved = ::realpath(m_target.c_str(), nullptr);
        if (!resolved)
            return Fail(errno);
        m_target = resolved;
        std::free(resolved);
    }
    // Only a regular file is replaced: never a device, pipe or folder. A link
    // that is itself replaced counts as no file: whatever it names stays.
    struct stat target {};
    const bool exists = !(isLink && m_link == Link::Replace) && ::stat(m_target.c_str(), &target) == 0;
    if (exists && S_ISDIR(target.st_mode))
        return Fail(EISDIR);
    if ((exists && !S_ISREG(target.st_mode)) || PathText::Leaf(m_target).empty())
        return Fail("not a regular file");

    if (sweep)
        sweep->Clear(PathText::Parent(m_target));
    else
        RemoveStaleTemporaries(PathText::Parent(m_target));
    for (unsigned attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_temporary = TemporaryFor(m_target);
        m_fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno != EEXIST) {
            m_temporary.clear();
            return Fail(errno);
        }
    }
    if (m_fd < 0) {
        m_temporary.clear();
        return Fail(EEXIST);
    }
    // A replaced file keeps its permissions where the file system lets it (a
    // FAT card through FUSE refuses chmod); a new one gets the umask's.
    if (exists)
        (void)::fchmod(m_fd, target.st_mode & 07777);
    return true;
}

bool AtomicFile::Write(const char* data, std::size_t size)
{
    if (m_fd < 0 || m_failed)
        return false;
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return Fail(errno);
        if (written == 0)
            return Fail(ENOSPC);
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool AtomicFile::WriteFrom(int source, const std::atomic<bool>* cancel)
{
    if (m_fd < 0 || m_failed)
        return false;
    const auto cancelled = [cancel] { return cancel && cancel->load(); };
    // The kernel copies between the two files itself where their file
    // systems allow it (no pass through this process, a clone on some), in
    // slices, so a cancel is heard between two. A file whose size the system
    // does not tell (as /proc gives 0) and a file system that refuses are
    // read and written instead, from where the kernel's copy stopped.
    struct stat info {};
    std::uint64_t left =
        ::fstat(source, &info) == 0 && S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
    constexpr std::size_t Slice = 8 << 20;
    while (left > 0) {
        if (cancelled())
            return Fail("the copy was cancelled");
        const ssize_t copied = ::copy_file_range(source, nullptr, m_fd, nullptr, std::min<std::uint64_t>(left, Slice), 0);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied < 0 && (errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP || errno == ENOSYS || errno == EBADF
                           || errno == EPERM || errno == ETXTBSY))
            break;
        if (copied < 0)
            return Fail(errno);
        // Shorter than its size told: what is left, if anything, is read.
        if (copied == 0)
            break;
        left -= std::min<std::uint64_t>(left, static_cast<std::uint64_t>(copied));
    }
    // Not cleared: a small file copied by the kernel reads nothing into it.
    constexpr std::size_t BufferSize = 1 << 20;
    const std::unique_ptr<char[]> buffer(new char[BufferSize]);
    for (;;) {
        if (cancelled())
            return Fail("the copy was cancelled");
        const ssize_t got = ::read(source, buffer.get(), BufferSize);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Fail(errno);
        if (got == 0)
            return true;
        if (!Write(buffer.get(), static_cast<std::size_t>(got)))
            return false;
    }
}

bool AtomicFile::SetModificationTime(const timespec& time)
{
    if (m_fd < 0 || m_failed)
        return false;
    const timespec times[2] = {{0, UTIME_OMIT}, time};
    return ::futimens(m_fd, times) == 0 || Fail(errno);
}

void AtomicFile::SetPermissions(mode_t mode)
{
    if (m_fd >= 0 && !m_failed)
        (void)::fchmod(m_fd, mode & 07777);
}

bool AtomicFile::Close(Sync sync)
{
    if (m_fd < 0 || m_failed)
        return false;
    if (sync == Sync::ToDisk && ::fsync(m_fd) != 0)
        return Fail(errno);
    // A deferred write error may show only at the close. Linux releases the
    // descriptor even when close fails, so no retry.
    const int fd = std::exchange(m_fd, -1);
    return ::close(fd) == 0 || Fail(errno);
}

bool AtomicFile::Commit(Sync sync)
{
    if (!Close(sync))
        return false;
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        return Fail(errno);
    m_temporary.clear();
    return true;
}

bool AtomicFile::CommitNew(Sync sync)
{
    if (!Close(sync))
        return false;
    if (!RenameNew(m_temporary, m_target))
        return Fail(errno);
    m_temporary.clear();
    return true;
}

bool AtomicFile::Write(const std::string& path, const std::uint8_t* bytes, std::size_t byteCount,
                       std::string* reason)
{
    AtomicFile file(path);
    if (file.Open() && file.Write(reinterpret_cast<const char*>(bytes), byteCount) && file.Commit(Sync::ToDisk))
        return true;
    if (reason)
        *reason = file.Error();
    return false;
}

} // namespace vtx
