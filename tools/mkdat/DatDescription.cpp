/*
 * Gives the description its per-channel defaults: labels AI0 to AI15 and CTR0 to CTR3, with analog
 * inputs 0 to 7 enabled and differential.
 */
#include "mkdat/DatDescription.h"

#include <charconv>

namespace mkdat {

namespace {

std::string Numbered(const char* prefix, int n)
{
    // Twelve characters hold any 32-bit int, since "-2147483648" has 11.
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    return std::string(prefix) + std::string(digits, end);
}

} // namespace

DatDescription::DatDescription()
{
    for (int i = 0; i < 16; ++i) {
        analog[i].label = Numbered("AI", i);
        analog[i].enabled = i < 8;
        analog[i].differential = i < 8;
    }
    for (int i = 0; i < 4; ++i)
        counters[i].label = Numbered("CTR", i);
}

} // namespace mkdat
