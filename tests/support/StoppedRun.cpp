#include "StoppedRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Stopped = 42;
constexpr int RanToEnd = 43;

std::atomic<bool> g_noLinks{false};
// In the child only: the step before which it ends, and the steps so far.
int g_stopAt = 0;
int g_steps = 0;

void Step()
{
    if (g_stopAt > 0 && ++g_steps == g_stopAt)
        ::_exit(Stopped);
}

template <class Function>
Function Real(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int rename(const char* from, const char* to) noexcept
{
    Step();
    static const auto real = Real<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

extern "C" int link(const char* from, const char* to) noexcept
{
    Step();
    if (g_noLinks) {
        errno = EPERM;
        return -1;
    }
    static const auto real = Real<int (*)(const char*, const char*)>("link");
    return real(from, to);
}

extern "C" int unlink(const char* path) noexcept
{
    Step();
    static const auto real = Real<int (*)(const char*)>("unlink");
    return real(path);
}

// A stopped run stands for a killed process, whose writes the system keeps
// whether they were synced or not: its syncs, which only a power cut would
// tell from none, are skipped, so that the many runs of a test take no
// waits on the disk.
extern "C" int fsync(int fd)
{
    static const auto real = Real<int (*)(int)>("fsync");
    return g_stopAt > 0 ? 0 : real(fd);
}

extern "C" int fdatasync(int fd)
{
    static const auto real = Real<int (*)(int)>("fdatasync");
    return g_stopAt > 0 ? 0 : real(fd);
}

namespace vtx::test {

bool StoppedBefore(int step, const std::function<void()>& run)
{
    const pid_t child = ::fork();
    if (child == 0) {
        g_stopAt = step;
        run();
        ::_exit(RanToEnd);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == Stopped || WEXITSTATUS(status) == RanToEnd)) << status;
    return WIFEXITED(status) && WEXITSTATUS(status) == Stopped;
}

NoLinks::NoLinks()
{
    g_noLinks = true;
}

NoLinks::~NoLinks()
{
    g_noLinks = false;
}

} // namespace vtx::test
