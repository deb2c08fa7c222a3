#pragma once

#include "mkdat/DatDescription.h"

#include <cstdint>
#include <vector>

namespace mkdat {

// Produces the words of consecutive scan records. A record holds one value
// per enabled channel in scan-list order: one word per analog input and for
// the port, one or two words (low half first) per counter.
class ScanGenerator {
public:
    explicit ScanGenerator(const DatDescription& description);

    std::size_t WordsPerScan() const { return m_wordsPerScan; }
    // Writes `count` scans starting with scan number `first` into `out`,
    // which holds count * WordsPerScan() words. Scans must be asked for in
    // order, from 0 on, because the random pattern is one running stream.
    void Fill(uint16_t* out, uint64_t first, uint64_t count);

private:
    uint16_t NextRandom();

    std::vector<uint8_t> m_valueWords;  // 1 or 2 per value of a scan
    std::size_t m_wordsPerScan = 0;
    ScanPattern m_pattern;
    uint32_t m_constant;
    uint64_t m_state;
    uint64_t m_bits = 0;
    int m_bitsLeft = 0;
};

} // namespace mkdat
