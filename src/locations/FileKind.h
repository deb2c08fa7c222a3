#pragma once

#include <cstdint>
#include <string_view>

namespace vtx {

// The kind of a file added by its path (dropped from a file manager), told by
// what its extension holds: "dat", "evt", "csv" or "set", in any letter case,
// because loggers writing to FAT cards name their files "LOG00005.DAT", and
// the folder scan lists those as recordings too.
class FileKind {
public:
    // DATA_LOG, CSV_LOG or SETTINGS_FILE; 0 for an event file, which only
    // travels with its data file, and for any other file.
    static std::int32_t Of(std::string_view path);
    static bool IsEventFile(std::string_view path);
    static bool IsSettingsFile(std::string_view path);
};

} // namespace vtx
