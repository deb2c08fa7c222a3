#include "logger/RangeHelper.h"

#include <map>

namespace vtx {

namespace {

// Codes of the ranges and units the logger knows; the record's code sets
// carry the same values.
constexpr int32_t kCounts = 0;
constexpr int32_t kVolts = 1;
constexpr int32_t kMilliVolts = 2;

double NegativeFullScaleVolts(int32_t range)
{
    switch (range) {
    case 0: return -30.0;
    case 1: return -10.0;
    case 2: return -5.0;
    case 3: return -1.0;
    default: return 0.0;
    }
}

} // namespace

double RangeHelper::Offset(int32_t range, int32_t units)
{
    const double volts = NegativeFullScaleVolts(range);
    if (units == kCounts)
        return 0.0;
    if (units == kMilliVolts)
        return volts * 1000.0;
    return volts;
}

double RangeHelper::Slope(int32_t range, int32_t units)
{
    if (units == kCounts)
        return 1.0;
    return -Offset(range, units) / 32768.0;
}

double RangeHelper::Min(int32_t range, int32_t units)
{
    return Offset(range, units);
}

double RangeHelper::Max(int32_t range, int32_t units)
{
    return -Min(range, units);
}

double RangeHelper::MinVolts(int32_t range)
{
    return Offset(range, kVolts);
}

double RangeHelper::MaxVolts(int32_t range)
{
    return -MinVolts(range);
}

std::string RangeHelper::Units(int32_t units)
{
    // Built on first use; a function-local static is safe if the worker and
    // the interface thread ask at the same time.
    static const std::map<int32_t, std::string> _unitsNames = {
        {kCounts, "Counts"},
        {kVolts, "Volts"},
        {kMilliVolts, "mVolts"},
    };
    const auto it = _unitsNames.find(units);
    return it != _unitsNames.end() ? it->second : std::string("Unknown");
}

} // namespace vtx
