#include "locations/FileMark.h"

#include "platform/FileDescriptor.h"

#include <cerrno>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace vtx {

namespace {

// Compared within one run of the program only, never stored.
std::uint64_t Fingerprint(std::string_view bytes)
{
    return std::hash<std::string_view>{}(bytes);
}

} // namespace

void FileMark::Print(std::string_view bytes)
{
    headerBytes = static_cast<std::uint32_t>(bytes.size());
    headerPrint = Fingerprint(bytes);
}

bool FileMark::Matches(const std::string& path, const FileStamp& now, bool coarseStamps) const
{
    return stamp == now && (!coarseStamps || HeaderUnchanged(path));
}

bool FileMark::HeaderUnchanged(const std::string& path) const
{
    if (headerBytes == 0)
        return true;
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return false;
    std::string bytes(headerBytes, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t count = ::pread(file.get(), bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (count < 0 && errno == EINTR)
            continue;
        // Shorter than before, or unreadable: not the bytes the item was shown by.
        if (count <= 0)
            return false;
        got += static_cast<std::size_t>(count);
    }
    return Fingerprint(bytes) == headerPrint;
}

} // namespace vtx
