#include "datalog/ItemFileCopy.h"

#include "datalog/FileIdentity.h"
#include "locations/Location.h"
#include "locations/LocationItem.h"
#include "platform/AtomicFile.h"
#include "platform/FileCreationTime.h"
#include "platform/PathText.h"

#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vtx {

namespace {

// The copy takes the source's permissions as they are, and a link at the
// target is replaced by the copy rather than written through.
bool CopyReplacing(const std::string& source, const std::string& target)
{
    const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (from < 0)
        return false;
    struct stat info {};
    const std::optional<timespec> created = FileCreationTime::Of(source);
    AtomicFile copy(target, AtomicFile::Link::Replace);
    const bool copied = ::fstat(from, &info) == 0 && S_ISREG(info.st_mode) && created && copy.Open()
                        && copy.SetPermissions(info.st_mode) && copy.WriteFrom(from)
                        && copy.SetModificationTime(*created);
    ::close(from);
    return copied && copy.Commit(AtomicFile::Sync::None);
}

} // namespace

bool ItemFileCopy::SaveAs(LocationItem& item, const std::string& targetText)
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
            return false;
    }
    const std::string source = item.FilePath();
    if (!fs::is_regular_file(source, error))
        return false;
    const std::string parent = PathText::Parent(target);
    if (!fs::exists(parent, error)) {
        fs::create_directories(parent, error);
        if (error)
            return false;
    }
    if (FileIdentity::Same(target, source))
        return false;
    return CopyReplacing(source, target);
}

} // namespace vtx
