/*
 * Copies a regular file to a name that must be free, and compares two files byte for byte. CopyNew
 * checks the source through its open descriptor and reads its creation time. It refuses any entry
 * already at the target, then has AtomicFile write the bytes, set the modification time and
 * commit, in that order. SameBytes compares the sizes first, then reads both files in equal 1 MiB
 * chunks.
 */
#include "platform/FileCopy.h"

#include "platform/AtomicFile.h"
#include "platform/FileCreationTime.h"
#include "platform/FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace vtx {

namespace {

// Reads up to size bytes, fewer only at the end of the file; -1 on an error.
ssize_t ReadFull(int fd, char* data, std::size_t size)
{
    // read may return fewer bytes than asked, so this loops and retries on EINTR; only a zero
    // read, the end of the file, makes the count short.
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, data + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

} // namespace

bool FileCopy::CopyNew(const std::string& source, const std::string& target)
{
    std::string why;
    return CopyNew(source, target, why);
}

bool FileCopy::CopyNew(const std::string& source, const std::string& target, std::string& why,
                       TemporarySweep* sweep, const std::atomic<bool>* cancel)
{
    // Stores the reason and yields false, so each refusal below is a single return.
    const auto fail = [&why](std::string reason) {
        why = std::move(reason);
        return false;
    };
    // Non-blocking, so that opening a FIFO or a device returns at once and is
    // refused below instead of waiting for a writer that never comes.
    const FileDescriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (from.get() < 0)
        return fail(std::generic_category().message(errno));
    struct stat sourceInfo {};
    // fstat on the open descriptor, not stat on the name: the file checked here is the one whose
    // bytes get copied, even if the name is replaced in the meantime.
    if (::fstat(from.get(), &sourceInfo) != 0)
        return fail(std::generic_category().message(errno));
    if (!S_ISREG(sourceInfo.st_mode))
        return fail("not a regular file");
    const std::optional<timespec> created = FileCreationTime::Of(source);
    // Refused before any file is made, so no copy goes out without its time base.
    if (!created)
        return fail("its creation time cannot be read");
    // Any entry refuses the name, a link too: a copy never writes through one.
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) == 0)
        return fail(target + " already exists");
    // Any lstat failure other than ENOENT (for example, a folder that may not be searched) leaves
    // the name's state unknown, so the copy is refused.
    if (errno != ENOENT)
        return fail(std::generic_category().message(errno));

    AtomicFile copy(target);
    // The steps stop at the first that fails. The time is set after all the bytes, because writing
    // moves the modification time. Sync::None: this copy does not wait for the disk itself.
    if (copy.Open(sweep) && copy.WriteFrom(from.get(), cancel) && copy.SetModificationTime(*created)
        && copy.CommitNew(AtomicFile::Sync::None))
        return true;
    // Falls back to a generic reason so that why is never empty after a failure.
    return fail(copy.Error().empty() ? "the copy could not be written" : copy.Error());
}

bool FileCopy::SameBytes(const std::string& a, const std::string& b)
{
    const FileDescriptor first(::open(a.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    const FileDescriptor second(::open(b.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat firstInfo {}, secondInfo {};
    if (first.get() < 0 || second.get() < 0 || ::fstat(first.get(), &firstInfo) != 0
        || ::fstat(second.get(), &secondInfo) != 0 || !S_ISREG(firstInfo.st_mode) || !S_ISREG(secondInfo.st_mode)
        || firstInfo.st_size != secondInfo.st_size)
        return false;
    std::vector<char> left(1 << 20), right(1 << 20);
    for (;;) {
        const ssize_t got = ReadFull(first.get(), left.data(), left.size());
        // The second read asks for exactly what the first got. The sizes matched at fstat, so a
        // different count means an error or a file that changed, and the answer is false.
        if (got < 0 || ReadFull(second.get(), right.data(), static_cast<std::size_t>(got)) != got)
            return false;
        // Both files ended at the same point with every chunk equal. For 3 MiB plus 10 bytes:
        // three full chunks, then 10 bytes, then 0.
        if (got == 0)
            return true;
        if (std::memcmp(left.data(), right.data(), static_cast<std::size_t>(got)) != 0)
            return false;
    }
}

} // namespace vtx
