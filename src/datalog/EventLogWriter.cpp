/*
 * Turns event records into CSV text: Write reads records in batches of 4096, FormatLine decodes
 * each one and places it in time and among the scans, and each batch reaches the output in one
 * write. The constructor fixes the trigger instant once, and every ScanIndex call uses it. The
 * base must pass Accepts so that event times cannot overflow.
 */
#include "datalog/EventLogWriter.h"

#include "datalog/DecimalText.h"
#include "datalog/RecordReader.h"
#include "platform/AtomicFile.h"

#include <cstring>
#include <limits>
#include <vector>

namespace vtx {

namespace {

constexpr char kColumnRow[] = "Event#, Event Time ,Event Type, Value, Scan Index\r\n";
constexpr std::size_t kRecordsPerWrite = 4096;
constexpr char kHexDigits[] = "0123456789abcdef";

char* Append(char* text, const char* literal)
{
    const std::size_t length = std::strlen(literal);
    std::memcpy(text, literal, length);
    return text + length;
}

// Two's complement sums and differences, which wrap where the signed ones
// would overflow.
std::int64_t Wrapped(std::uint64_t value)
{
    // Unsigned arithmetic wraps modulo 2^64, and the cast reads the result back as signed.
    return static_cast<std::int64_t>(value);
}

// The latest event a record can state, 2^32 - 1 ms, in 100 ns units (10,000 per ms).
constexpr std::int64_t kLastEventOffset = std::int64_t{0xFFFFFFFF} * 10'000;

} // namespace

bool EventLogWriter::Accepts(const TimeBase& base)
{
    // Written this way so that the check cannot overflow itself: it means created +
    // kLastEventOffset <= max.
    return base.created <= std::numeric_limits<std::int64_t>::max() - kLastEventOffset;
}

EventLogWriter::EventLogWriter(const TimeBase& base, std::int32_t timeStampType)
    : m_base(base)
    , m_trigger(Wrapped(static_cast<std::uint64_t>(base.start)
                        + static_cast<std::uint64_t>(base.prePeriod) * static_cast<std::uint64_t>(base.preScanCount)))
    , m_timeStampType(timeStampType)
{
}

std::int64_t EventLogWriter::ScanIndex(std::int64_t time) const
{
    // A zero postPeriod marks a recording without a time base, and this check also keeps the later
    // division by it from running.
    if (time < m_base.start || m_base.postPeriod == 0)
        return -1;
    // Before the trigger the pre-trigger period is not 0: time < trigger = start
    // would have been caught above.
    if (time < m_trigger)
        return Wrapped(static_cast<std::uint64_t>(time) - static_cast<std::uint64_t>(m_base.start)) / m_base.prePeriod;
    // Example: start 1000, prePeriod 10 and preScanCount 5 give trigger 1050. Time 1030 gives scan
    // 3, and time 1075 with postPeriod 20 gives 1 step and scan 6.
    const std::int64_t steps =
        Wrapped(static_cast<std::uint64_t>(time) - static_cast<std::uint64_t>(m_trigger)) / m_base.postPeriod;
    return Wrapped(static_cast<std::uint64_t>(steps) + static_cast<std::uint64_t>(m_base.preScanCount));
}

char* EventLogWriter::FormatLine(char* text, std::int64_t number, const unsigned char* record)
{
    const std::uint16_t value = static_cast<std::uint16_t>(record[0] | record[1] << 8);
    const std::uint32_t milliseconds = static_cast<std::uint32_t>(record[2]) | static_cast<std::uint32_t>(record[3]) << 8
                                       | static_cast<std::uint32_t>(record[4]) << 16
                                       | static_cast<std::uint32_t>(record[5]) << 24;
    const std::uint16_t flags = static_cast<std::uint16_t>(record[6] | record[7] << 8);
    // Example: 1500 ms after creation is created + 15,000,000.
    const std::int64_t time = static_cast<std::int64_t>(milliseconds) * 10'000 + m_base.created;

    text = DecimalText::Decimal(text, number);
    text = Append(text, ", ");
    text = m_clock.WriteEventTime(text, time, m_timeStampType);
    // Flag 1 wins over flag 2, and flag 2 wins over flag 4.
    if (flags & 1) {
        text = Append(text, "Digital, 0x");
        // Eight hex digits, most significant first; with a 16-bit value the first four are always
        // 0.
        for (int shift = 28; shift >= 0; shift -= 4)
            *text++ = kHexDigits[(value >> shift) & 0xF];
        text = Append(text, ", ");
    } else if (flags & 2) {
        text = Append(text, "Trigger, ,");
    } else if (flags & 4) {
        text = Append(text, "Button Press, ,");
    }
    text = DecimalText::Decimal(text, ScanIndex(time));
    return Append(text, "\r\n");
}

bool EventLogWriter::Write(RecordReader& events, AtomicFile& output)
{
    // sizeof counts the terminating NUL, hence the - 1.
    if (!output.Write(kColumnRow, sizeof kColumnRow - 1))
        return false;
    std::vector<unsigned char> records(kRecordsPerWrite * RecordSize);
    // Room for a full batch at MaxLineLength per line, so FormatLine never checks for space.
    std::vector<char> text(kRecordsPerWrite * MaxLineLength);
    // Event numbers start at 0 and run on across batches.
    std::int64_t number = 0;
    while (!events.AtEnd() && !events.Failed()) {
        const std::size_t count = events.Read(records.data(), kRecordsPerWrite);
        char* end = text.data();
        for (std::size_t i = 0; i < count; ++i)
            end = FormatLine(end, number++, records.data() + i * RecordSize);
        if (!output.Write(text.data(), static_cast<std::size_t>(end - text.data())))
            return false;
    }
    // A read error ends the loop, and lines already written stay in the output.
    return !events.Failed();
}

} // namespace vtx
