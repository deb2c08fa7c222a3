#include "platform/FileLock.h"

#include "platform/FileDescriptor.h"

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

FileLock::Result FileLock::Take()
{
    if (m_fd >= 0)
        return Result::Taken;
    // Close-on-exec: a program this one starts must not keep the lock alive
    // after this one has ended.
    FileDescriptor fd(::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600));
    if (fd.get() < 0) {
        m_error = SystemText(errno);
        return Result::Failed;
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        m_error = SystemText(errno);
        return Result::Failed;
    }
    if (!S_ISREG(status.st_mode)) {
        m_error = "not a regular file";
        return Result::Failed;
    }
    int locked;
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
    if (::ftruncate(m_fd, 0) != 0) {
        m_error = SystemText(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < note.size()) {
        const ssize_t written = ::pwrite(m_fd, note.data() + done, note.size() - done, static_cast<off_t>(done));
        if (written < 0 && errno == EINTR)
            continue;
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
