#include "platform/FileCopy.h"

#include "platform/FileCreationTime.h"
#include "platform/PathText.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vtx {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    // Closes now so that the caller sees the error of the last write-back.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool CopyBytes(int from, int to)
{
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        if (!WriteAll(to, buffer.data(), static_cast<size_t>(got)))
            return false;
    }
}

// A name no folder listing takes for a settings, data, event or CSV file.
std::string TemporaryName(const std::string& folder)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::random_device random;
    std::string leaf = ".tallix-copy-";
    for (int i = 0; i < 12; ++i)
        leaf += digits[random() % 16];
    return PathText::Join(folder.empty() ? std::string(".") : folder, leaf);
}

// Gives the finished copy its name without ever replacing a file that has it.
bool Publish(const std::string& temporary, const std::string& target)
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
    if (::lstat(target.c_str(), &existing) == 0 || errno != ENOENT)
        return false;
    return ::rename(temporary.c_str(), target.c_str()) == 0;
}

} // namespace

bool FileCopy::CopyNew(const std::string& source, const std::string& target)
{
    // Non-blocking, so that opening a FIFO or a device returns at once and is
    // refused below instead of waiting for a writer that never comes.
    const Descriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat sourceInfo {};
    if (from.get() < 0 || ::fstat(from.get(), &sourceInfo) != 0 || !S_ISREG(sourceInfo.st_mode))
        return false;
    const std::optional<timespec> created = FileCreationTime::Of(source);
    if (!created)
        return false;
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) == 0 || errno != ENOENT)
        return false;

    const std::string folder = PathText::Parent(target);
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = TemporaryName(folder);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    Descriptor to(fd);

    const std::array<timespec, 2> times{timespec{0, UTIME_OMIT}, *created};
    const bool written = CopyBytes(from.get(), to.get()) && ::futimens(to.get(), times.data()) == 0;
    const bool closed = to.close();
    if (!written || !closed || !Publish(temporary, target)) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace vtx
