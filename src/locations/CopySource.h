#pragma once

#include "locations/LocationItem.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vtx {

// What a copy into a location needs of one listed file or folder node, taken
// from its item on the thread that owns the items. A copy made on another
// thread then reads nothing of the items the window shows: it reads each
// data file's header itself.
struct CopySource {
    std::string path;
    // The path below the item's location, which the target's path rules name
    // the copy by.
    std::string relativePath;
    // The item type code of the file or node.
    std::int32_t kind = 0;
    bool node = false;
    // For a folder node: how many of the entries that follow it lie below it.
    std::size_t below = 0;

    // Appends item's entry, and for a folder node the entries of everything
    // below it, in list order.
    static void Append(std::vector<CopySource>& sources, const LocationItem& item);
};

using CopySources = std::vector<CopySource>;

} // namespace vtx
