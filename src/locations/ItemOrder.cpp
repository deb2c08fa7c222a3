/*
 * Defines list order: a case-folding path comparison that falls back to exact order, and
 * comparators that put settings files first and then order by path, descending or ascending.
 */
#include "locations/ItemOrder.h"

#include "locations/NoCase.h"

#include <algorithm>

namespace vtx {

bool ItemPathLess(std::string_view a, std::string_view b)
{
    if (nocase_less_than(a, b))
        return true;
    // Only when nocase_compare holds, as for "A.dat" and "a.dat", does exact byte order decide, so
    // 'A' goes before 'a'.
    return nocase_compare(a, b) && a < b;
}

namespace {

// Settings files go first; otherwise pathOrder decides, whatever the types.
template <class PathOrder>
bool SettingsFirst(const LocationItem& a, const LocationItem& b, PathOrder pathOrder)
{
    if (a.FileType() != b.FileType()) {
        if (a.FileType() == SETTINGS_FILE)
            return true;
        if (b.FileType() == SETTINGS_FILE)
            return false;
    }
    return pathOrder(a.FilePath(), b.FilePath());
}

} // namespace

bool ItemPtrGreaterThan(const LocationItemPtr& a, const LocationItemPtr& b)
{
    return SettingsFirst(*a, *b, [](const std::string& x, const std::string& y) { return ItemPathLess(y, x); });
}

bool ItemPtrLessThan(const LocationItemPtr& a, const LocationItemPtr& b)
{
    return SettingsFirst(*a, *b, ItemPathLess);
}

bool ItemGreaterThan(const LocationItem& a, const LocationItem& b, std::size_t shared)
{
    return SettingsFirst(a, b, [shared](std::string_view x, std::string_view y) {
        // Skips the shared prefix, clamped to each path's length, so only the tails are compared;
        // passing y before x makes it descending.
        return ItemPathLess(y.substr(std::min(shared, y.size())), x.substr(std::min(shared, x.size())));
    });
}

} // namespace vtx
