/*
 * Carries out a change of several files as one. Commit closes each AtomicFile. Prepare then reads
 * what every target holds and picks a hidden kept name for it. A CommitJournal is written in each
 * folder before Make renames the steps in order. Any failure undoes the journals written so far,
 * discards every file's temporary, and records the failing path and reason. On success the
 * journals are finished, which removes the kept files. The journals only see the leaf names copied
 * from the steps, so Prepare must fill the steps before the journals are built.
 */
#include "platform/AtomicFileSet.h"

#include "platform/CommitJournal.h"
#include "platform/PathText.h"

#include <algorithm>
#include <cerrno>
#include <list>
#include <system_error>
#include <utility>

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
    // lstat does not follow a link, so a link at the path is judged, and later renamed, as itself
    // rather than as the file it names.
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
    // The path stays empty here; Prepare copies it from the file's target at commit time.
    m_steps.push_back({&file, {}, {}, 0});
}

void AtomicFileSet::Remove(std::string path)
{
    m_steps.push_back({nullptr, std::move(path), {}, 0});
}

bool AtomicFileSet::Fail(const std::string& path, std::string reason)
{
    m_failedPath = path;
    m_error = std::move(reason);
    return false;
}

bool AtomicFileSet::Prepare()
{
    // The iterator advances by hand because a removal of nothing is erased in place.
    for (auto step = m_steps.begin(); step != m_steps.end();) {
        if (step->file)
            step->path = step->file->m_target;
        if (std::string why = Unusable(step->path); !why.empty()) {
            if (step->file)
                step->file->Fail(why);
            return Fail(step->path, std::move(why));
        }
        struct stat there {};
        // When nothing is there, the struct stays zeroed, so the recorded size starts at 0.
        const bool taken = ::lstat(step->path.c_str(), &there) == 0;
        if (!step->file && !taken) {
            step = m_steps.erase(step);
            continue;
        }
        if (taken)
            step->kept = AtomicFile::TemporaryFor(step->path);
        // For a removal this is the removed file's size, which the journal checks before removing
        // or restoring it; for a replacement it is overwritten below.
        step->size = static_cast<std::uint64_t>(there.st_size);
        if (step->file) {
            struct stat fresh {};
            // Close leaves the temporary closed but still under its name, so its size is that of
            // the new file.
            if (::lstat(step->file->m_temporary.c_str(), &fresh) != 0) {
                const int error = errno;
                step->file->Fail(error);
                return Fail(step->path, Reason(error));
            }
            step->size = static_cast<std::uint64_t>(fresh.st_size);
        }
        ++step;
    }
    return true;
}

// Sets errno when it fails; what it made by then is undone by the journal.
bool AtomicFileSet::Make(Step& step)
{
    const std::string& path = step.path;
    // A step with a kept name expects its target to exist, and one without expects the name to be
    // free. For example, a target deleted since Prepare fails with ENOENT, and one created since
    // fails with EEXIST.
    if (Exists(path) != !step.kept.empty()) {
        // Taken or freed since the journal was written.
        errno = step.kept.empty() ? EEXIST : ENOENT;
        return false;
    }
    if (!step.file)
        return ::rename(path.c_str(), step.kept.c_str()) == 0;
    // The target's file gets a second name, so that its own is never free;
    // where links are missing (a FAT card) it steps aside instead, and the
    // journal tells the next writer where it waits.
    if (!step.kept.empty() && ::link(path.c_str(), step.kept.c_str()) != 0) {
        // Only these errors mean the file system cannot link; any other link failure ends the
        // change.
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK)
            return false;
        if (::rename(path.c_str(), step.kept.c_str()) != 0)
            return false;
    }
    if (::rename(step.file->m_temporary.c_str(), path.c_str()) != 0)
        return false;
    // Clearing the temporary name keeps Discard from removing the file that now holds the target's
    // name.
    step.file->m_temporary.clear();
    return true;
}

bool AtomicFileSet::Commit(AtomicFile::Sync sync)
{
    // Removes each file's temporary that has not been renamed into place.
    const auto discardFiles = [this] {
        for (Step& step : m_steps) {
            if (step.file)
                step.file->Discard();
        }
    };
    for (Step& step : m_steps) {
        // Every file is closed, and synced as asked, before anything is renamed, so a write error
        // ends the change with nothing touched.
        if (step.file && !step.file->Close(sync)) {
            const std::string& error = step.file->Error();
            discardFiles();
            return Fail(step.file->m_target, error.empty() ? std::string("not written") : error);
        }
    }
    if (!Prepare()) {
        discardFiles();
        return false;
    }

    // One journal for each folder the change touches, its steps in order.
    std::list<CommitJournal> journals;
    std::vector<std::pair<std::string, std::vector<CommitJournal::Step>>> folders;
    for (const Step& step : m_steps) {
        const std::string folder = PathText::Parent(step.path);
        // A linear search keeps folders in first-seen order. Steps a/x, b/y, a/z give folder a
        // with x and z, then folder b with y.
        auto entry = std::find_if(folders.begin(), folders.end(), [&](const auto& known) { return known.first == folder; });
        if (entry == folders.end())
            entry = folders.insert(folders.end(), {folder, {}});
        entry->second.push_back({PathText::Leaf(step.path), step.file ? PathText::Leaf(step.file->m_temporary) : "",
                                 PathText::Leaf(step.kept), step.size});
    }
    const auto undo = [&journals] {
        for (CommitJournal& journal : journals)
            journal.Undo();
    };
    for (auto& [folder, steps] : folders) {
        // This path is reported when this folder's journal cannot be written.
        const std::string first = PathText::Join(folder, steps.front().target);
        CommitJournal& journal = journals.emplace_back(folder, std::move(steps));
        std::string why;
        // A journal whose Write failed holds no path, so undo settles only the ones before it.
        if (!journal.Write(sync == AtomicFile::Sync::ToDisk, why)) {
            undo();
            discardFiles();
            return Fail(first, std::move(why));
        }
    }

    for (Step& step : m_steps) {
        if (!Make(step)) {
            // errno is taken before undo can change it.
            const int error = errno;
            undo();
            if (step.file)
                step.file->Fail(error);
            discardFiles();
            return Fail(step.path, Reason(error));
        }
    }
    // Only now, with every new file in place, are the kept files and journals removed.
    for (CommitJournal& journal : journals)
        journal.Finish();
    return true;
}

} // namespace vtx
