// A slow card for benchmarks, preloaded into the program measured
// (LD_PRELOAD): every look-up of a path below $TALLIX_SLOW_FOLDER (stat,
// lstat, fstatat, statx, open, openat, fopen, opendir, and the removals
// remove, unlink, unlinkat, rmdir) first waits
// $TALLIX_SLOW_MICROSECONDS, as each look-up on a FUSE file system of a card
// with thousands of files in a folder waits for its daemon. Whichever thread
// looks up waits: the window's thread as much as a worker.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>

namespace {

// Matches the folder as a string prefix ending at a separator: with folder /tmp/a/data, both
// /tmp/a/data and /tmp/a/data/x wait, /tmp/a/database does not. The variable is read on each call,
// so setting or unsetting it while the program runs takes effect at once; unset or empty, nothing
// waits.
bool Below(const char* path)
{
    const char* folder = std::getenv("TALLIX_SLOW_FOLDER");
    if (!path || !folder || !*folder)
        return false;
    const std::size_t length = std::strlen(folder);
    return std::strncmp(path, folder, length) == 0 && (path[length] == '/' || path[length] == '\0');
}

// A path relative to an open folder is below the slow folder when the folder is.
bool Below(int folder, const char* path)
{
    // Absolute paths, null paths and paths relative to the working directory are checked as
    // written, so a relative path never matches.
    if (!path || path[0] == '/' || folder == AT_FDCWD)
        return Below(path);
    char link[64];
    // The /proc link names the open folder; readlink writes no terminator, hence one byte kept for
    // it. An unreadable link means no wait.
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return false;
    target[length] = '\0';
    return Below(target);
}

void Wait(bool slow)
{
    if (!slow)
        return;
    // Without the variable each look-up waits 1000 microseconds.
    const char* microseconds = std::getenv("TALLIX_SLOW_MICROSECONDS");
    ::usleep(microseconds ? static_cast<useconds_t>(std::atoi(microseconds)) : 1000);
}

template <typename Function> Function Next(const char* name)
{
    // RTLD_NEXT finds the definition after this library's, the C library's own, so each wrapper
    // waits and then calls through with the same arguments; its result and errno are the real
    // call's.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

mode_t ModeOf(int flags, std::va_list arguments)
{
    // The mode argument is present only with O_CREAT or O_TMPFILE, so it is read only then;
    // O_TMPFILE is compared as a whole mask because it includes the O_DIRECTORY bit. Promotion
    // makes it an int in the variadic list.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

} // namespace

extern "C" {

int stat(const char* path, struct stat* status) noexcept
{
    Wait(Below(path));
    return Next<int (*)(const char*, struct stat*)>("stat")(path, status);
}

int stat64(const char* path, struct stat64* status) noexcept
{
    Wait(Below(path));
    return Next<int (*)(const char*, struct stat64*)>("stat64")(path, status);
}

int lstat(const char* path, struct stat* status) noexcept
{
    Wait(Below(path));
    return Next<int (*)(const char*, struct stat*)>("lstat")(path, status);
}

int lstat64(const char* path, struct stat64* status) noexcept
{
    Wait(Below(path));
    return Next<int (*)(const char*, struct stat64*)>("lstat64")(path, status);
}

int fstatat(int folder, const char* path, struct stat* status, int flags) noexcept
{
    Wait(Below(folder, path));
    return Next<int (*)(int, const char*, struct stat*, int)>("fstatat")(folder, path, status, flags);
}

int fstatat64(int folder, const char* path, struct stat64* status, int flags) noexcept
{
    Wait(Below(folder, path));
    return Next<int (*)(int, const char*, struct stat64*, int)>("fstatat64")(folder, path, status, flags);
}

int statx(int folder, const char* path, int flags, unsigned int mask, struct statx* status) noexcept
{
    Wait(Below(folder, path));
    return Next<int (*)(int, const char*, int, unsigned int, struct statx*)>("statx")(folder, path, flags, mask,
                                                                                      status);
}

int open(const char* path, int flags, ...)
{
    std::va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    Wait(Below(path));
    // The mode is always passed on, 0 when there was none; the real open reads it only under the
    // same flags.
    return Next<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    std::va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    Wait(Below(path));
    return Next<int (*)(const char*, int, ...)>("open64")(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...)
{
    std::va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    // Relative to an open folder, the path waits when that folder lies at or below the slow
    // folder.
    Wait(Below(folder, path));
    return Next<int (*)(int, const char*, int, ...)>("openat")(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...)
{
    std::va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    Wait(Below(folder, path));
    return Next<int (*)(int, const char*, int, ...)>("openat64")(folder, path, flags, mode);
}

FILE* fopen(const char* path, const char* mode)
{
    Wait(Below(path));
    return Next<FILE* (*)(const char*, const char*)>("fopen")(path, mode);
}

FILE* fopen64(const char* path, const char* mode)
{
    Wait(Below(path));
    return Next<FILE* (*)(const char*, const char*)>("fopen64")(path, mode);
}

DIR* opendir(const char* path)
{
    Wait(Below(path));
    // Only opening a folder waits; reading its entries does not.
    return Next<DIR* (*)(const char*)>("opendir")(path);
}

// Removals wait as look-ups do, so deleting a slow folder's files is slowed as well.
int remove(const char* path) noexcept
{
    Wait(Below(path));
    return Next<int (*)(const char*)>("remove")(path);
}

int unlink(const char* path) noexcept
{
    Wait(Below(path));
    return Next<int (*)(const char*)>("unlink")(path);
}

int unlinkat(int folder, const char* path, int flags) noexcept
{
    Wait(Below(folder, path));
    return Next<int (*)(int, const char*, int)>("unlinkat")(folder, path, flags);
}

int rmdir(const char* path) noexcept
{
    Wait(Below(path));
    return Next<int (*)(const char*)>("rmdir")(path);
}

} // extern "C"
