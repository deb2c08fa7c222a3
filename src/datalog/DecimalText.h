#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>

// Locale-free writers of the few integer layouts the converted files use.
// Each writes at `out` and returns the position past the text; the caller
// provides the room.
namespace vtx::DecimalText {

inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Two digits of 0 to 99.
inline char* TwoDigits(char* out, unsigned value)
{
    std::memcpy(out, kDigitPairs + 2 * value, 2);
    return out + 2;
}

// Three digits of 0 to 999.
inline char* ThreeDigits(char* out, unsigned value)
{
    *out = static_cast<char>('0' + value / 100);
    return TwoDigits(out + 1, value % 100);
}

// Six digits of 0 to 999999.
inline char* SixDigits(char* out, unsigned value)
{
    out = TwoDigits(out, value / 10000);
    out = TwoDigits(out, value / 100 % 100);
    return TwoDigits(out, value % 100);
}

// Digits of 0 to 99999 without leading zeros.
inline char* SmallDecimal(char* out, unsigned value)
{
    if (value < 10) {
        *out = static_cast<char>('0' + value);
        return out + 1;
    }
    if (value < 100)
        return TwoDigits(out, value);
    if (value < 1000)
        return ThreeDigits(out, value);
    if (value >= 10000)
        *out++ = static_cast<char>('0' + value / 10000);
    out = TwoDigits(out, value / 100 % 100);
    return TwoDigits(out, value % 100);
}

inline char* Decimal(char* out, int64_t value)
{
    return std::to_chars(out, out + 20, value).ptr;
}

// As "%0<width>d" writes it: zero-padded to the width, a minus sign counting
// towards the width, wider numbers in full.
inline char* PaddedDecimal(char* out, int64_t value, int width)
{
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const char* start = digits;
    if (value < 0) {
        *out++ = '-';
        ++start;
        --width;
    }
    for (int pad = width - static_cast<int>(end - start); pad > 0; --pad)
        *out++ = '0';
    std::memcpy(out, start, end - start);
    return out + (end - start);
}

} // namespace vtx::DecimalText
