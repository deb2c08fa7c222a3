#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace mkdat {

// Collects the 16-bit words of a settings image, entry by entry: a header
// word (tag in the high byte, data word count in the low byte) and its data.
// Kept apart from the product's encoder on purpose, so tests can hold the
// two against each other.
class RawWordWriter {
public:
    void Word(uint16_t word);
    void Entry(uint8_t tag, std::initializer_list<uint16_t> data);
    // A 32-bit value as two data words, low word first.
    void Entry32(uint8_t tag, uint32_t value);
    // IEEE single-precision values, each as two data words, low word first.
    void Floats(uint8_t tag, const std::vector<float>& values);
    // Text entry: key word, the text two bytes a word (first byte low), then
    // length + 2 zero bytes. The text must be at most MaxText bytes.
    void Text(uint8_t key, std::string_view text);
    // Code entry: one data word with the code high and the value low.
    void Code(uint8_t code, uint8_t value);
    // Unknown entries of the given tag that fill exactly `words` words.
    void Padding(uint8_t tag, uint32_t words);

    uint16_t& At(std::size_t index) { return m_words[index]; }
    std::size_t Size() const { return m_words.size(); }
    const std::vector<uint16_t>& Words() const { return m_words; }

    static constexpr std::size_t MaxText = 253;

private:
    std::vector<uint16_t> m_words;
};

} // namespace mkdat
