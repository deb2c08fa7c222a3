/*
 * Checks a listed record's file, setting unchanged, or rereading it into again when it changed.
 */
#include "logger/RecordCheck.h"

#include "logger/Config.h"
#include "logger/USB2440QRTConfig.h"
#include "platform/FileStamp.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace vtx {

void RecordCheck::Run(bool readChanged)
{
    if (!mark.stamp) {
        unchanged = true;
        return;
    }
    const std::optional<FileStamp> now = FileStamp::Of(path);
    if (!now) {
        std::error_code error;
        // An existing file without a stamp, or a failed existence check, counts as unchanged.
        unchanged = std::filesystem::exists(path, error) || error;
        return;
    }
    if (!readChanged || mark.Matches(path, *now, true)) {
        unchanged = true;
        return;
    }
    again = Config::Open(path);
}

} // namespace vtx
