#pragma once

#include "mkdat/DatDescription.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mkdat {

// Writes the event file (".evt") of a description: the lead word, then one
// packed 8-byte record per event (value, milliseconds, flags, little-endian),
// then any partial record asked for.
class EventFileWriter {
public:
    explicit EventFileWriter(const DatDescription& description);

    // Empty when the description can be written; else what is wrong with it.
    const std::string& Error() const { return m_error; }
    std::vector<uint8_t> Bytes() const;
    bool Write(const std::string& path, std::string& error) const;

private:
    DatDescription m_desc;
    std::string m_error;
};

} // namespace mkdat
