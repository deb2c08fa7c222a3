/*
 * Formats the reference text of scan lines, time stamps, event times and start times with one
 * snprintf each. ScanLine unpacks each column's little-endian words from the raw scan, scales and
 * clamps them, and prints them with the column's format. When the column's format is not one of
 * the known texts, a format chosen by its kind is used instead. Every time value is a count of 100
 * ns ticks, which LocalParts splits into local calendar parts and a tick fraction.
 */
#include "ReferenceScanLine.h"

#include "datalog/ScanColumnFormat.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>

namespace vtx::reference {

namespace {

const std::string kBitwise =
    ", %c, %c, %c, %c, %c, %c, %c, %c, %c, %c, %c, %c, %c, %c, %c, %c";

// Only these exact texts are used as given. Any other format text, an empty one included, falls
// back to a choice by kind.
bool IsKnown(const std::string& format)
{
    for (const char* known : {", %.5f", ", %d", ",%d ", ",0X%08X ", ", 0x%08x", ", %s"}) {
        if (format == known)
            return true;
    }
    return format == kBitwise;
}

std::string FormatOf(const ScanColumn& column)
{
    if (IsKnown(column.format))
        return column.format;
    // Kinds 1 and 2 print the scaled value, 8 a bit string, 16 one field per bit, and anything
    // else a signed count.
    switch (column.kind) {
    case 1:
    case 2: return ", %.5f";
    case 8: return ", %s";
    case 16: return kBitwise;
    default: return ", %d";
    }
}

// Floors the tick count to whole seconds so the fraction stays in 0..9,999,999 for negative times
// too: -5 ticks gives seconds -1 and fraction 9,999,995.
struct tm LocalParts(int64_t time, int64_t& fraction)
{
    int64_t seconds = time / 10'000'000;
    if (time % 10'000'000 < 0)
        --seconds;
    fraction = time - seconds * 10'000'000;
    // Removes a fixed offset in seconds to get the time_t that localtime_r breaks into parts in
    // the local time zone.
    const time_t unixSeconds = static_cast<time_t>(seconds - 11'644'473'600);
    struct tm parts = {};
    localtime_r(&unixSeconds, &parts);
    return parts;
}

} // namespace

std::string ScanLine(const std::vector<ScanColumn>& columns, int64_t scanNumber, int64_t time,
                     int32_t timeStampType, const unsigned char* scan)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%" PRId64, scanNumber);
    std::string line = buffer;
    line += TimeStampField(time, timeStampType);
    for (const ScanColumn& column : columns) {
        // Each word is two bytes, low byte first. When words > 1, a second word becomes the high
        // 16 bits, so bytes 01 00 02 00 read as 0x00020001.
        uint32_t raw = scan[0] | scan[1] << 8;
        scan += 2;
        if (column.words > 1) {
            raw |= static_cast<uint32_t>(scan[0] | scan[1] << 8) << 16;
            scan += 2;
        }
        // The value is clamped to the column's range before it is printed and before the count is
        // taken from it.
        double value = raw * column.slope + column.offset;
        if (value > column.maxValue)
            value = column.maxValue;
        else if (value < column.minValue)
            value = column.minValue;
        const uint32_t count = ScanColumnFormat::RoundedCount(value);
        // bits[0] holds bit 15, so the text reads most significant bit first, and only the low 16
        // bits of the count appear.
        char bits[17] = {};
        for (int bit = 15; bit >= 0; --bit)
            bits[15 - bit] = (count >> bit) & 1 ? '1' : '0';

        const std::string format = FormatOf(column);
        const char* f = format.c_str();
        // Each argument must match its format's conversion. %.5f takes the double, the two %d
        // formats take a signed count, and the remaining hex formats take the unsigned count.
        if (format == ", %.5f")
            std::snprintf(buffer, sizeof buffer, f, value);
        else if (format == ", %s")
            std::snprintf(buffer, sizeof buffer, f, bits);
        else if (format == kBitwise)
            std::snprintf(buffer, sizeof buffer, f, bits[0], bits[1], bits[2], bits[3], bits[4], bits[5],
                          bits[6], bits[7], bits[8], bits[9], bits[10], bits[11], bits[12], bits[13],
                          bits[14], bits[15]);
        else if (format == ", %d" || format == ",%d ")
            std::snprintf(buffer, sizeof buffer, f, static_cast<int32_t>(count));
        else
            std::snprintf(buffer, sizeof buffer, f, count);
        // Each field carries its own leading comma, so fields are joined with no separator added.
        line += buffer;
    }
    return line + "\r\n";
}

std::string TimeStampField(int64_t time, int32_t timeStampType)
{
    char buffer[128];
    // Type 1 prints elapsed seconds: 15,000,000 ticks gives ", 1.500000".
    if (timeStampType == 1) {
        std::snprintf(buffer, sizeof buffer, ", %0.6f", static_cast<double>(time) * 1e-7);
        return buffer;
    }
    int64_t fraction = 0;
    const struct tm t = LocalParts(time, fraction);
    // Ticks of 100 ns become microseconds: fraction 1,234,567 prints as .123456.
    const int micro = static_cast<int>(fraction / 10);
    switch (timeStampType) {
    case 2:
        std::snprintf(buffer, sizeof buffer, ", \"%02d:%02d:%02d.%06d\"", t.tm_hour, t.tm_min, t.tm_sec,
                      micro);
        return buffer;
    case 4:
        std::snprintf(buffer, sizeof buffer, ", \"%02d/%02d/%04d %02d:%02d:%02d.%06d\"", t.tm_mon + 1,
                      t.tm_mday, t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec, micro);
        return buffer;
    case 8:
        std::snprintf(buffer, sizeof buffer, ", \"%04d-%02d-%02d %02d:%02d:%02d.%06d\"", t.tm_year + 1900,
                      t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, micro);
        return buffer;
    // Any other type, 0 included, adds no time column.
    default:
        return {};
    }
}

std::string EventTime(int64_t time, int32_t timeStampType)
{
    char buffer[128];
    int64_t fraction = 0;
    const struct tm t = LocalParts(time, fraction);
    // Event times show milliseconds: fraction 1,234,567 prints as .123, followed by a trailing ",
    // ".
    const int milli = static_cast<int>(fraction / 10'000);
    if (timeStampType == 4)
        std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d:%02d.%03d, ", t.tm_mon + 1,
                      t.tm_mday, t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec, milli);
    else
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%03d, ", t.tm_hour, t.tm_min, t.tm_sec,
                      milli);
    return buffer;
}

// Shows whole seconds only; the fraction is dropped.
std::string StartTime(int64_t time)
{
    char buffer[128];
    int64_t fraction = 0;
    const struct tm t = LocalParts(time, fraction);
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d:%02d", t.tm_mon + 1, t.tm_mday,
                  t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return buffer;
}

} // namespace vtx::reference
