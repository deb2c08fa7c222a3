#include "logger/ImageText.h"

namespace vtx::qrt7700 {

namespace {

bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

void ImageText::AppendEntry(std::vector<uint16_t>& words, uint8_t key, std::string_view text)
{
    text = Cut(text);
    const std::size_t length = text.size();
    // Key word plus length + 1 words: the text and length + 2 zero bytes.
    const std::size_t dataWords = length + 2;
    const std::size_t start = words.size();
    words.resize(start + 1 + dataWords, 0);
    uint16_t* entry = words.data() + start;
    entry[0] = static_cast<uint16_t>((Tag << 8) | dataWords);
    entry[1] = static_cast<uint16_t>((key << 8) | (length + 1));
    for (std::size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<uint16_t>(static_cast<unsigned char>(text[i]));
        entry[2 + i / 2] |= (i % 2 == 0) ? byte : static_cast<uint16_t>(byte << 8);
    }
}

std::string_view ImageText::Cut(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    // A UTF-8 character has at most three continuation bytes; when the cut
    // would fall inside one, move it back to the character's first byte.
    for (std::size_t back = 0; back <= 3 && back <= limit; ++back) {
        if (!IsContinuationByte(text[limit - back]))
            return text.substr(0, limit - back);
    }
    // Not UTF-8 here: there is no character to keep whole.
    return text.substr(0, limit);
}

std::vector<std::string_view> ImageText::Chunks(std::string_view text)
{
    std::vector<std::string_view> chunks;
    while (!text.empty()) {
        const std::string_view chunk = Cut(text);
        chunks.push_back(chunk);
        text.remove_prefix(chunk.size());
    }
    return chunks;
}

std::string ImageText::Read(std::span<const uint16_t> words)
{
    std::string text(2 * words.size(), '\0');
    for (std::size_t i = 0; i < words.size(); ++i) {
        text[2 * i] = static_cast<char>(words[i] & 0xFF);
        text[2 * i + 1] = static_cast<char>(words[i] >> 8);
    }
    const std::size_t end = text.find('\0');
    if (end != std::string::npos)
        text.resize(end);
    return text;
}

} // namespace vtx::qrt7700
