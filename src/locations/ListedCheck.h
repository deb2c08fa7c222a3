#pragma once

#include "locations/FileMark.h"
#include "locations/LocationItem.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vtx {

class Location;

// A look at the files a list of data and CSV files shows, taken apart as a
// FolderScan is: made on the thread that owns the list from plain values
// (each listed file's path and mark), run anywhere, and applied to the list
// back there. It finds the files that are gone and, asked to, those that
// changed since they were listed, making new items for them; it looks for no
// new files.
class ListedCheck {
public:
    ListedCheck(const ItemList& items, bool readChanged);

    // Looks at the files. Touches nothing but this check, so it may run on
    // any thread; checked is told the number of files looked at so far, and
    // a set cancel stops it.
    void Run(const std::function<void(int checked)>& checked = {}, const std::atomic<bool>* cancel = nullptr);

    // On the thread that owns the list, to items as they are now: an item
    // whose file is gone leaves the list, and one whose file changed gives
    // way to a new item for the file as it is (dropped when the file cannot
    // be examined any more). Items listed since the check was made, and
    // items that changed since (read or saved anew: their mark differs), are
    // left as they are. Folder nodes left without items go too. True when
    // the list changed.
    bool Apply(ItemList& items) const;

private:
    enum class Found { Same, Gone, Changed };

    struct Entry {
        std::string path;
        std::int32_t kind = 0;
        int level = 0;
        std::weak_ptr<Location> owner;
        FileMark mark;
        Found found = Found::Same;
        LocationItemPtr again;
    };

    void Collect(const ItemList& items);
    static bool ApplyTo(ItemList& items, const std::unordered_map<std::string_view, const Entry*>& byPath);

    std::vector<Entry> m_entries;
    bool m_readChanged;
};

} // namespace vtx
