/*
 * Turns one scan column's description into a layout, prefix, suffix and scaling, then writes a raw
 * value's text without printf. The constructor matches the format text against a fixed table,
 * falls back to the column's kind, and works out the longest text it can write. Write scales and
 * clamps; the fixed layout prints the double, every other layout rounds it to a 32-bit count for
 * WriteCount, which passes the two bit layouts on to WriteBits.
 */
#include "datalog/ScanColumnFormat.h"

#include "datalog/DecimalText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace vtx {

namespace {

struct KnownFormat {
    std::string_view format;
    ScanColumnFormat::Layout layout;
    std::string_view prefix;
    char suffix;
};

using Layout = ScanColumnFormat::Layout;

// A column's format text must equal one of these byte for byte; the bitwise entry has no prefix
// because WriteBits writes a separator before each bit.
constexpr KnownFormat kKnownFormats[] = {
    {", %.5f", Layout::Fixed, ", ", 0},
    {", %d", Layout::Decimal, ", ", 0},
    {",%d ", Layout::Decimal, ",", ' '},
    {",0X%08X ", Layout::HexUpper, ",0X", ' '},
    {", 0x%08x", Layout::HexLower, ", 0x", 0},
    {", %s", Layout::Binary, ", ", 0},
    {", %c, %c, %c, %c, %c, %c, %c, %c, %c, %c, %c, %c, %c, %c, %c, %c", Layout::Bitwise, "", 0},
};

constexpr int kFixedDecimals = 5;
constexpr std::size_t kDigitsOfInt32 = 11; // "-2147483648"
constexpr std::size_t kBitCount = 16;

// Kinds 1 and 2 take the fixed entry, 8 the binary one, 16 the sixteen-field one, any other kind
// ", %d".
const KnownFormat& FormatOfKind(int32_t kind)
{
    switch (kind) {
    case 1:
    case 2: return kKnownFormats[0];
    case 8: return kKnownFormats[5];
    case 16: return kKnownFormats[6];
    default: return kKnownFormats[1];
    }
}

// Length of "%.5f" for every value between -bound and bound, sign included.
std::size_t FixedLengthUpTo(double bound)
{
    char digits[400];
    const auto result = std::to_chars(digits, digits + sizeof digits, bound,
                                      std::chars_format::fixed, kFixedDecimals);
    // The leading 1 is room for a minus sign: a bound of 65535 gives "65535.00000", 11 characters,
    // so 12.
    return 1 + static_cast<std::size_t>(result.ptr - digits);
}

// Compares bit patterns, not values, so a NaN limit matches an identical NaN and 0.0 differs from
// -0.0.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// "%.5f" of a value. Below 2^53 / 10^5 the value times 10^5 is rounded to an
// integer directly, unless the product lies so close to a half that its own
// rounding error could tip the result; those values, and larger ones, take the
// exact conversion.
char* WriteFixed5(char* text, char* limit, double value)
{
    const double magnitude = std::fabs(value);
    // 9e10 * 10^5 is 9e15, just below 2^53, so the scaled product and its truncation stay exact
    // integers.
    if (magnitude < 9.0e10) {
        const double scaled = magnitude * 100000.0;
        const auto truncated = static_cast<uint64_t>(scaled);
        const double fraction = scaled - static_cast<double>(truncated);
        // A fraction within scaled * 2^-50 of 0.5 could lie on the wrong side of the tie through
        // the product's rounding, so it falls through to to_chars.
        if (std::fabs(fraction - 0.5) > scaled * 0x1p-50) {
            const uint64_t units = truncated + (fraction > 0.5 ? 1 : 0);
            *text = '-';
            text += std::signbit(value) ? 1 : 0;
            const uint64_t whole = units / 100000;
            // For 3.141592: scaled 314159.2, units 314159, whole 3, decimals 14159, written as
            // '1', "41", "59" to give "3.14159".
            const auto decimals = static_cast<unsigned>(units - whole * 100000);
            text = whole < 100000 ? DecimalText::SmallDecimal(text, static_cast<unsigned>(whole))
                                  : std::to_chars(text, limit, whole).ptr;
            text[0] = '.';
            text[1] = static_cast<char>('0' + decimals / 10000);
            DecimalText::TwoDigits(text + 2, decimals / 100 % 100);
            DecimalText::TwoDigits(text + 4, decimals % 100);
            return text + 6;
        }
    }
    return std::to_chars(text, limit, value, std::chars_format::fixed, kFixedDecimals).ptr;
}

char* WriteHex(char* text, uint32_t value, const char* hexDigits)
{
    for (int shift = 28; shift >= 0; shift -= 4)
        *text++ = hexDigits[(value >> shift) & 0xF];
    return text;
}

} // namespace

