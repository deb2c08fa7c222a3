/*
 * Serializes the description's events into a little-endian byte image: a lead word, then four
 * 16-bit words per event, then a partial record of eventTailBytes bytes. Write passes that image
 * to an OutputFile, and a constructor error makes Bytes return empty and Write fail.
 */
#include "mkdat/EventFileWriter.h"

#include "mkdat/OutputFile.h"

namespace mkdat {

namespace {

// Low byte first, so 0x1234 appends 0x34 then 0x12.
void Put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

} // namespace

EventFileWriter::EventFileWriter(const DatDescription& description)
    : m_desc(description)
{
    // The partial record is copied from an 8-byte table, so 8 or more bytes would read past its
    // end.
    if (description.eventTailBytes >= 8)
        m_error = "a partial event record must be shorter than 8 bytes";
}

std::vector<uint8_t> EventFileWriter::Bytes() const
{
    std::vector<uint8_t> out;
    if (!m_error.empty())
        return out;
    Put16(out, m_desc.eventLeadWord);
    for (const EventRecord& event : m_desc.events) {
        Put16(out, event.value);
        // Milliseconds are split into the low and then the high 16 bits; 70000 (0x11170) writes
        // 0x1170 then 0x0001.
        Put16(out, static_cast<uint16_t>(event.milliseconds));
        Put16(out, static_cast<uint16_t>(event.milliseconds >> 16));
        Put16(out, event.flags);
    }
    // The partial record is the start of one more trigger event.
    const uint8_t tail[8] = {0, 0, 0x10, 0x27, 0, 0, 0x02, 0};
    out.insert(out.end(), tail, tail + m_desc.eventTailBytes);
    return out;
}

bool EventFileWriter::Write(const std::string& path, std::string& error) const
{
    if (!m_error.empty()) {
        error = m_error;
        return false;
    }
    const std::vector<uint8_t> bytes = Bytes();
    OutputFile file;
    // Append and Close run only if the step before them succeeded, and each failing step reports
    // into error.
    return file.Open(path, error) && file.Append(bytes.data(), bytes.size(), error) && file.Close(error);
}

} // namespace mkdat
