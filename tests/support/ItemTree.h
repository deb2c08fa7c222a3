#pragma once

#include "locations/LocationItem.h"

#include <string>
#include <vector>

namespace vtx::test {

// One line per item of a tree, depth-first in list order: two spaces per
// level of the item, its path below root, and "/" after a folder node.
inline void Describe(const ItemList& items, const std::string& root, std::vector<std::string>& lines)
{
    for (const LocationItemPtr& item : items) {
        std::string line(2 * static_cast<size_t>(item->Level()), ' ');
        line += item->FilePath().substr(root.size() + 1);
        if (item->IsNode())
            line += "/";
        lines.push_back(line);
        Describe(item->Children(), root, lines);
    }
}

inline std::vector<std::string> Describe(const ItemList& items, const std::string& root)
{
    std::vector<std::string> lines;
    Describe(items, root, lines);
    return lines;
}

} // namespace vtx::test
