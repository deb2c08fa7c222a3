#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vtx {

// One line of the kernel's per-process mount table.
struct MountEntry {
    // The kernel's id of the mount, unique among the mounts of the moment;
    // the id of a mount that went may be given to a later one.
    unsigned id = 0;
    unsigned major = 0;
    unsigned minor = 0;
    // Folder of the mounted file system that appears at the mount point: "/"
    // for a whole volume, a subfolder for a bind mount of part of one.
    std::string root;
    std::string mountPoint;
    std::string fileSystemType;
    std::string source;
};

// Reads the mount table in the /proc/<pid>/mountinfo format.
class MountInfo {
public:
    // Every well-formed line, in the kernel's order (later mounts come later);
    // malformed lines are skipped.
    static std::vector<MountEntry> Parse(std::string_view text);
    // Empty when the file cannot be read.
    static std::optional<std::vector<MountEntry>> Read(const std::string& path);
    // Undoes the kernel's octal escapes of a field (\040 space, \011 tab,
    // \012 line feed, \134 backslash).
    static std::string Unescape(std::string_view field);
};

} // namespace vtx
