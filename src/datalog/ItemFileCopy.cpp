#include "datalog/ItemFileCopy.h"

#include "datalog/FileIdentity.h"
#include "locations/Location.h"
#include "locations/LocationItem.h"
#include "locations/NoCase.h"
#include "platform/AtomicFile.h"
#include "platform/AtomicFileSet.h"
#include "platform/EventFile.h"
#include "platform/FileCreationTime.h"
#include "platform/FileDescriptor.h"
#include "platform/PathText.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vtx {

namespace {

std::string SystemReason(int error)
{
    return std::generic_category().message(error);
}

// Never empty: an empty reason would read as success.
std::string FailureOf(const AtomicFile& copy)
{
    return copy.Error().empty() ? std::string("the copy could not be written") : copy.Error();
}

bool Exists(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Writes the bytes of source into copy, which stays to be put in place. The
// copy takes the source's permissions where the target's file system keeps
// them, and its creation time. Empty when written, else why not; with
// naming, the reason starts with the name of the file concerned.
std::string Fill(AtomicFile& copy, const std::string& source, bool naming = false)
{
    const auto failed = [&](const std::string& path, std::string reason) {
        return naming ? PathText::Leaf(path) + ": " + reason : reason;
    };
    const FileDescriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (from.get() < 0)
        return failed(source, SystemReason(errno));
    struct stat info {};
    if (::fstat(from.get(), &info) != 0)
        return failed(source, SystemReason(errno));
    if (!S_ISREG(info.st_mode))
        return failed(source, "not a regular file");
    const std::optional<timespec> created = FileCreationTime::Of(source);
    if (!created)
        return failed(source, "its creation time cannot be read");
    if (!copy.Open())
        return failed(copy.Target(), FailureOf(copy));
    copy.SetPermissions(info.st_mode);
    if (copy.WriteFrom(from.get()) && copy.SetModificationTime(*created))
        return {};
    return failed(copy.Target(), FailureOf(copy));
}

// Where a copy of the item to targetText goes; empty, with why, when nowhere.
std::string TargetOf(LocationItem& item, const std::string& targetText, std::string& why)
{
    std::error_code error;
    std::string target = targetText;
    if (target.empty() || fs::is_directory(target, error))
        target = PathText::Join(target, item.FileName());
    if (!PathText::IsAbsolute(target)) {
        if (item.FileDirectory().empty()) {
            if (const auto owner = item.Loc().lock())
                item.FileDirectorySafeSet(owner->Path());
        }
        target = PathText::Complete(target, item.FileDirectory());
        // Neither a folder nor an owner: nowhere sound to put the copy.
        if (!PathText::IsAbsolute(target)) {
            why = "no folder to put the copy in";
            return {};
        }
    }
    return target;
}

// Makes the target's folders for a copy of source; empty when the copy may
// go there, else why not.
std::string Prepare(const std::string& source, const std::string& target)
{
    std::error_code error;
    if (!fs::is_regular_file(source, error))
        return error ? error.message() : SystemReason(ENOENT);
    const std::string parent = PathText::Parent(target);
    if (!fs::exists(parent, error)) {
        fs::create_directories(parent, error);
        if (error)
            return error.message();
    }
    if (FileIdentity::Same(target, source))
        return "it is the file itself";
    return {};
}

// Sets target to where a copy of the item to targetText goes, with its
// folders made; empty when the copy may go there, else why not.
std::string Ready(LocationItem& item, const std::string& targetText, std::string& target)
{
    std::string why;
    target = TargetOf(item, targetText, why);
    return target.empty() ? why : Prepare(item.FilePath(), target);
}

// The event files of a recording's copy.
struct EventCopy {
    std::string source;  // the recording's event file that is copied; empty when none
    std::string target;  // where its copy goes
    std::string stale;   // another recording's event file beside the target, which goes; empty when none
};

// Only a target named as a data file is paired with an event file; the
// recording's own files are never written or removed.
EventCopy EventsOf(const std::string& source, const std::string& target)
{
    EventCopy events;
    if (!nocase_compare(PathText::Extension(target), ".dat"))
        return events;
    const std::string own = EventFile::Of(source);
    const bool hasOwn = Exists(own);
    const auto isSource = [&](const std::string& path) {
        return FileIdentity::Same(path, source) || (hasOwn && FileIdentity::Same(path, own));
    };
    std::error_code error;
    if (fs::is_regular_file(own, error)) {
        // The copy keeps the event file's spelling of the extension ("LOG00005.EVT").
        const std::string copy = PathText::ReplaceExtension(target, PathText::Extension(own).substr(1));
        if (!isSource(copy)) {
            events.source = own;
            events.target = copy;
        }
    }
    const std::string there = EventFile::Of(target);
    if (Exists(there) && !isSource(there) && (events.target.empty() || !FileIdentity::Same(there, events.target)))
        events.stale = there;
    return events;
}

} // namespace

std::string ItemFileCopy::SaveAs(LocationItem& item, const std::string& targetText)
{
    std::string target;
    std::string why = Ready(item, targetText, target);
    if (!why.empty())
        return why;
    AtomicFile copy(target, AtomicFile::Link::Replace);
    if (why = Fill(copy, item.FilePath()); !why.empty())
        return why;
    return copy.Commit(AtomicFile::Sync::None) ? std::string() : FailureOf(copy);
}

std::string ItemFileCopy::SaveRecordingAs(LocationItem& item, const std::string& targetText)
{
    std::string target;
    std::string why = Ready(item, targetText, target);
    if (!why.empty())
        return why;
    const std::string source = item.FilePath();
    if (const std::string own = EventFile::Of(source); Exists(own) && FileIdentity::Same(target, own))
        return "it is the recording's own event file";
    const EventCopy events = EventsOf(source, target);

    AtomicFile copy(target, AtomicFile::Link::Replace);
    if (why = Fill(copy, source); !why.empty())
        return why;
    AtomicFileSet change;
    change.Replace(copy);
    std::optional<AtomicFile> eventsCopy;
    if (!events.source.empty()) {
        eventsCopy.emplace(events.target, AtomicFile::Link::Replace);
        if (why = Fill(*eventsCopy, events.source, true); !why.empty())
            return why;
        change.Replace(*eventsCopy);
    }
    if (!events.stale.empty())
        change.Remove(events.stale);
    if (change.Commit(AtomicFile::Sync::None))
        return {};
    if (change.FailedPath() == copy.Target())
        return change.Error();
    return PathText::Leaf(change.FailedPath()) + ": " + change.Error();
}

std::vector<std::string> ItemFileCopy::RecordingReplaces(LocationItem& item, const std::string& targetText)
{
    std::string why;
    const std::string target = TargetOf(item, targetText, why);
    if (target.empty())
        return {};
    std::vector<std::string> replaced;
    if (Exists(target))
        replaced.push_back(target);
    const EventCopy events = EventsOf(item.FilePath(), target);
    for (const std::string& path : {events.target, events.stale}) {
        if (!path.empty() && Exists(path))
            replaced.push_back(path);
    }
    return replaced;
}

} // namespace vtx
