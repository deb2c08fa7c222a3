#pragma once

#include "locations/FileMark.h"
#include "locations/LocationItem.h"
#include "locations/PathList.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vtx {

class Location;

// A look at the files a list of data and CSV files shows, taken apart as a
// FolderScan is: made on the thread that owns the list from plain values
// (each listed file's path and mark), run anywhere, and applied to the list
// back there. It finds the files that are gone and, asked to, those that
// changed since they were listed, making new items of owner for them; it
// looks for no new files. What the list's thread does costs a copy of the
// paths and marks, and a look-up per item of what the check found changed.
class ListedCheck {
public:
    ListedCheck(const ItemList& items, std::weak_ptr<Location> owner, bool readChanged);

    // Looks at the files. Touches nothing but this check, so it may run on
    // any thread; checked is told the number of files looked at so far, and
    // a set cancel stops it.
    void Run(const std::function<void(int checked)>& checked = {}, const std::atomic<bool>* cancel = nullptr);

    // On the thread that owns the list, to items as they are now: an item
    // whose file is gone leaves the list, and one whose file changed gives
    // way to a new item for the file as it is. Items listed since the check
    // was made, and items that changed since (read or saved anew: their mark
    // differs), are left as they are. Folder nodes left without items go
    // too. True when the list changed.
    bool Apply(ItemList& items) const;

private:
    struct Listed {
        std::int32_t kind = 0;
        int level = 0;
        FileMark mark;
    };
    // What Run found of a listed file that is not the same any more: gone
    // when again is empty.
    struct Found {
        const Listed* listed = nullptr;
        LocationItemPtr again;
    };

    void Collect(const ItemList& items);
    bool ApplyTo(ItemList& items) const;

    std::weak_ptr<Location> m_owner;
    bool m_readChanged;
    PathList m_paths;
    std::vector<Listed> m_listed;
    std::unordered_map<std::string_view, Found> m_found;
};

} // namespace vtx
