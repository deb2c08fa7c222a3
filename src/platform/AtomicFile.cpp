#include "platform/AtomicFile.h"

#include "platform/PathText.h"
#include "platform/TemporarySweep.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <memory>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vtx {

namespace {

// Only the start of the target's name is used, so a long name still leaves
// room for the suffix.
std::string TemporaryName(const std::string& path)
{
    static std::atomic<unsigned> serial{0};
    char number[32];
    std::string name = "." + PathText::Leaf(path).substr(0, 64) + ".";
    auto end = std::to_chars(number, number + sizeof number, static_cast<long>(::getpid())).ptr;
    name.append(number, end);
    name += '-';
    end = std::to_chars(number, number + sizeof number, serial++).ptr;
    name.append(number, end);
    name += ".tmp";
    return PathText::Join(PathText::Parent(path), name);
}

// The process id in a temporary name as TemporaryName makes it
// (".NAME.PID-N.tmp"), or 0 for any other name.
pid_t WriterOf(std::string_view leaf)
{
    constexpr std::string_view suffix = ".tmp";
    if (leaf.size() <= suffix.size() || leaf.front() != '.' || !leaf.ends_with(suffix))
        return 0;
    const std::string_view rest = leaf.substr(0, leaf.size() - suffix.size());
    const std::size_t dash = rest.rfind('-');
    if (dash == std::string_view::npos || dash + 1 == rest.size()
        || rest.find_first_not_of("0123456789", dash + 1) != std::string_view::npos)
        return 0;
    const std::size_t dot = rest.rfind('.', dash);
    if (dot == std::string_view::npos || dot < 2)
        return 0;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(rest.data() + dot + 1, rest.data() + dash, pid);
    return error == std::errc() && end == rest.data() + dash && pid > 0 ? pid : 0;
}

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
    return TemporaryName(path);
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
    DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!directory)
        return;
    while (const dirent* entry = ::readdir(directory)) {
        const pid_t writer = WriterOf(entry->d_name);
        if (writer == 0 || writer == ::getpid() || ::kill(writer, 0) == 0 || errno != ESRCH)
            continue;
        struct stat info {};
        if (::fstatat(::dirfd(directory), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            ::unlinkat(::dirfd(directory), entry->d_name, 0);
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
        m_temporary = TemporaryName(m_target);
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
