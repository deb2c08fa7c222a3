/*
 * Sorts a dropped file into a kind by whether its lowercased extension holds "dat", "evt", "csv"
 * or "set", tested in that order, so the first one found decides and an event file gets 0.
 */
#include "locations/FileKind.h"

#include "locations/eFileType.h"
#include "platform/PathText.h"

#include <string>

namespace vtx {

namespace {

bool ExtensionHolds(std::string_view path, std::string_view part)
{
    std::string extension = PathText::Extension(path);
    // Only ASCII capitals are lowered, so "LOG00005.DAT" matches "dat"; the substring test lets an
    // extension such as ".data" match too.
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return extension.find(part) != std::string::npos;
}

} // namespace

std::int32_t FileKind::Of(std::string_view path)
{
    if (ExtensionHolds(path, "dat"))
        return DATA_LOG;
    if (ExtensionHolds(path, "evt"))
        return 0;
    if (ExtensionHolds(path, "csv"))
        return CSV_LOG;
    if (ExtensionHolds(path, "set"))
        return SETTINGS_FILE;
    return 0;
}

bool FileKind::IsEventFile(std::string_view path)
{
    return ExtensionHolds(path, "evt");
}

bool FileKind::IsSettingsFile(std::string_view path)
{
    return ExtensionHolds(path, "set");
}

} // namespace vtx
