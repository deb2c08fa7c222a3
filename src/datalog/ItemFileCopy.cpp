#include "datalog/ItemFileCopy.h"

#include "datalog/FileIdentity.h"
#include "locations/Location.h"
#include "locations/LocationItem.h"
#include "platform/AtomicFile.h"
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

// The copy takes the source's permissions where the target's file system
// keeps them, and a link at the target is replaced by the copy rather than
// written through. Empty when copied, else why not.
std::string CopyFrom(int from, const std::string& source, const std::string& target)
{
    struct stat info {};
    if (::fstat(from, &info) != 0)
        return SystemReason(errno);
    if (!S_ISREG(info.st_mode))
        return "not a regular file";
    const std::optional<timespec> created = FileCreationTime::Of(source);
    if (!created)
        return "its creation time cannot be read";
    AtomicFile copy(target, AtomicFile::Link::Replace);
    if (!copy.Open())
        return FailureOf(copy);
    copy.SetPermissions(info.st_mode);
    if (copy.WriteFrom(from) && copy.SetModificationTime(*created) && copy.Commit(AtomicFile::Sync::None))
        return {};
    return FailureOf(copy);
}

std::string CopyReplacing(const std::string& source, const std::string& target)
{
    const FileDescriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (from.get() < 0)
        return SystemReason(errno);
    return CopyFrom(from.get(), source, target);
}

// Where the copy goes, or why it cannot go anywhere.
std::string Copy(LocationItem& item, const std::string& targetText)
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
        if (!PathText::IsAbsolute(target))
            return "no folder to put the copy in";
    }
    const std::string source = item.FilePath();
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
    return CopyReplacing(source, target);
}

} // namespace

std::string ItemFileCopy::SaveAs(LocationItem& item, const std::string& target)
{
    return Copy(item, target);
}

} // namespace vtx
