#pragma once

#include "datalog/ScanColumn.h"

#include <cstddef>
#include <cstdint>

namespace vtx {

// The text of one scan column for a raw value, written without printf but
// byte for byte as the column's printf-style format writes it:
//   d = raw * slope + offset, clamped to maxValue, else to minValue;
//   u = d + 0.5 truncated to 32 bits;
//   ", %.5f" writes d; ", %d" and ",%d " write u as a signed 32-bit number;
//   ",0X%08X " and ", 0x%08x" write u; ", %s" writes the sixteen characters
//   '0'/'1' of u's low 16 bits, bit 15 first; sixteen ", %c" write the same
//   characters as sixteen fields.
// The format text alone decides which value is written, so a column whose kind
// does not match its format (a damaged or unknown code) is still written as its
// channel's layout, never a number through a mismatched conversion. A format
// text that is none of the above takes the layout of its kind: units 1 and 2 as
// ", %.5f", 8 as ", %s", 16 as the sixteen fields, anything else as ", %d".
class ScanColumnFormat {
public:
    enum class Layout : uint8_t { Fixed, Decimal, HexUpper, HexLower, Binary, Bitwise };

    explicit ScanColumnFormat(const ScanColumn& column);

    Layout GetLayout() const { return m_layout; }
    uint16_t Words() const { return m_words; }

    // The longest text Write can produce.
    std::size_t MaxLength() const { return m_maxLength; }

    // Writes the text for a raw value at `text`, returns the end; writes at most
    // MaxLength() bytes.
    char* Write(char* text, uint32_t raw) const;

    // Writes the text of an integer layout for an already rounded value u.
    char* WriteCount(char* text, uint32_t count) const;

    // True when WriteCount(text, raw) writes what Write(text, raw) writes for
    // every 32-bit raw value: an integer layout whose scaling keeps u = raw.
    bool PassesRawThrough() const;

    // True when both columns give the same text for every raw value.
    bool SameTexts(const ScanColumnFormat& other) const;

    // u for a clamped value: truncated towards zero, out-of-range values
    // wrapped to 32 bits as a 64-bit conversion does, NaN as 0.
    static uint32_t RoundedCount(double value);

private:
    double Scaled(uint32_t raw) const;
    char* WriteBits(char* text, uint32_t count) const;

    Layout m_layout = Layout::Decimal;
    uint16_t m_words = 1;
    // Text before and after the number, up to four and one characters.
    char m_prefix[4] = {};
    uint8_t m_prefixLength = 0;
    char m_suffix = 0;
    double m_slope = 1.0;
    double m_offset = 0.0;
    double m_maxValue = 65535.0;
    double m_minValue = 0.0;
    std::size_t m_maxLength = 0;
};

} // namespace vtx
