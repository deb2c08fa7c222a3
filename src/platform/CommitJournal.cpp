#include "platform/CommitJournal.h"

#include "platform/PathText.h"
#include "platform/TemporaryName.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vtx {

namespace {

constexpr std::string_view Committing = ".commit";
constexpr std::string_view Undoing = ".undo";
constexpr std::string_view Temporary = ".tmp";
constexpr std::string_view Heading = "tallix commit 1";
constexpr std::string_view Ending = "end";
// A change of a few files never has a journal this long: a longer file is
// not read.
constexpr off_t LongestJournal = 1 << 20;

bool Stat(const std::string& path, struct stat& info)
{
    return ::lstat(path.c_str(), &info) == 0;
}

bool Exists(const std::string& path)
{
    struct stat info {};
    return Stat(path, info);
}

// True when nothing has the name any more.
bool Unlink(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

// A regular file of the size at path.
bool HasSize(const std::string& path, std::uint64_t size)
{
    struct stat info {};
    return Stat(path, info) && S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) == size;
}

// Puts the folder's entries on the disk; 0, or the error.
int SyncFolder(const std::string& folder)
{
    const FileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0 || ::fsync(fd.get()) != 0)
        return errno;
    return 0;
}

bool WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool ReadAll(int fd, std::string& text, std::size_t size)
{
    text.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, text.data() + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool IsLeaf(std::string_view leaf)
{
    return !leaf.empty() && leaf != "." && leaf != ".." && leaf.find('/') == std::string_view::npos;
}

// None, or a temporary of the writer's.
bool IsTemporaryOf(std::string_view leaf, pid_t writer)
{
    return leaf.empty() || (IsLeaf(leaf) && TemporaryName::WriterOf(leaf, Temporary) == writer);
}

} // namespace

CommitJournal::CommitJournal(std::string folder, std::vector<Step> steps)
    : m_folder(std::move(folder))
    , m_steps(std::move(steps))
{
}

std::string CommitJournal::In(const std::string& leaf) const
{
    return PathText::Join(m_folder, leaf);
}

// Fields ended by a NUL each, which no name holds: a heading, four for each
// step, and a last one that tells the journal is whole.
std::string CommitJournal::Text() const
{
    std::string text(Heading);
    text += '\0';
    for (const Step& step : m_steps) {
        for (const std::string* field : {&step.target, &step.fresh, &step.kept}) {
            text += *field;
            text += '\0';
        }
        text += std::to_string(step.size);
        text += '\0';
    }
    text += Ending;
    text += '\0';
    return text;
}

bool CommitJournal::Parse(const std::string& text, pid_t writer, std::vector<Step>& steps)
{
    std::vector<std::string_view> fields;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\0');
        if (end == std::string_view::npos)
            return false;
        fields.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    if (fields.size() < 2 || fields.front() != Heading || fields.back() != Ending || (fields.size() - 2) % 4 != 0)
        return false;
    steps.clear();
    for (std::size_t i = 1; i + 1 < fields.size(); i += 4) {
        Step step{std::string(fields[i]), std::string(fields[i + 1]), std::string(fields[i + 2]), 0};
        const std::string_view size = fields[i + 3];
        const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), step.size);
        if (error != std::errc() || end != size.data() + size.size() || !IsLeaf(step.target)
            || !IsTemporaryOf(step.fresh, writer) || !IsTemporaryOf(step.kept, writer)
            || (step.fresh.empty() && step.kept.empty()))
            return false;
        steps.push_back(std::move(step));
    }
    return true;
}

pid_t CommitJournal::WriterOf(std::string_view leaf)
{
    const pid_t writer = TemporaryName::WriterOf(leaf, Committing);
    return writer ? writer : TemporaryName::WriterOf(leaf, Undoing);
}

bool CommitJournal::Write(bool sync, std::string& why)
{
    if (m_steps.empty())
        return true;
    const std::string path = TemporaryName::Beside(In(m_steps.front().target), Committing);
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (file.get() < 0) {
        why = std::generic_category().message(errno);
        return false;
    }
    // Held until the journal goes: nobody settles a change under way. Where
    // locks are not kept, the writer's process id still tells.
    (void)::flock(file.get(), LOCK_EX | LOCK_NB);
    sync = sync || std::any_of(m_steps.begin(), m_steps.end(), [](const Step& step) { return !step.kept.empty(); });
    int error = 0;
    if (!WriteAll(file.get(), Text()) || (sync && ::fdatasync(file.get()) != 0))
        error = errno;
    else if (sync)
        error = SyncFolder(m_folder);
    if (error != 0) {
        why = std::generic_category().message(error);
        ::unlink(path.c_str());
        return false;
    }
    m_path = path;
    m_file = std::move(file);
    return true;
}

