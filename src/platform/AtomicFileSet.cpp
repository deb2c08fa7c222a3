#include "platform/AtomicFileSet.h"

#include <cerrno>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vtx {

namespace {

std::string Reason(int error)
{
    return std::generic_category().message(error);
}

// Why the entry at path may not be replaced or removed by a rename; empty
// when it may (a file, a link, or nothing there).
std::string Unusable(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT ? std::string() : Reason(errno);
    if (S_ISDIR(info.st_mode))
        return Reason(EISDIR);
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
        return "not a regular file";
    return {};
}

bool Exists(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

} // namespace

void AtomicFileSet::Replace(AtomicFile& file)
{
    m_steps.push_back({&file, {}, {}});
}

void AtomicFileSet::Remove(std::string path)
{
    m_steps.push_back({nullptr, std::move(path), {}});
}

bool AtomicFileSet::Fail(const std::string& path, std::string reason)
{
    m_failedPath = path;
    m_error = std::move(reason);
    return false;
}

bool AtomicFileSet::Make(Step& step)
{
    const std::string& path = step.file ? step.file->m_target : step.path;
    if (std::string why = Unusable(path); !why.empty()) {
        if (step.file)
            step.file->Fail(why);
        return Fail(path, std::move(why));
    }
    if (!step.file) {
        if (Exists(path)) {
            std::string kept = AtomicFile::TemporaryFor(path);
            if (::rename(path.c_str(), kept.c_str()) != 0)
                return Fail(path, Reason(errno));
            step.kept = std::move(kept);
        }
        return true;
    }

    AtomicFile& file = *step.file;
    const auto failed = [&](int error) {
        file.Fail(error);
        return Fail(path, Reason(error));
    };
    if (Exists(path)) {
        // The new file and the old one swap names in one step: the old one
        // is at hand to come back, and the name is never missing.
        if (::renameat2(AT_FDCWD, file.m_temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
            step.kept = std::exchange(file.m_temporary, {});
            return true;
        }
        if (errno != EINVAL && errno != ENOSYS && errno != ENOENT)
            return failed(errno);
        // A file system that cannot swap (a FAT card): the old file steps
        // aside first.
        if (errno != ENOENT) {
            std::string kept = AtomicFile::TemporaryFor(path);
            if (::rename(path.c_str(), kept.c_str()) != 0)
                return failed(errno);
            step.kept = std::move(kept);
        }
    }
    if (::rename(file.m_temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        if (!step.kept.empty())
            ::rename(step.kept.c_str(), path.c_str());
        step.kept.clear();
        return failed(error);
    }
    file.m_temporary.clear();
    return true;
}

void AtomicFileSet::Undo(Step& step)
{
    const std::string& path = step.file ? step.file->m_target : step.path;
    if (!step.kept.empty())
        ::rename(step.kept.c_str(), path.c_str());
    else if (step.file)
        ::unlink(path.c_str());
    step.kept.clear();
}

bool AtomicFileSet::Commit(AtomicFile::Sync sync)
{
    const auto discardFiles = [this] {
        for (Step& step : m_steps) {
            if (step.file)
                step.file->Discard();
        }
    };
    for (Step& step : m_steps) {
        if (step.file && !step.file->Close(sync)) {
            const std::string& error = step.file->Error();
            discardFiles();
            return Fail(step.file->m_target, error.empty() ? std::string("not written") : error);
        }
    }
    for (std::size_t i = 0; i < m_steps.size(); ++i) {
        if (!Make(m_steps[i])) {
            while (i-- > 0)
                Undo(m_steps[i]);
            discardFiles();
            return false;
        }
    }
    for (Step& step : m_steps) {
        if (!step.kept.empty())
            ::unlink(step.kept.c_str());
        step.kept.clear();
    }
    return true;
}

} // namespace vtx
