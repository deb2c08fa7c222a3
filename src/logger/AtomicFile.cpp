#include "logger/AtomicFile.h"

#include "platform/PathText.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vtx {

namespace {

// A hidden name ending in ".tmp", so no folder listing takes the temporary
// file for a settings, data or CSV file. Only the start of the target's name
// is used, so a long name still leaves room for the suffix.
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

bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t byteCount)
{
    while (byteCount > 0) {
        const ssize_t written = ::write(fd, bytes, byteCount);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        byteCount -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

bool AtomicFile::Write(const std::string& requested, const std::uint8_t* bytes, std::size_t byteCount)
{
    // A link is followed, so the file it names is replaced rather than the link.
    std::string path = requested;
    struct stat link {};
    if (::lstat(requested.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char* resolved = ::realpath(requested.c_str(), nullptr);
        if (!resolved)
            return false;
        path = resolved;
        std::free(resolved);
    }
    // Only a regular file is replaced: never a device, pipe or folder.
    struct stat target {};
    const bool exists = ::stat(path.c_str(), &target) == 0;
    if ((exists && !S_ISREG(target.st_mode)) || PathText::Leaf(path).empty())
        return false;

    std::string temporary;
    int fd = -1;
    for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = TemporaryName(path);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    // A replaced file keeps its permissions; a new one gets the umask's.
    bool ok = !exists || ::fchmod(fd, target.st_mode & 07777) == 0;
    ok = ok && WriteAll(fd, bytes, byteCount) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

} // namespace vtx
