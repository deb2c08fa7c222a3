#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vtx {

// Texts of times in converted files. Times are 64-bit counts of 100 ns since
// 1601-01-01 UTC, shown in local time (localtime_r, so TZ is honoured). Sub-second
// parts of local times come from the count in integers, never through a double:
// a double holds seconds since 1601 only to about two microseconds.
//
// The local time of the last whole second is kept, so a fast recording converts
// each second once, not each scan. One object serves one conversion at a time.
// It reads the time zone again (tzset) before its first local time, so a
// changed TZ counts from there on.
class TimeStampFormatter {
public:
    // Time-stamp type codes; any other code writes no field.
    static constexpr int32_t kNone = 0;
    static constexpr int32_t kRelativeToStart = 1;
    static constexpr int32_t kTimeOfDay = 2;
    static constexpr int32_t kDateAndTime = 4;
    static constexpr int32_t kSortableDateAndTime = 8;

    // Upper bounds of what WriteField and WriteEventTime write.
    static constexpr std::size_t kMaxFieldLength = 48;
    static constexpr std::size_t kMaxEventTimeLength = 32;

    // Whether the type writes a time-stamp field (and so a "Scan Time" column).
    static bool HasField(int32_t type);

    // The scan line's time-stamp field:
    //   kRelativeToStart      ", " and time seconds with six decimals, as
    //                         "%0.6f" writes the double time * 1e-7;
    //   kTimeOfDay            ", \"HH:MM:SS.ffffff\"";
    //   kDateAndTime          ", \"MM/DD/YYYY HH:MM:SS.ffffff\"";
    //   kSortableDateAndTime  ", \"YYYY-MM-DD HH:MM:SS.ffffff\"";
    // local times with their microseconds truncated. Nothing for other types.
    char* WriteField(char* text, int64_t time, int32_t type);

    // The time part of an event line, its ", " included:
    // "MM/DD/YYYY HH:MM:SS.mmm, " for kDateAndTime, "HH:MM:SS.mmm, " otherwise.
    char* WriteEventTime(char* text, int64_t time, int32_t type);

    // "MM/DD/YYYY HH:MM:SS" of the local time, always with "/" and ":".
    std::string StartTimeText(int64_t time);

private:
    struct LocalTime {
        int year = 0;
        int month = 0;
        int day = 0;
        int hour = 0;
        int minute = 0;
        int second = 0;
    };

    const LocalTime& Local(int64_t secondsSince1601);
    // Beyond this many ticks (10^8 s) relative times are written from the
    // double alone.
    static constexpr int64_t kExactRelativeTicks = 1'000'000'000'000'000;

    static char* WriteRelative(char* text, int64_t time);
    // Whether "%0.6f" of ticks * 1e-7 rounds a tie (ticks ending in 5) up
    // from micro (ticks / 10).
    static bool RoundsUp(uint64_t ticks, uint64_t micro);
    static char* WriteDate(char* text, const LocalTime& local);
    static char* WriteSortableDate(char* text, const LocalTime& local);
    static char* WriteClock(char* text, const LocalTime& local);

    bool m_zoneRead = false;
    bool m_cached = false;
    int64_t m_cachedSecond = 0;
    LocalTime m_cachedLocal;
    // The field's text up to the fraction (", \"" and date and clock) for the
    // type and second it was last written for: a recording writes one second
    // for many scans.
    int32_t m_prefixType = kNone;
    int64_t m_prefixSecond = 0;
    char m_prefix[kMaxFieldLength] = {};
    std::size_t m_prefixLength = 0;
};

} // namespace vtx
