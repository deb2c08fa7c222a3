/*
 * Pairs each time stamp code with its display text, in the order callers receive them.
 */
#include "logger/TimeStampType.h"

namespace vtx {

const std::vector<TimeStampType>& TimeStampType::TimeStampTypes()
{
    // Built on the first call only, which the language makes thread-safe for function-local
    // statics; every later call returns the same vector.
    static const std::vector<TimeStampType> types{
        {eTimeStampType::None, "None"},
        {eTimeStampType::RelativeToStart, "Seconds from Start (ss.ffffff)"},
        {eTimeStampType::TimeOfDay, "Time of Day (HH::mm:ss.fff)"},
        {eTimeStampType::DateAndTime, "Date and Time-US (MM/dd/yyyy HH:mm:ss.fff)"},
        {eTimeStampType::SortableDateAndTime, "Date and Time (yyyy-MM-dd HH:mm:ss.fff)"},
    };
    return types;
}

} // namespace vtx
