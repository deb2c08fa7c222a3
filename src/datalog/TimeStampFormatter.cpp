#include "datalog/TimeStampFormatter.h"

#include "datalog/DecimalText.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <ctime>

namespace vtx {

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochDifference = 11'644'473'600;

int64_t FloorDiv(int64_t value, int64_t divisor)
{
    const int64_t quotient = value / divisor;
    return (value % divisor < 0) ? quotient - 1 : quotient;
}

} // namespace

bool TimeStampFormatter::HasField(int32_t type)
{
    return type == kRelativeToStart || type == kTimeOfDay || type == kDateAndTime
        || type == kSortableDateAndTime;
}

char* TimeStampFormatter::WriteField(char* text, int64_t time, int32_t type)
{
    if (type == kRelativeToStart) {
        *text++ = ',';
        *text++ = ' ';
        return WriteRelative(text, time);
    }
    if (!HasField(type))
        return text;

    const int64_t second = FloorDiv(time, kTicksPerSecond);
    const auto microseconds = static_cast<unsigned>((time - second * kTicksPerSecond) / 10);
    if (type != m_prefixType || second != m_prefixSecond) {
        const LocalTime& local = Local(second);
        char* prefix = m_prefix;
        *prefix++ = ',';
        *prefix++ = ' ';
        *prefix++ = '"';
        if (type == kDateAndTime) {
            prefix = WriteDate(prefix, local);
            *prefix++ = ' ';
        } else if (type == kSortableDateAndTime) {
            prefix = WriteSortableDate(prefix, local);
            *prefix++ = ' ';
        }
        prefix = WriteClock(prefix, local);
        *prefix++ = '.';
        m_prefixLength = static_cast<std::size_t>(prefix - m_prefix);
        m_prefixType = type;
        m_prefixSecond = second;
    }
    std::memcpy(text, m_prefix, m_prefixLength);
    text += m_prefixLength;
    text = DecimalText::SixDigits(text, microseconds);
    *text++ = '"';
    return text;
}

char* TimeStampFormatter::WriteEventTime(char* text, int64_t time, int32_t type)
{
    const int64_t second = FloorDiv(time, kTicksPerSecond);
    const auto milliseconds = static_cast<unsigned>((time - second * kTicksPerSecond) / 10'000);
    const LocalTime& local = Local(second);
    if (type == kDateAndTime) {
        text = WriteDate(text, local);
        *text++ = ' ';
    }
    text = WriteClock(text, local);
    *text++ = '.';
    text = DecimalText::ThreeDigits(text, milliseconds);
    *text++ = ',';
    *text++ = ' ';
    return text;
}

std::string TimeStampFormatter::StartTimeText(int64_t time)
{
    const LocalTime& local = Local(FloorDiv(time, kTicksPerSecond));
    char buffer[kMaxFieldLength];
    char* end = WriteDate(buffer, local);
    *end++ = ' ';
    end = WriteClock(end, local);
    return std::string(buffer, end);
}

const TimeStampFormatter::LocalTime& TimeStampFormatter::Local(int64_t secondsSince1601)
{
    if (m_cached && secondsSince1601 == m_cachedSecond)
        return m_cachedLocal;
    // Read here, not when made: every data-file item holds a formatter, and
    // reading the zone stats /etc/localtime each time.
    if (!m_zoneRead) {
        tzset();
        m_zoneRead = true;
    }
    const time_t unixSeconds = static_cast<time_t>(secondsSince1601 - kEpochDifference);
    // A 64-bit time_t holds every count of 100 ns, and years up to 30000 fit
    // tm_year; the zeroed fallback only keeps the text defined.
    struct tm parts = {};
    if (!localtime_r(&unixSeconds, &parts))
        parts = {};
    m_cachedLocal = {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                     parts.tm_hour, parts.tm_min, parts.tm_sec};
    m_cachedSecond = secondsSince1601;
    m_cached = true;
    return m_cachedLocal;
}

char* TimeStampFormatter::WriteRelative(char* text, int64_t time)
{
    // The text is "%0.6f" of the double time * 1e-7. Up to kExactRelativeTicks
    // that double lies within 3e-8 s of the exact value time / 10^7, which has
    // seven decimals: only where the seventh is a 5 does the double decide
    // which way the sixth rounds. Beyond, the double is written as it is.
    if (time > kExactRelativeTicks || time < -kExactRelativeTicks)
        return std::to_chars(text, text + kMaxFieldLength, static_cast<double>(time) * 1e-7,
                             std::chars_format::fixed, 6).ptr;
    uint64_t magnitude = static_cast<uint64_t>(time);
    if (time < 0) {
        *text++ = '-';
        magnitude = 0 - magnitude;
    }
    uint64_t micro = magnitude / 10;
    const unsigned rest = static_cast<unsigned>(magnitude % 10);
    if (rest > 5 || (rest == 5 && RoundsUp(magnitude, micro)))
        ++micro;
    text = std::to_chars(text, text + 20, micro / 1'000'000).ptr;
    *text++ = '.';
    return DecimalText::SixDigits(text, static_cast<unsigned>(micro % 1'000'000));
}

bool TimeStampFormatter::RoundsUp(uint64_t ticks, uint64_t micro)
{
    // The double p = ticks * 1e-7 against the tie ticks / 10^7 it stands for,
    // exactly: p is m * 2^(e - 1075) with a 53-bit m, so p * 10^7 compares
    // with ticks as m * 10^7 with ticks * 2^(1075 - e). Both stay below 2^78
    // for ticks up to kExactRelativeTicks. A double that is the tie itself
    // rounds to the even neighbour, as printf does.
    const double product = static_cast<double>(ticks) * 1e-7;
    const auto bits = std::bit_cast<uint64_t>(product);
    const auto exponent = static_cast<int>(bits >> 52);
    const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | uint64_t{1} << 52;
    const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * 10'000'000u;
    const unsigned __int128 tie = static_cast<unsigned __int128>(ticks) << (1075 - exponent);
    return scaled > tie || (scaled == tie && (micro & 1));
}

char* TimeStampFormatter::WriteDate(char* text, const LocalTime& local)
{
    text = DecimalText::PaddedDecimal(text, local.month, 2);
    *text++ = '/';
    text = DecimalText::PaddedDecimal(text, local.day, 2);
    *text++ = '/';
    return DecimalText::PaddedDecimal(text, local.year, 4);
}

char* TimeStampFormatter::WriteSortableDate(char* text, const LocalTime& local)
{
    text = DecimalText::PaddedDecimal(text, local.year, 4);
    *text++ = '-';
    text = DecimalText::PaddedDecimal(text, local.month, 2);
    *text++ = '-';
    return DecimalText::PaddedDecimal(text, local.day, 2);
}

char* TimeStampFormatter::WriteClock(char* text, const LocalTime& local)
{
    // localtime_r gives hours 0-23, minutes 0-59 and seconds 0-60.
    text = DecimalText::TwoDigits(text, static_cast<unsigned>(local.hour));
    *text++ = ':';
    text = DecimalText::TwoDigits(text, static_cast<unsigned>(local.minute));
    *text++ = ':';
    return DecimalText::TwoDigits(text, static_cast<unsigned>(local.second));
}

} // namespace vtx
