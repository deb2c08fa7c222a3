/*
 * Builds a sorted, deduplicated array of item addresses and answers membership by binary search. A
 * flag per entry lets Take succeed only once per item, and a count of untaken entries answers
 * AllTaken without a scan.
 */
#include "locations/ItemSet.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace vtx {

namespace {

std::vector<const LocationItem*> Addresses(const ItemList& items)
{
    std::vector<const LocationItem*> addresses;
    addresses.reserve(items.size());
    for (const LocationItemPtr& item : items)
        addresses.push_back(item.get());
    return addresses;
}

} // namespace

ItemSet::ItemSet(const ItemList& items)
    : ItemSet(Addresses(items))
{
}

ItemSet::ItemSet(std::vector<const LocationItem*> items)
    : m_items(std::move(items))
{
    // std::less<> gives a total order even for unrelated pointers; unique after the sort drops
    // repeats, so an item given twice counts once in m_left.
    std::sort(m_items.begin(), m_items.end(), std::less<>());
    m_items.erase(std::unique(m_items.begin(), m_items.end()), m_items.end());
    m_taken.assign(m_items.size(), false);
    m_left = m_items.size();
}

std::size_t ItemSet::Find(const LocationItem* item) const
{
    const auto found = std::lower_bound(m_items.begin(), m_items.end(), item, std::less<>());
    return found != m_items.end() && *found == item ? static_cast<std::size_t>(found - m_items.begin()) : npos;
}

bool ItemSet::Take(const LocationItem* item)
{
    const std::size_t index = Find(item);
    if (index == npos || m_taken[index])
        return false;
    m_taken[index] = true;
    --m_left;
    return true;
}

bool ItemSet::Taken(const LocationItem* item) const
{
    const std::size_t index = Find(item);
    return index != npos && m_taken[index];
}

} // namespace vtx
