/*
 * Writes a converted file through a POSIX descriptor. Open creates or truncates the file, Write
 * retries interrupted and partial writes and latches any failure, and Close reports both the close
 * result and that latch.
 */
#include "datalog/ExportOutput.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vtx {

ExportOutput::~ExportOutput()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ExportOutput::Open(const std::string& path)
{
    if (m_fd >= 0)
        return false;
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // A successful open also clears a failure left over from a file written earlier.
    m_failed = m_fd < 0;
    return !m_failed;
}

bool ExportOutput::Write(const char* data, std::size_t size)
{
    if (m_fd < 0 || m_failed)
        return false;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            m_failed = true;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool ExportOutput::Close()
{
    if (m_fd < 0)
        return false;
    const int fd = m_fd;
    // Cleared first, so the destructor never closes this descriptor a second time.
    m_fd = -1;
    // Linux releases the descriptor even when close fails, so no retry.
    const bool closed = ::close(fd) == 0;
    return closed && !m_failed;
}

} // namespace vtx
