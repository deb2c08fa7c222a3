/*
 * Builds a ScanColumnFormat per column and, for one-word columns within the byte budget, a table
 * of all 65536 texts that columns with equal texts share. FormatLine walks the scan's words in
 * column order: table columns take one word and one slot copy, the others read one or two words
 * and format them directly. Each copy writes a whole slot, so the buffer needs the slack
 * MaxLineLength includes.
 */
#include "datalog/ScanLineFormatter.h"

#include "datalog/DecimalText.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vtx {

namespace {

constexpr std::size_t kRawCodes = 65536;
constexpr std::size_t kWidestSlot = 64;
constexpr std::size_t kScanNumberLength = 20; // "-9223372036854775808"

uint32_t LoadWord(const unsigned char* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8;
}

} // namespace

// The texts of one column for every raw code, each in a slot of 8, 16, 32 or
// 64 bytes whose last byte holds the text's length. A whole slot is copied,
// which costs the same as copying the text alone and needs no loop.
class ScanLineFormatter::TextTable {
public:
    // The slot holds the text plus its length byte, at least 8 and rounded up to a power of two: a
    // maximum length of 13 needs 14 and gets 16.
    static std::size_t SlotFor(std::size_t maxLength)
    {
        return std::bit_ceil(std::max<std::size_t>(maxLength + 1, 8));
    }

    TextTable(const ScanColumnFormat& format, std::size_t slot)
        : m_format(format)
        , m_slot(slot)
        , m_texts(new char[kRawCodes * slot])
    {
        char* entry = m_texts.get();
        for (uint32_t raw = 0; raw < kRawCodes; ++raw, entry += slot) {
            const char* end = format.Write(entry, raw);
            // The last byte is free for the length because SlotFor left it past the longest text.
            entry[slot - 1] = static_cast<char>(end - entry);
        }
    }

    const ScanColumnFormat& Format() const { return m_format; }
    std::size_t Slot() const { return m_slot; }
    std::size_t Bytes() const { return kRawCodes * m_slot; }

    // Each case gives memcpy a constant size; the bytes after the text's end are overwritten too,
    // which is why callers keep kWidestSlot spare bytes.
    char* Copy(char* text, uint32_t raw) const
    {
        const char* entry = m_texts.get() + raw * m_slot;
        switch (m_slot) {
        case 8: std::memcpy(text, entry, 8); break;
        case 16: std::memcpy(text, entry, 16); break;
        case 32: std::memcpy(text, entry, 32); break;
        default: std::memcpy(text, entry, 64); break;
        }
        return text + static_cast<unsigned char>(entry[m_slot - 1]);
    }

private:
    ScanColumnFormat m_format;
    std::size_t m_slot;
    std::unique_ptr<char[]> m_texts;
};

ScanLineFormatter::ScanLineFormatter(const std::vector<ScanColumn>& columns)
{
    m_columns.reserve(columns.size());
    std::size_t words = 0;
    // The scan number's widest text, the widest time-stamp field and 2 for CR LF.
    std::size_t lineLength = kScanNumberLength + TimeStampFormatter::kMaxFieldLength + 2;
    for (const ScanColumn& description : columns) {
        Column column{ScanColumnFormat(description)};
        const ScanColumnFormat& format = column.format;
        words += format.Words();
        lineLength += format.MaxLength();
        column.passesRaw = format.PassesRawThrough();
        if (format.Words() == 1) {
            for (const auto& table : m_tables) {
                // A column whose texts equal an existing table's reuses it rather than rendering
                // 65536 more.
                if (table->Format().SameTexts(format)) {
                    column.table = table.get();
                    break;
                }
            }
            const std::size_t slot = TextTable::SlotFor(format.MaxLength());
            const std::size_t bytes = kRawCodes * slot;
            // Wide fixed columns, such as one without finite limits, get no table; with 16-byte
            // slots a table takes 1 MiB, so the budget holds 24 of them.
            if (!column.table && slot <= kWidestSlot && m_tableBytes + bytes <= kTableBudget) {
                m_tables.push_back(std::make_unique<TextTable>(format, slot));
                m_tableBytes += bytes;
                column.table = m_tables.back().get();
            }
        }
        m_columns.push_back(column);
    }
    m_scanSize = 2 * words;
    m_maxLineLength = lineLength + kWidestSlot;
}

ScanLineFormatter::~ScanLineFormatter() = default;

char* ScanLineFormatter::FormatLine(char* text, int64_t scanNumber, int64_t time,
                                    int32_t timeStampType, const unsigned char* scan)
{
    return FormatLine(text, scanNumber, time, timeStampType, scan, m_timeStamps);
}

char* ScanLineFormatter::FormatLine(char* text, int64_t scanNumber, int64_t time, int32_t timeStampType,
                                    const unsigned char* scan, TimeStampFormatter& clock) const
{
    text = DecimalText::Decimal(text, scanNumber);
    text = clock.WriteField(text, time, timeStampType);
    for (const Column& column : m_columns) {
        uint32_t raw = LoadWord(scan);
        scan += 2;
        // A table column is always one word, so it never reads a second.
        if (column.table) {
            text = column.table->Copy(text, raw);
            continue;
        }
        if (column.format.Words() == 2) {
            raw |= LoadWord(scan) << 16;
            scan += 2;
        }
        // Columns without a table, one or two words, are formatted here; a raw pass-through skips
        // the scaling.
        text = column.passesRaw ? column.format.WriteCount(text, raw) : column.format.Write(text, raw);
    }
    *text++ = '\r';
    *text++ = '\n';
    return text;
}

void ScanLineFormatter::AppendLine(std::string& text, int64_t scanNumber, int64_t time,
                                   int32_t timeStampType, const unsigned char* scan)
{
    const std::size_t start = text.size();
    // Grows by the full bound so the slot copies stay inside the string, then shrinks to the
    // line's real end.
    text.resize(start + m_maxLineLength);
    char* end = FormatLine(text.data() + start, scanNumber, time, timeStampType, scan);
    text.resize(static_cast<std::size_t>(end - text.data()));
}

} // namespace vtx