ScanColumnFormat::ScanColumnFormat(const ScanColumn& column)
    : m_words(column.words > 1 ? 2 : 1)
    , m_slope(column.slope)
    , m_offset(column.offset)
    , m_maxValue(column.maxValue)
    , m_minValue(column.minValue)
{
    const auto known = std::find_if(std::begin(kKnownFormats), std::end(kKnownFormats),
                                    [&](const KnownFormat& f) { return f.format == column.format; });
    const KnownFormat& format = known != std::end(kKnownFormats) ? *known : FormatOfKind(column.kind);
    m_layout = format.layout;
    std::memcpy(m_prefix, format.prefix.data(), format.prefix.size());
    m_prefixLength = static_cast<uint8_t>(format.prefix.size());
    m_suffix = format.suffix;

    std::size_t valueLength = 0;
    switch (m_layout) {
    case Layout::Fixed: {
        // The clamps keep the value between the two limits; without finite
        // limits it may be any double.
        const bool bounded = std::isfinite(m_minValue) && std::isfinite(m_maxValue);
        const double bound = bounded ? std::max(std::fabs(m_minValue), std::fabs(m_maxValue))
                                     : std::numeric_limits<double>::max();
        valueLength = FixedLengthUpTo(bound);
        break;
    }
    case Layout::Decimal: valueLength = kDigitsOfInt32; break;
    case Layout::HexUpper:
    case Layout::HexLower: valueLength = 8; break;
    case Layout::Binary: valueLength = kBitCount; break;
    case Layout::Bitwise: valueLength = 3 * kBitCount; break;
    }
    // For ", %d" this is 2 + 11 = 13; for ",0X%08X " it is 3 + 8 + 1 = 12.
    m_maxLength = m_prefixLength + valueLength + (m_suffix ? 1 : 0);
}

double ScanColumnFormat::Scaled(uint32_t raw) const
{
    double value = raw * m_slope + m_offset;
    if (value > m_maxValue)
        value = m_maxValue;
    else if (value < m_minValue)
        value = m_minValue;
    return value;
}

uint32_t ScanColumnFormat::RoundedCount(double value)
{
    // Truncation is towards zero: 2.5 gives 3, -0.7 gives -0.2 and so 0. NaN and values outside
    // [-2^63, 2^63) give 0; others wrap, so 4294967296.4 gives 0.
    const double rounded = value + 0.5;
    if (!(rounded >= -0x1p63 && rounded < 0x1p63))
        return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(rounded));
}

char* ScanColumnFormat::Write(char* text, uint32_t raw) const
{
    const double value = Scaled(raw);
    if (m_layout != Layout::Fixed)
        return WriteCount(text, RoundedCount(value));
    std::memcpy(text, m_prefix, m_prefixLength);
    text += m_prefixLength;
    text = WriteFixed5(text, text + m_maxLength, value);
    if (m_suffix)
        *text++ = m_suffix;
    return text;
}

char* ScanColumnFormat::WriteCount(char* text, uint32_t count) const
{
    if (m_layout == Layout::Bitwise || m_layout == Layout::Binary)
        return WriteBits(text, count);
    std::memcpy(text, m_prefix, m_prefixLength);
    text += m_prefixLength;
    switch (m_layout) {
    case Layout::HexUpper: text = WriteHex(text, count, "0123456789ABCDEF"); break;
    case Layout::HexLower: text = WriteHex(text, count, "0123456789abcdef"); break;
    // The count is printed as a signed 32-bit number, so 4294967295 becomes "-1".
    default: text = std::to_chars(text, text + kDigitsOfInt32, static_cast<int32_t>(count)).ptr; break;
    }
    if (m_suffix)
        *text++ = m_suffix;
    return text;
}

char* ScanColumnFormat::WriteBits(char* text, uint32_t count) const
{
    const bool separate = m_layout == Layout::Bitwise;
    if (!separate) {
        std::memcpy(text, m_prefix, m_prefixLength);
        text += m_prefixLength;
    }
    // Only the low 16 bits are written, bit 15 first; higher bits are dropped.
    for (int bit = 15; bit >= 0; --bit) {
        if (separate) {
            *text++ = ',';
            *text++ = ' ';
        }
        *text++ = (count >> bit) & 1 ? '1' : '0';
    }
    return text;
}

bool ScanColumnFormat::PassesRawThrough() const
{
    // With slope 1 and offset 0, every raw value up to 2^32 - 1 lies within these limits and raw +
    // 0.5 truncates back to raw; the fixed layout writes the double, so it is excluded.
    return m_layout != Layout::Fixed && m_slope == 1.0 && m_offset == 0.0 && m_minValue <= 0.0 && m_maxValue >= 4294967295.0;
}

bool ScanColumnFormat::SameTexts(const ScanColumnFormat& other) const
{
    // Kind and format text are left out: the layout, prefix and suffix hold what they decide, and
    // m_maxLength follows from the compared fields.
    return m_layout == other.m_layout && m_words == other.m_words
        && m_prefixLength == other.m_prefixLength
        && std::memcmp(m_prefix, other.m_prefix, m_prefixLength) == 0 && m_suffix == other.m_suffix
        && SameBits(m_slope, other.m_slope) && SameBits(m_offset, other.m_offset)
        && SameBits(m_maxValue, other.m_maxValue) && SameBits(m_minValue, other.m_minValue);
}

} // namespace vtx
