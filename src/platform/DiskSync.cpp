/*
 * Keeps one process-wide DiskSync behind a mutex, built on the first Current() call, and reports a
 * failed syncfs in the system's own wording.
 */
#include "platform/DiskSync.h"

#include <cerrno>
#include <mutex>
#include <system_error>
#include <utility>

#include <unistd.h>

namespace vtx {

namespace {

std::mutex s_currentMutex;
std::shared_ptr<DiskSync> s_current;

} // namespace

bool DiskSync::Sync(int fd, std::string& why)
{
    if (::syncfs(fd) == 0)
        return true;
    why = std::generic_category().message(errno);
    return false;
}

std::shared_ptr<DiskSync> DiskSync::Current()
{
    std::lock_guard lock(s_currentMutex);
    if (!s_current)
        s_current = std::make_shared<DiskSync>();
    return s_current;
}

std::shared_ptr<DiskSync> DiskSync::Install(std::shared_ptr<DiskSync> sync)
{
    std::lock_guard lock(s_currentMutex);
    // The swap returns the previous instance through sync; after a null is installed, the next
    // Current() builds a fresh real one.
    std::swap(s_current, sync);
    return sync;
}

} // namespace vtx
