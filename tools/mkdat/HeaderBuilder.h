#pragma once

#include "mkdat/DatDescription.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mkdat {

// Lays out the header of a data file: the settings image entries in the
// order a logger writes them, the entries only loggers add (product id,
// serial number, trigger offset, calibration), then the terminator word.
class HeaderBuilder {
public:
    explicit HeaderBuilder(const DatDescription& description);

    // An empty text when the description can be written; else why not.
    std::string Check() const;
    // The header words, terminator included unless it is to be left out.
    std::vector<uint16_t> Words() const;

private:
    const DatDescription& m_desc;
};

} // namespace mkdat