bool CommitJournal::Finish()
{
    return Settle(false);
}

bool CommitJournal::Undo()
{
    return Settle(true);
}

bool CommitJournal::Settle(bool undo)
{
    if (m_path.empty())
        return true;
    undo = undo || m_undoing || std::any_of(m_steps.begin(), m_steps.end(), [this](const Step& step) {
               return !step.fresh.empty() && Exists(In(step.fresh));
           });
    if (undo && !m_undoing) {
        // From here on the change is undone, however often it is cut short.
        const std::string marked = m_path.substr(0, m_path.size() - Committing.size()) + std::string(Undoing);
        if (::rename(m_path.c_str(), marked.c_str()) != 0 || SyncFolder(m_folder) != 0)
            return false;
        m_path = marked;
        m_undoing = true;
    }
    bool settled = true;
    if (undo) {
        for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step)
            settled = UndoStep(*step) && settled;
    } else {
        for (const Step& step : m_steps)
            settled = FinishStep(step) && settled;
    }
    if (!settled || !Unlink(m_path))
        return false;
    m_path.clear();
    m_file = FileDescriptor(-1);
    return true;
}

bool CommitJournal::UndoStep(const Step& step) const
{
    const std::string target = In(step.target);
    const std::string kept = step.kept.empty() ? std::string() : In(step.kept);
    struct stat keptInfo {}, targetInfo {};
    const bool hasKept = !kept.empty() && Stat(kept, keptInfo);
    const bool hasTarget = Stat(target, targetInfo);
    if (step.fresh.empty()) {
        // A removal: the file comes back unless its name was taken since.
        return !hasKept || (!hasTarget && ::rename(kept.c_str(), target.c_str()) == 0);
    }
    const std::string fresh = In(step.fresh);
    const bool made = !Exists(fresh);
    bool undone = true;
    if (hasKept) {
        if (hasTarget && keptInfo.st_dev == targetInfo.st_dev && keptInfo.st_ino == targetInfo.st_ino)
            undone = Unlink(kept);  // a second link of the target's own file: the step was not made
        else if (!hasTarget || (made && HasSize(target, step.size)))
            undone = ::rename(kept.c_str(), target.c_str()) == 0;
        else
            undone = false;  // the target holds a file of someone else's: both stay
    } else if (step.kept.empty() && made && HasSize(target, step.size)) {
        undone = Unlink(target);
    }
    return undone && Unlink(fresh);
}

bool CommitJournal::FinishStep(const Step& step) const
{
    if (step.kept.empty())
        return true;
    const std::string kept = In(step.kept);
    if (!step.fresh.empty() || Exists(kept))
        return Unlink(kept);
    // A removal not made yet.
    const std::string target = In(step.target);
    return !HasSize(target, step.size) || Unlink(target);
}

bool CommitJournal::SettleLeftover(const std::string& folder, const std::string& leaf,
                                   std::unordered_set<std::string>& keep)
{
    const std::string path = PathText::Join(folder, leaf);
    // Read-only: a lock and renames in the folder need no more.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::string text;
    std::vector<Step> steps;
    const bool whole = info.st_size <= LongestJournal
                       && ReadAll(file.get(), text, static_cast<std::size_t>(info.st_size))
                       && Parse(text, WriterOf(leaf), steps);
    const auto keepAll = [&keep](const std::vector<Step>& held) {
        for (const Step& step : held) {
            keep.insert(step.fresh);
            keep.insert(step.kept);
        }
        return true;
    };
    // Another process settles it now: its files are not stale.
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
        return keepAll(steps);
    // Settled by another process between the open and the lock.
    if (::fstat(file.get(), &info) != 0 || info.st_nlink == 0)
        return true;
    if (!whole) {
        // Torn while it was written, before any step, or no journal of
        // ours: nothing to settle.
        ::unlink(path.c_str());
        return true;
    }
    CommitJournal journal(folder, std::move(steps));
    journal.m_path = path;
    journal.m_file = std::move(file);
    journal.m_undoing = std::string_view(leaf).ends_with(Undoing);
    return journal.Settle(false) || keepAll(journal.m_steps);
}

} // namespace vtx
