#pragma once

#include "locations/FileMark.h"
#include "locations/LocationItem.h"
#include "locations/PathList.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
    // After Run, on the thread that owns known: the items found, appended to
    // items. A known item whose file is found again unchanged (the same file,
    // size and times, and where stamps are coarse the same first bytes)
    // stays the very same object, unless it changed since the scan was made;
    // so does the node of a folder found again. Known items are found by
    // their places in known as the scan was made from it: where known
    // changed since, the items at the places that changed are not kept. The
    // items made for those kept stay with the scan until it goes, so that
    // they are freed where the scan is. Returns the number of file items.
    int Take(ItemList& items, const ItemList& known);

private:
    // What the scan needs of a listed item.
    struct Known {
        bool node = false;
        std::int32_t kind = 0;
        FileMark mark;
    };

    void Collect(const ItemList& known);
    void Scan(ItemList& found, const std::string& folder, int level);
    // Notes that the new item stands for the known item listed at path.
    void NoteKnown(const LocationItem& item, const Known* known);
    // The known item that item stands for, when known is at the place the
    // scan was made from still.
    const LocationItemPtr* KnownFor(const LocationItem& item, const ItemList& known) const;
    void Keep(ItemList& items, const ItemList& known);

    std::string m_folder;
    std::int32_t m_mask;
    int m_level;
    std::weak_ptr<Location> m_owner;
    // What the scan needs of the listed items, taken as the scan is made,
    // and looked up by path once it runs.
    PathList m_knownPaths;
    std::vector<Known> m_knownItems;
    std::unordered_map<std::string_view, const Known*> m_known;
    std::function<void(int)> m_found;
    const std::atomic<bool>* m_cancel = nullptr;

    ItemList m_items;
    // File items made so far.
    int m_count = 0;
    // The new items whose files the known items at these places in the
    // list still stand for.
    std::unordered_map<const LocationItem*, std::size_t> m_sameAs;
    // The new items that known items stood in for.
    ItemList m_discarded;
    bool m_present = false;
    bool m_cancelled = false;
};

} // namespace vtx
