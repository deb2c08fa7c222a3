#pragma once

#include "locations/LocationItem.h"

#include <cstddef>
#include <string_view>

namespace vtx {

// Path order of item lists: case-insensitive (a-z folded), and paths that
// differ only in letter case compare exactly, so "A.dat" and "a.dat" each keep
// a fixed place.
bool ItemPathLess(std::string_view a, std::string_view b);

// Order of every item list: settings files first, then all other items, folder
// nodes included, by descending full path (ItemPathLess).
bool ItemPtrGreaterThan(const LocationItemPtr& a, const LocationItemPtr& b);
// The same with ascending paths (settings files still first).
bool ItemPtrLessThan(const LocationItemPtr& a, const LocationItemPtr& b);
// ItemPtrGreaterThan of items whose paths share their first shared
// characters (the children of one folder node): only the rest is compared,
// which gives the same order.
bool ItemGreaterThan(const LocationItem& a, const LocationItem& b, std::size_t shared);

} // namespace vtx
