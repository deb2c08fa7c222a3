#pragma once

#include "datalog/TimeStampFormatter.h"

#include <cstddef>
#include <cstdint>

namespace vtx {

class AtomicFile;
class RecordReader;

// Writes the CSV text of an event file: a column row, then one line per
// event record with its number, local time, kind, port value and the index
// of the scan it fell in.
class EventLogWriter {
public:
    // Bytes of one event record: port value (16 bits), milliseconds after the
    // event file's creation (32 bits), kind flags (16 bits), little-endian.
    static constexpr std::size_t RecordSize = 8;

    // Where the events lie against the scans, in 100 ns since 1601.
    struct TimeBase {
        std::int64_t created = 0;     // the event file's creation time
        std::int64_t start = 0;       // time of the first scan
        std::int64_t prePeriod = 0;   // between pre-trigger scans
        std::int64_t postPeriod = 0;  // between post-trigger scans
        std::int64_t preScanCount = 0;
    };

    // Whether the time of every event a record can state (up to 2^32 - 1 ms
    // after the creation) fits the 64-bit count: false for a creation time
    // too far in the future. The writer needs a base it accepts.
    static bool Accepts(const TimeBase& base);

    EventLogWriter(const TimeBase& base, std::int32_t timeStampType);

    // The column row and the lines of every record the reader gives, from its
    // current position. False on a read error (the reader tells why) or a
    // write error (the output tells why).
    bool Write(RecordReader& events, AtomicFile& output);

    // One event line at text; returns its end. At most MaxLineLength bytes.
    char* FormatLine(char* text, std::int64_t number, const unsigned char* record);
    static constexpr std::size_t MaxLineLength = 128;

    // The scan an event at this time fell in; -1 before the first scan and
    // for a recording without a time base. Like the scan times, the trigger
    // instant and the steps from it wrap instead of overflowing, whatever
    // periods and counts a header states.
    std::int64_t ScanIndex(std::int64_t time) const;

private:
    TimeBase m_base;
    std::int64_t m_trigger;
    std::int32_t m_timeStampType;
    TimeStampFormatter m_clock;
};

} // namespace vtx
