/*
 * Builds the per-scan value layout once from the description (analog inputs, then counters, then
 * the port) and fills caller buffers with ramp, constant or pseudo-random words. Ramp and constant
 * values depend only on the scan number. The random stream carries its state across Fill calls.
 */
#include "mkdat/ScanGenerator.h"

namespace mkdat {

ScanGenerator::ScanGenerator(const DatDescription& description)
    : m_pattern(description.pattern)
    , m_constant(description.constant)
    , m_state(description.seed)
{
    for (const AnalogChannel& a : description.analog)
        if (a.enabled)
            m_valueWords.push_back(1);
    for (const CounterChannel& c : description.counters)
        if (c.enabled)
            m_valueWords.push_back(c.twoWords ? 2 : 1);
    if (description.digital.enabled)
        m_valueWords.push_back(1);
    for (uint8_t words : m_valueWords)
        m_wordsPerScan += words;
}

// splitmix64: tiny, fast and the same on every platform, so a seed names
// the same data everywhere.
uint16_t ScanGenerator::NextRandom()
{
    if (m_bitsLeft == 0) {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        m_bits = z ^ (z >> 31);
        m_bitsLeft = 64;
    }
    // Each 64-bit output yields four words, lowest 16 bits first.
    const auto word = static_cast<uint16_t>(m_bits);
    m_bits >>= 16;
    m_bitsLeft -= 16;
    return word;
}

void ScanGenerator::Fill(uint16_t* out, uint64_t first, uint64_t count)
{
    if (m_pattern == ScanPattern::Random) {
        for (uint64_t i = 0, n = count * m_wordsPerScan; i < n; ++i)
            *out++ = NextRandom();
        return;
    }
    for (uint64_t scan = first; scan < first + count; ++scan) {
        // Every value in a ramp scan is the scan number truncated to 32 bits. Scan 70000 (0x11170)
        // writes 0x1170 for one-word values, and 0x1170 then 0x0001 for two-word counters.
        const uint32_t value = m_pattern == ScanPattern::Ramp ? static_cast<uint32_t>(scan) : m_constant;
        for (uint8_t words : m_valueWords) {
            *out++ = static_cast<uint16_t>(value);
            if (words == 2)
                *out++ = static_cast<uint16_t>(value >> 16);
        }
    }
}

} // namespace mkdat
