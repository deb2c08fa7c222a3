#include "datalog/ItemFileCopy.h"

#include "datalog/FileIdentity.h"
#include "locations/Location.h"
#include "locations/LocationItem.h"
#include "platform/FileCreationTime.h"
#include "platform/PathText.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vtx {

namespace {

bool CopyReplacing(const std::string& source, const std::string& target)
{
    std::string temporary = PathText::Join(PathText::Parent(target), ".tallix-copy-XXXXXX");
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    ::close(fd);
    std::error_code error;
    const bool copied = fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, error)
                        && FileCreationTime::StampCopy(source, temporary);
    if (copied) {
        fs::rename(temporary, target, error);
        if (!error)
            return true;
    }
    fs::remove(temporary, error);
    return false;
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
