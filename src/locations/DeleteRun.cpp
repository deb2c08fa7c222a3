/*
 * Flattens the chosen items into entries in list order, with each node counting the entries below
 * it. It then deletes them depth first, so a node's folder is tried only after everything it
 * lists. A file is removed only while it still matches the mark it was listed with, and a data
 * file takes its event file along. The outcome recorded on each entry decides which items
 * TakenItems hands back.
 */
#include "locations/DeleteRun.h"

#include "platform/EventFile.h"
#include "platform/FileStamp.h"
#include "platform/PathText.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace vtx {

namespace {

// Nothing is at path, and that is known for sure.
bool Gone(const std::string& path)
{
    std::error_code error;
    // Only a not_found type counts. A path that cannot be examined for another reason is not
    // counted as gone.
    return fs::symlink_status(path, error).type() == fs::file_type::not_found;
}

// Removes the file at path; a file already gone is no error.
bool Remove(const std::string& path, std::string& reason)
{
    std::error_code error;
    fs::remove(path, error);
    if (error)
        reason = error.message();
    return !error;
}

} // namespace

DeleteRun::DeleteRun(std::string root, std::size_t expected)
    : m_root(std::move(root))
{
    m_entries.reserve(expected);
    m_items.reserve(expected);
}

void DeleteRun::Append(const LocationItemPtr& item, bool keptWhenGone)
{
    // An index is kept rather than a reference because the recursive appends may reallocate
    // m_entries.
    const std::size_t index = m_entries.size();
    Entry entry;
    entry.path = item->FilePath();
    entry.kind = item->FileType();
    entry.mark = item->Mark();
    entry.node = item->IsNode();
    entry.keptWhenGone = keptWhenGone;
    m_entries.push_back(std::move(entry));
    m_items.push_back(item);
    if (!item->IsNode()) {
        ++m_fileCount;
        return;
    }
    for (const LocationItemPtr& child : item->Children())
        Append(child);
    // For example, a node holding a file and a subfolder with one file fills entries 0 to 3, so
    // its below is 3.
    m_entries[index].below = m_entries.size() - index - 1;
}

void DeleteRun::NotListed(const LocationItem& item)
{
    m_changed.push_back(item.RelativePath());
}

std::string DeleteRun::NameOf(const Entry& entry) const
{
    return PathText::RelativeTo(entry.path, m_root);
}

void DeleteRun::Run(const std::function<bool(int)>& proceed)
{
    // On a stop, RunEntry returns the same index, and m_stopped ends the loop.
    for (std::size_t index = 0; index < m_entries.size() && !m_stopped;)
        index = RunEntry(index, proceed);
}

std::size_t DeleteRun::RunEntry(std::size_t index, const std::function<bool(int)>& proceed)
{
    Entry& entry = m_entries[index];
    if (entry.node) {
        const std::size_t end = index + 1 + entry.below;
        for (std::size_t below = index + 1; below < end && !m_stopped;)
            below = RunEntry(below, proceed);
        if (!m_stopped)
            RemoveFolder(index);
        return end;
    }
    // proceed is given the number of files actually removed, not the number tried. A refusal
    // leaves this entry Kept.
    if (proceed && !proceed(m_deleted)) {
        m_stopped = true;
        return index;
    }
    DeleteFile(entry);
    return index + 1;
}

void DeleteRun::DeleteFile(Entry& entry)
{
    // Only the file the item was listed for: a file that cannot be examined
    // is no file known to be it.
    if (entry.mark.stamp) {
        const std::optional<FileStamp> now = FileStamp::Of(entry.path);
        // A file with a current stamp must still match its mark. A file without one must be surely
        // gone, because one that cannot be examined may be another file.
        if (now ? !entry.mark.Matches(entry.path, *now, true) : !Gone(entry.path)) {
            entry.outcome = Outcome::Changed;
            m_changed.push_back(NameOf(entry));
            return;
        }
    }
    if (entry.kind == SETTINGS_FILE) {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(entry.path, error);
        if (status.type() == fs::file_type::not_found) {
            // A settings file that was never written stays listed when keptWhenGone is set.
            // Otherwise it counts as Gone.
            entry.outcome = entry.keptWhenGone ? Outcome::Kept : Outcome::Gone;
            return;
        }
        // A folder of the same name is not the record's to remove.
        if (!error && fs::is_directory(status))
            error = std::make_error_code(std::errc::is_a_directory);
        if (error) {
            entry.outcome = Outcome::Failed;
            m_failures.push_back({NameOf(entry), error.message()});
            return;
        }
    }
    // This is checked before removing, so m_deleted counts only files this run removed. A path
    // already gone ends as Gone.
    const bool there = !Gone(entry.path);
    std::string reason;
    // A data file takes its event file with it.
    if (!Remove(entry.path, reason) || (entry.kind == DATA_LOG && !Remove(EventFile::Of(entry.path), reason))) {
        entry.outcome = Outcome::Failed;
        m_failures.push_back({NameOf(entry), reason});
        return;
    }
    entry.outcome = there ? Outcome::Deleted : Outcome::Gone;
    if (there)
        ++m_deleted;
}

void DeleteRun::RemoveFolder(std::size_t index)
{
    Entry& node = m_entries[index];
    const std::size_t end = index + 1 + node.below;
    bool deletedAll = true;
    // This steps over each direct child's subtree, so only direct children are checked. A child
    // folder counts through the outcome its own RemoveFolder set.
    for (std::size_t child = index + 1; child < end; child += 1 + m_entries[child].below) {
        const Outcome outcome = m_entries[child].outcome;
        deletedAll = deletedAll && (outcome == Outcome::Deleted || outcome == Outcome::Gone);
    }
    // Only an empty folder is removed: anything the node did not list stays,
    // and then so does the folder.
    std::error_code error;
    // is_empty also sets error, so the folder is removed only when both checks succeeded.
    if (fs::is_directory(fs::symlink_status(node.path, error)) && fs::is_empty(node.path, error) && !error)
        fs::remove(node.path, error);
    // Otherwise the node stays Kept, and its item stays listed.
    if (deletedAll && Gone(node.path))
        node.outcome = Outcome::Deleted;
}

std::vector<const LocationItem*> DeleteRun::TakenItems() const
{
    std::vector<const LocationItem*> taken;
    for (std::size_t index = 0; index < m_entries.size(); ++index) {
        // Kept, Changed and Failed entries are left out, so their items remain listed.
        const Outcome outcome = m_entries[index].outcome;
        if (outcome == Outcome::Deleted || outcome == Outcome::Gone)
            taken.push_back(m_items[index].get());
    }
    return taken;
}

} // namespace vtx
