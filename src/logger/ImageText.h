#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vtx::qrt7700 {

// Text entries of the settings image: tag 0xFA, a key word (key in the high
// byte, byte count + 1 in the low byte), then the bytes two to a word, low
// byte first, padded with zero bytes. The entry's word count is one byte, so
// an entry carries at most MaxBytes of text.
class ImageText {
public:
    static constexpr uint8_t Tag = 0xFA;
    static constexpr std::size_t MaxBytes = 253;

    // Appends the whole entry (header, key word, text words) for a text of at
    // most MaxBytes; longer texts are cut first (Cut).
    static void AppendEntry(std::vector<uint16_t>& words, uint8_t key, std::string_view text);
    // The longest head of text of at most limit bytes that does not end inside
    // a UTF-8 character.
    static std::string_view Cut(std::string_view text, std::size_t limit = MaxBytes);
    // Consecutive chunks of at most MaxBytes each, none splitting a character;
    // none for empty text.
    static std::vector<std::string_view> Chunks(std::string_view text);
    // The bytes of the words up to the first zero byte, never past the words.
    static std::string Read(std::span<const uint16_t> words);
};

} // namespace vtx::qrt7700
