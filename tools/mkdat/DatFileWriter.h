#pragma once

#include "mkdat/DatDescription.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mkdat {

// Where things lie in the data file a description gives.
struct DatLayout {
    uint64_t dataStart = 0;   // bytes before the first scan (header and terminator)
    uint64_t scanBytes = 0;   // bytes of one scan record
    uint64_t scans = 0;       // scan records generated (before any truncation)
    uint64_t fileSize = 0;    // bytes written (after truncation)
};

// Writes the data file (".dat") of a description: header words, then the
// scan records, little-endian throughout.
class DatFileWriter {
public:
    explicit DatFileWriter(const DatDescription& description);

    // Empty when the description can be written; else what is wrong with it.
    const std::string& Error() const { return m_error; }
    const DatLayout& Layout() const { return m_layout; }
    const std::vector<uint16_t>& HeaderWords() const { return m_header; }

    // The whole file in memory, for small fixtures; empty after an error.
    std::vector<uint8_t> Bytes() const;
    bool Write(const std::string& path, std::string& error) const;

private:
    template <typename Sink> bool Stream(Sink&& sink) const;

    DatDescription m_desc;
    std::vector<uint16_t> m_header;
    DatLayout m_layout;
    std::string m_error;
};

} // namespace mkdat
