/*
 * Helpers shared by the image tests: they build a Config image from a word list, read its words
 * back, join word lists, write a text entry by hand, turn words into bytes low byte first, and
 * compare two images with a readable failure message.
 */
#pragma once

#include "logger/Config.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

namespace tallix_test {

using Words = std::vector<uint16_t>;

inline vtx::Config::ImagePtr MakeImage(const Words& words)
{
    // The buffer holds one word more than wordCount, but only wordCount words are copied and later
    // read back.
    std::shared_ptr<uint16_t[]> buffer(new uint16_t[words.size() + 1]);
    std::copy(words.begin(), words.end(), buffer.get());
    auto image = std::make_shared<vtx::Config::_Image_>();
    image->wordCount = static_cast<uint32_t>(words.size());
    image->buffer = std::move(buffer);
    return image;
}

inline Words WordsOf(const vtx::Config::ImagePtr& image)
{
    // A missing image or buffer reads as no words.
    if (!image || !image->buffer)
        return {};
    return Words(image->buffer.get(), image->buffer.get() + image->wordCount);
}

inline Words Join(std::initializer_list<Words> parts)
{
    Words all;
    for (const Words& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A text entry written out by hand: header FA n (n = length + 2), key word
// (key, length + 1), the bytes low byte first, then zero bytes.
inline Words TextEntry(uint8_t key, std::string_view text)
{
    // For "ab": the header is 0xFA04, the key word is (key << 8) + 3, and the bytes a, b, 0, 0, 0,
    // 0 give the words 0x6261, 0x0000, 0x0000.
    Words entry = {static_cast<uint16_t>(0xFA00 + text.size() + 2), static_cast<uint16_t>((key << 8) + text.size() + 1)};
    std::vector<uint8_t> bytes(text.begin(), text.end());
    // Padding to 2 * (length + 1) bytes gives length + 1 data words, the count held in the key
    // word's low byte.
    bytes.resize(2 * (text.size() + 1), 0);
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        entry.push_back(static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return entry;
}

inline std::vector<uint8_t> LittleEndianBytes(const Words& words)
{
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) {
        // Low byte first, the order in which a saved image reaches disk.
        bytes.push_back(static_cast<uint8_t>(w & 0xFF));
        bytes.push_back(static_cast<uint8_t>(w >> 8));
    }
    return bytes;
}

// Whole images compared word by word; a failure names the first differing
// word with its neighbours, in hexadecimal.
inline testing::AssertionResult SameImage(const Words& actual, const Words& expected)
{
    std::size_t at = 0;
    // at ends at the first differing index, or at the shorter list's size.
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    // The lists are equal only if both end together; when one is a prefix of the other, they
    // differ at the shorter list's end.
    if (at == actual.size() && at == expected.size())
        return testing::AssertionSuccess();
    auto around = [at](const Words& words) {
        std::string text;
        // Shows up to four words before and four after the difference, with the differing word in
        // brackets. A list that has already ended shows no bracketed word.
        const std::size_t from = at < 4 ? 0 : at - 4;
        for (std::size_t i = from; i < words.size() && i < at + 5; ++i) {
            char hex[8];
            std::snprintf(hex, sizeof hex, i == at ? "[%04X]" : "%04X", words[i]);
            text += hex;
            text += ' ';
        }
        return text;
    };
    return testing::AssertionFailure() << "images differ at word " << at << " (sizes " << actual.size() << " and "
                                       << expected.size() << ")\n  actual:   " << around(actual)
                                       << "\n  expected: " << around(expected);
}

} // namespace tallix_test
