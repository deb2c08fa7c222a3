#pragma once

#include "platform/FileStamp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vtx {

// What is known of the file an item was listed for, as plain values: the
// stamp it was listed with and a fingerprint of the first bytes it was shown
// by (a data file's header, a whole settings file). A read on another thread
// compares a file with a mark without touching the item.
struct FileMark {
    std::optional<FileStamp> stamp;
    std::uint32_t headerBytes = 0;
    std::uint64_t headerPrint = 0;

    bool operator==(const FileMark&) const = default;

    // Takes the fingerprint of bytes, the first bytes of the file.
    void Print(std::string_view bytes);
    // Whether the file at path, whose stamp is now, is still the marked one:
    // the same stamp and, where the file system's stamps are coarse, the same
    // first bytes too (one read of them). Without a fingerprint the stamp decides.
    bool Matches(const std::string& path, const FileStamp& now, bool coarseStamps) const;
    // True when the file's first bytes still give the fingerprint, or none was taken.
    bool HeaderUnchanged(const std::string& path) const;
};

} // namespace vtx
