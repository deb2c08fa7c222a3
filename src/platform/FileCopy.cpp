#include "platform/FileCopy.h"

#include "platform/AtomicFile.h"
#include "platform/FileCreationTime.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace vtx {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }

private:
    int m_fd;
};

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
    // Any entry refuses the name, a link too: a copy never writes through one.
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) == 0 || errno != ENOENT)
        return false;

    AtomicFile copy(target);
    return copy.Open() && copy.WriteFrom(from.get()) && copy.SetModificationTime(*created)
           && copy.CommitNew(AtomicFile::Sync::None);
}

} // namespace vtx
