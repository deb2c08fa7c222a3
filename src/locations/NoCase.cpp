/*
 * Both string comparisons share one folding step with the character predicates, so equality and
 * ordering agree on which bytes count as the same.
 */
#include "locations/NoCase.h"

#include <algorithm>

namespace vtx {

namespace {

signed char Folded(char c)
{
    const auto s = static_cast<signed char>(c);
    return (s >= 'a' && s <= 'z') ? static_cast<signed char>(s - 'a' + 'A') : s;
}

} // namespace

bool caseInsCompare(char a, char b)
{
    return Folded(a) == Folded(b);
}

bool caseInsLessThan(char a, char b)
{
    return Folded(a) < Folded(b);
}

bool nocase_compare(std::string_view a, std::string_view b)
{
    // The sizes are checked first because the three-iterator std::equal reads as many characters
    // of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), caseInsCompare);
}

bool nocase_less_than(std::string_view a, std::string_view b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), caseInsLessThan);
}

} // namespace vtx
