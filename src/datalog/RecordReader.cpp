/*
 * Reads records by descriptor. Open checks that the file is regular and notes its stamp, Read
 * fills whole records until the end or an error, and Changed compares the current stamp with that
 * note. Open must come first, and Changed belongs after the reads.
 */
#include "datalog/RecordReader.h"

#include <cerrno>
#include <system_error>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vtx {

RecordReader::~RecordReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RecordReader::Open(const std::string& path)
{
    // A record size of 0 is refused, since Read divides by it.
    if (m_fd >= 0 || m_recordSize == 0)
        return false;
    // Non-blocking, so that a pipe without a writer cannot hold the
    // conversion in open(); reads of a regular file never block anyway.
    m_error.clear();
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    std::optional<FileStamp> opened;
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0)
        m_error = std::generic_category().message(errno);
    else if (S_ISDIR(info.st_mode))
        m_error = std::generic_category().message(EISDIR);
    else if (!S_ISREG(info.st_mode))
        m_error = "not a regular file";
    else if (!(opened = FileStamp::OfOpen(m_fd)))
        m_error = std::generic_category().message(errno);
    // Any failure leaves the reader closed, so later calls return at once.
    if (!m_error.empty()) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        return false;
    }
    m_opened = *opened;
    // The whole file is read once from start to end.
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

bool RecordReader::Seek(std::uint64_t offset)
{
    if (m_fd < 0)
        return false;
    if (::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        m_error = std::generic_category().message(errno);
        return false;
    }
    // Clears only the end mark; a read failure stays.
    m_atEnd = false;
    return true;
}

std::size_t RecordReader::Read(unsigned char* buffer, std::size_t count)
{
    if (m_fd < 0 || m_failed || m_atEnd)
        return 0;
    const std::size_t wanted = count * m_recordSize;
    std::size_t got = 0;
    while (got < wanted) {
        const ssize_t n = ::read(m_fd, buffer + got, wanted - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_failed = true;
            m_error = std::generic_category().message(errno);
            break;
        }
        if (n == 0) {
            m_atEnd = true;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    // Example: with a record size of 8, reading 20 bytes gives 2 records, and the 4 trailing bytes
    // are dropped.
    return got / m_recordSize;
}

bool RecordReader::Changed() const
{
    if (m_fd < 0)
        return false;
    const std::optional<FileStamp> now = FileStamp::OfOpen(m_fd);
    // A stamp that cannot be read counts as a change.
    return !now || *now != m_opened;
}

} // namespace vtx
