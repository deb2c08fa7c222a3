/*
 * Appends the words of tagged entries to one growing vector, each entry starting with a word from
 * Header. Header keeps only the low byte of the count.
 */
#include "mkdat/RawWordWriter.h"

#include <bit>

namespace mkdat {

namespace {

uint16_t Header(uint8_t tag, std::size_t count)
{
    return static_cast<uint16_t>(tag << 8 | static_cast<uint8_t>(count));
}

} // namespace

void RawWordWriter::Word(uint16_t word)
{
    m_words.push_back(word);
}

void RawWordWriter::Entry(uint8_t tag, std::initializer_list<uint16_t> data)
{
    m_words.push_back(Header(tag, data.size()));
    m_words.insert(m_words.end(), data);
}

void RawWordWriter::Entry32(uint8_t tag, uint32_t value)
{
    Entry(tag, {static_cast<uint16_t>(value), static_cast<uint16_t>(value >> 16)});
}

void RawWordWriter::Floats(uint8_t tag, const std::vector<float>& values)
{
    m_words.push_back(Header(tag, 2 * values.size()));
    for (float value : values) {
        const auto bits = std::bit_cast<uint32_t>(value);
        m_words.push_back(static_cast<uint16_t>(bits));
        m_words.push_back(static_cast<uint16_t>(bits >> 16));
    }
}

void RawWordWriter::Text(uint8_t key, std::string_view text)
{
    // Longer text is cut to MaxText. For "AB" the entry is 0xFA04, then the key word key << 8 | 3,
    // then 'A', 'B' and four zero bytes as three words.
    const std::size_t length = text.size() < MaxText ? text.size() : MaxText;
    // The text and length + 2 zero bytes after the key word: 2 * length + 2
    // bytes, so the entry holds length + 2 data words.
    m_words.push_back(Header(0xFA, length + 2));
    m_words.push_back(static_cast<uint16_t>(key << 8 | (length + 1)));
    std::vector<uint8_t> bytes(2 * length + 2, 0);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(text[i]);
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        m_words.push_back(static_cast<uint16_t>(bytes[i] | bytes[i + 1] << 8));
}

void RawWordWriter::Code(uint8_t code, uint8_t value)
{
    Entry(0xFA, {static_cast<uint16_t>(code << 8 | value)});
}

void RawWordWriter::Padding(uint8_t tag, uint32_t words)
{
    while (words > 0) {
        // Each entry takes one header word plus up to 255 zero words. So 300 words become a
        // 256-word entry and a 44-word entry, and 1 word becomes a bare header.
        const uint32_t data = words - 1 < 255 ? words - 1 : 255;
        m_words.push_back(Header(tag, data));
        m_words.insert(m_words.end(), data, 0);
        words -= data + 1;
    }
}

} // namespace mkdat
