/*
 * Writes a file through POSIX open, write and close, turning each failure into a message with the
 * path and the errno text. Open creates or truncates the file, Append loops until every byte is
 * written, and Close is the only way to keep the file. Fail, called on a write error or from the
 * destructor of a still-open file, closes and unlinks it.
 */
#include "mkdat/OutputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace mkdat {

namespace {

std::string Describe(const std::string& what, const std::string& path, int error)
{
    return "cannot " + what + " " + path + ": " + std::strerror(error);
}

} // namespace

OutputFile::~OutputFile()
{
    if (m_fd >= 0)
        Fail();
}

bool OutputFile::Open(const std::string& path, std::string& error)
{
    m_path = path;
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        error = Describe("create", path, errno);
        return false;
    }
    return true;
}

bool OutputFile::Append(const void* data, std::size_t size, std::string& error)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        // Short writes resume at the next unwritten byte. EINTR is retried, and a write of zero
        // bytes is reported as EIO.
        const ssize_t written = ::write(m_fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error = Describe("write", m_path, written < 0 ? errno : EIO);
            Fail();
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool OutputFile::Close(std::string& error)
{
    if (m_fd < 0) {
        error = m_path + " is not open";
        return false;
    }
    const int fd = m_fd;
    // The descriptor is cleared before closing, so the destructor never closes it again even when
    // close fails and the file is removed.
    m_fd = -1;
    if (::close(fd) != 0) {
        error = Describe("close", m_path, errno);
        ::unlink(m_path.c_str());
        return false;
    }
    return true;
}

void OutputFile::Fail()
{
    ::close(m_fd);
    m_fd = -1;
    ::unlink(m_path.c_str());
}

} // namespace mkdat
