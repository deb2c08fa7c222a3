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
#include <unordered_set>

namespace vtx {

class Location;

// One folder scan of a location, taken apart so that the reading of the
// folder can run on another thread than the one that owns the location's
// list: made there from plain values (what the scan needs of the items listed
// now), run anywhere, and taken in back there.
//
// The scan lists the data files (mask DATA_LOG) and CSV files (mask CSV_LOG)
// below the folder as a tree of folder nodes, every level in list order;
// folders without such files are left out, symbolic links to folders are not
// followed and unreadable folders are passed over. A path naming a file scans
// the file's folder.
class FolderScan {
public:
    // Made on the thread that owns known, the list the scan is to replace
    // (empty for a first scan); new items get owner and level.
    FolderScan(std::string folder, std::int32_t mask, int level, std::weak_ptr<Location> owner, const ItemList& known);

    // Reads the folder. Touches nothing but this scan, so it may run on any
    // thread. found, when given, is told the number of file items made so
    // far; a set cancel stops the scan, which is then incomplete.
    void Run(const std::function<void(int found)>& found = {}, const std::atomic<bool>* cancel = nullptr);

    // After Run: whether the folder was there and read to its end.
    bool Complete() const { return m_present && !m_cancelled; }
    // After Run, on the thread that owns known (as it is now): the items
    // found, appended to items. A known item whose file is found again
    // unchanged (the same file, size and times, and where stamps are coarse
    // the same first bytes) stays the very same object, unless it changed
    // since the scan was made; so does the node of a folder found again.
    // Returns the number of file items.
    int Take(ItemList& items, const ItemList& known);

private:
    // What the scan needs of a listed item.
    struct Known {
        bool node = false;
        std::int32_t kind = 0;
        FileMark mark;
    };

    void Scan(ItemList& found, const std::string& folder, int level);
    void Keep(ItemList& items, std::unordered_map<std::string_view, LocationItemPtr>& known) const;

    std::string m_folder;
    std::int32_t m_mask;
    int m_level;
    std::weak_ptr<Location> m_owner;
    std::unordered_map<std::string, Known> m_known;
    std::function<void(int)> m_found;
    const std::atomic<bool>* m_cancel = nullptr;

    ItemList m_items;
    // File items made so far.
    int m_count = 0;
    // The new items whose files the known items still stand for.
    std::unordered_set<const LocationItem*> m_same;
    bool m_present = false;
    bool m_cancelled = false;
};

} // namespace vtx
