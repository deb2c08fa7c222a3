/*
 * Holds the process-wide Volumes source behind a mutex: it is created as LinuxVolumes on first use
 * and replaced by Install.
 */
#include "platform/Volumes.h"

#include "platform/LinuxVolumes.h"

#include <mutex>
#include <utility>

namespace vtx {

namespace {

std::mutex s_currentMutex;
std::shared_ptr<Volumes> s_current;

} // namespace

std::shared_ptr<Volumes> Volumes::Current()
{
    std::lock_guard lock(s_currentMutex);
    // After Install(nullptr), the next call creates a new LinuxVolumes.
    if (!s_current)
        s_current = std::make_shared<LinuxVolumes>();
    return s_current;
}

std::shared_ptr<Volumes> Volumes::Install(std::shared_ptr<Volumes> source)
{
    std::lock_guard lock(s_currentMutex);
    // Swapping hands the replaced source back through source.
    std::swap(s_current, source);
    return source;
}

} // namespace vtx
