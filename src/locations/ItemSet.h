#pragma once

#include "locations/LocationItem.h"

#include <cstddef>
#include <vector>

namespace vtx {

// Items known by their addresses, for a command over thousands of them: a
// sorted array searched by halves, which costs less to make and to ask than
// a hash set as large, and stays together in memory. Each item of the set
// may be taken from it once.
class ItemSet {
public:
    explicit ItemSet(const ItemList& items);
    explicit ItemSet(std::vector<const LocationItem*> items);

    bool Contains(const LocationItem* item) const { return Find(item) != npos; }
    // True the first time an item of the set is taken.
    bool Take(const LocationItem* item);
    bool Taken(const LocationItem* item) const;
    bool AllTaken() const { return m_left == 0; }

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::size_t Find(const LocationItem* item) const;

    std::vector<const LocationItem*> m_items;
    std::vector<bool> m_taken;
    std::size_t m_left = 0;
};

} // namespace vtx
