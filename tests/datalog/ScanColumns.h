#pragma once

#include "datalog/ScanColumn.h"
#include "logger/RangeHelper.h"

#include <cstdint>
#include <string>

// Column groups built the way a data file's settings give them, for the tests
// and the benchmark.
namespace vtx::columns {

inline const std::string kBitwise = ", %c, %c, %c, %c, %c, %c, %c, %c, %c, %c, %c, %c, %c, %c, %c, %c";

// An analog channel in a range and units, with a calibration pair.
inline ScanColumn Analog(int32_t range, int32_t units, double calSlope = 1.0, double calOffset = 0.0)
{
    ScanColumn column;
    column.kind = units;
    column.slope = calSlope;
    column.offset = calOffset;
    if (units != 0) {
        const double s = RangeHelper::Slope(range, units);
        column.slope = calSlope * s;
        column.offset = calOffset * s + RangeHelper::Offset(range, units);
        column.format = ", %.5f";
        column.maxValue = RangeHelper::Max(range, units);
        column.minValue = RangeHelper::Min(range, units);
    }
    return column;
}

// A counter of one or two words with a number format code.
inline ScanColumn Counter(uint16_t words, int32_t format)
{
    ScanColumn column;
    column.words = words;
    column.kind = format;
    column.maxValue = 4294967295.0;
    column.format = format == 4 ? ",0X%08X " : ",%d ";
    return column;
}

// The digital port with a number format code.
inline ScanColumn Digital(int32_t format)
{
    ScanColumn column;
    column.kind = format;
    switch (format) {
    case 4: column.format = ", 0x%08x"; break;
    case 8: column.format = ", %s"; break;
    case 16: column.format = kBitwise; break;
    default: column.format = ", %d"; break;
    }
    return column;
}

} // namespace vtx::columns
