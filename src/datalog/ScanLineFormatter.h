#pragma once

#include "datalog/ScanColumn.h"
#include "datalog/ScanColumnFormat.h"
#include "datalog/TimeStampFormatter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vtx {

// Writes the CSV lines of scans: the scan number, the time-stamp field when the
// type has one, the text of every column in order, and CR LF.
//
// It is built once per conversion. For each one-word column it renders the texts
// of all 65536 raw codes into a table of fixed-width slots (columns with equal
// scaling and layout share one), so a line is mostly a row of copies. Two-word
// counters that need no scaling are formatted straight from the words. Tables
// stay within a fixed memory budget; columns beyond it are formatted directly.
class ScanLineFormatter {
public:
    // Bytes of table memory one formatter may hold.
    static constexpr std::size_t kTableBudget = 24u << 20;

    explicit ScanLineFormatter(const std::vector<ScanColumn>& columns);
    ~ScanLineFormatter();
    ScanLineFormatter(const ScanLineFormatter&) = delete;
    ScanLineFormatter& operator=(const ScanLineFormatter&) = delete;

    // Bytes of one scan record: two per word.
    std::size_t ScanSize() const { return m_scanSize; }

    // Room FormatLine needs at its text position: the longest line it can
    // write plus the bytes past the line's end that its copies may touch.
    std::size_t MaxLineLength() const { return m_maxLineLength; }

    // Writes the line of one scan at `text` and returns the end of the line.
    // `scan` holds the scan's ScanSize() bytes: 16-bit little-endian words, a
    // two-word value low word first. `time` is the scan's time for the
    // time-stamp type code (see TimeStampFormatter).
    char* FormatLine(char* text, int64_t scanNumber, int64_t time, int32_t timeStampType,
                     const unsigned char* scan);
    // The same with a clock of the caller's: threads that each bring their
    // own clock may share one formatter and its tables.
    char* FormatLine(char* text, int64_t scanNumber, int64_t time, int32_t timeStampType,
                     const unsigned char* scan, TimeStampFormatter& clock) const;

    // Appends the line to a growing text.
    void AppendLine(std::string& text, int64_t scanNumber, int64_t time, int32_t timeStampType,
                    const unsigned char* scan);

    // Bytes held in text tables (for measurements and the budget's tests).
    std::size_t TableBytes() const { return m_tableBytes; }

private:
    class TextTable;
    struct Column {
        ScanColumnFormat format;
        const TextTable* table = nullptr;
        bool passesRaw = false;
    };

    std::vector<Column> m_columns;
    std::vector<std::unique_ptr<TextTable>> m_tables;
    std::size_t m_tableBytes = 0;
    std::size_t m_scanSize = 0;
    std::size_t m_maxLineLength = 0;
    TimeStampFormatter m_timeStamps;
};

} // namespace vtx
