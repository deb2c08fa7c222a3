/*
 * Takes an exclusive, non-blocking flock on a named file, which holds a short text note about its
 * holder. Take gets a descriptor from Open, which creates the file for writing and falls back to
 * read-only when writing is refused. As a last resort, Open asks Replace to put a file of this
 * user's in place of root's. Only then is the file type checked and the lock tried. The descriptor
 * stays in m_fd until destruction, which empties the note. Read opens its own descriptor, so it
 * works without holding the lock.
 */
#include "platform/FileLock.h"

#include "platform/FileDescriptor.h"
#include "platform/PathText.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vtx {

namespace {

std::string SystemText(int error)
{
    return std::generic_category().message(error);
}

} // namespace

FileLock::FileLock(std::string path)
    : m_path(std::move(path))
{
}

FileLock::~FileLock()
{
    if (m_fd < 0)
        return;
    (void)::ftruncate(m_fd, 0);
    ::close(m_fd);
}

int FileLock::Open()
{
    // Close-on-exec: a program this one starts must not keep the lock alive
    // after this one has ended.
    constexpr int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    // Reset on each open, so Writable describes the file this Take opened.
    m_writable = true;
    int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | flags, 0600);
    if (fd >= 0)
        return fd;
    // Saved because the read-only attempt overwrites errno; the reason reported is the first
    // refusal's.
    const int refused = errno;
    if (refused == EACCES || refused == EPERM || refused == EROFS) {
        fd = ::open(m_path.c_str(), O_RDONLY | flags);
        if (fd >= 0) {
            m_writable = false;
            return fd;
        }
        // Replacement is tried only when even reading is denied for lack of permission.
        if (errno == EACCES)
            return Replace(refused);
    }
    m_error = SystemText(refused);
    return -1;
}

int FileLock::Replace(int error)
{
    m_error = SystemText(error);
    // A process running as root never replaces the file.
    if (::geteuid() == 0)
        return -1;
    const std::string folder = PathText::Parent(m_path);
    FileDescriptor gate(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat own {};
    // The folder must belong to this effective user, or nothing is replaced.
    if (gate.get() < 0 || ::fstat(gate.get(), &own) != 0 || own.st_uid != ::geteuid())
        return -1;
    // Held for the few calls that put the new file in place; a start that
    // waits for it then opens that file.
    int gated;
    // A blocking wait on the folder's lock, retried on EINTR, so concurrent starts replace the
    // file one at a time.
    do
        gated = ::flock(gate.get(), LOCK_EX);
    while (gated != 0 && errno == EINTR);
    if (gated != 0)
        return -1;
    // Another start may have put it in place just before.
    const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd >= 0)
        return fd;
    struct stat left {};
    // Only a regular file owned by root that still refuses with EACCES is replaced; any other
    // entry is left alone.
    if (errno != EACCES || ::lstat(m_path.c_str(), &left) != 0 || !S_ISREG(left.st_mode) || left.st_uid != 0)
        return -1;
    // mkostemp makes a unique file, readable and writable only by its owner, in the same folder,
    // so the rename below stays within one file system and swaps the name in one step.
    std::string fresh = m_path + ".XXXXXX";
    FileDescriptor made(::mkostemp(fresh.data(), O_CLOEXEC));
    if (made.get() < 0)
        return -1;
    if (::rename(fresh.c_str(), m_path.c_str()) != 0) {
        ::unlink(fresh.c_str());
        return -1;
    }
    // Released so the FileDescriptor does not close it; Take now owns it.
    return made.release();
}

FileLock::Result FileLock::Take()
{
    // Calling Take while already holding the lock only reports Taken again.
    if (m_fd >= 0)
        return Result::Taken;
    // Wrapped so that every failure below closes the descriptor.
    FileDescriptor fd(Open());
    if (fd.get() < 0)
        return Result::Failed;
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        m_error = SystemText(errno);
        return Result::Failed;
    }
    // The open did not block, so a FIFO or device at the path reaches this point without waiting
    // and is refused here.
    if (!S_ISREG(status.st_mode)) {
        m_error = "not a regular file";
        return Result::Failed;
    }
    int locked;
    // LOCK_NB returns at once; EWOULDBLOCK then means another open file holds the lock, which is
    // reported as Busy.
    do
        locked = ::flock(fd.get(), LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        if (errno == EWOULDBLOCK)
            return Result::Busy;
        // A file system without locks (some network and FUSE mounts).
        m_error = SystemText(errno);
        return Result::Failed;
    }
    m_fd = fd.release();
    // The note of a holder that was killed is no longer true.
    (void)::ftruncate(m_fd, 0);
    return Result::Taken;
}

bool FileLock::Write(const std::string& note)
{
    if (m_fd < 0) {
        m_error = "the lock is not held";
        return false;
    }
    if (!m_writable) {
        m_error = "the lock file can only be read";
        return false;
    }
    // Truncates first, then writes at explicit offsets from 0, so a shorter note leaves no tail of
    // the old one.
    if (::ftruncate(m_fd, 0) != 0) {
        m_error = SystemText(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < note.size()) {
        const ssize_t written = ::pwrite(m_fd, note.data() + done, note.size() - done, static_cast<off_t>(done));
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes is reported as a full disk rather than retried forever.
        if (written <= 0) {
            m_error = written < 0 ? SystemText(errno) : SystemText(ENOSPC);
            // Half a note would be read as a different one.
            (void)::ftruncate(m_fd, 0);
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

std::string FileLock::Read() const
{
    FileDescriptor fd(::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return {};
    // A note longer than MaxNoteBytes is cut there. An error or the end of the file stops the
    // loop, and what was read so far is kept.
    std::string note(MaxNoteBytes, '\0');
    std::size_t done = 0;
    while (done < note.size()) {
        const ssize_t got = ::pread(fd.get(), note.data() + done, note.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    note.resize(done);
    return note;
}

} // namespace vtx
