#pragma once

#include <cstdint>
#include <string>

namespace vtx {

// Scaling of the logger's raw analog codes: unsigned 16-bit values offset by
// half the scale (0 is the negative end of the range, 0x8000 is 0 V). A raw
// code c becomes c * Slope(range, units) + Offset(range, units).
class RangeHelper {
public:
    RangeHelper() = delete;

    // Engineering value of code 0; 0.0 for counts and for unknown ranges.
    static double Offset(int32_t range, int32_t units);
    // Engineering value of one code step; 1.0 for counts.
    static double Slope(int32_t range, int32_t units);
    static double Min(int32_t range, int32_t units);
    static double Max(int32_t range, int32_t units);
    static double MinVolts(int32_t range);
    static double MaxVolts(int32_t range);
    // "Counts", "Volts", "mVolts", or "Unknown" for a code without a name.
    static std::string Units(int32_t units);
};

} // namespace vtx
