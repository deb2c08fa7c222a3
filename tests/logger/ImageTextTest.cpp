/*
 * Checks ImageText: how a text becomes an image entry (header word, key word, bytes, zero
 * padding), how long texts are cut to 253 bytes without splitting a UTF-8 character, how longer
 * notes are split into such chunks, and how text is read back from words.
 */
#include "logger/ImageText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vtx::qrt7700::ImageText;
using Words = std::vector<uint16_t>;

namespace {

Words Entry(uint8_t key, std::string_view text)
{
    // A leading word shows that AppendEntry adds after existing content instead of replacing it.
    Words words = {0x1234}; // appended after what is there
    ImageText::AppendEntry(words, key, text);
    EXPECT_EQ(words.front(), 0x1234);
    return Words(words.begin() + 1, words.end());
}

} // namespace

TEST(ImageTextTest, EntriesCarryKeyLengthTextAndZeroPadding)
{
    // Empty text still gets header 0xFA02, a key word with length 1 and one zero data word.
    EXPECT_EQ(Entry(0x01, ""), (Words{0xFA02, 0x0101, 0x0000}));
    // Five bytes, then seven zero bytes.
    EXPECT_EQ(Entry(0x01, "Hello"),
              (Words{0xFA07, 0x0106, 0x6548, 0x6C6C, 0x006F, 0x0000, 0x0000, 0x0000}));
    // Three bytes give 0xFA05 and 0x6304, then four data words: "DI", "0" with a zero high byte,
    // and two zero words.
    EXPECT_EQ(Entry(0x63, "DI0"), (Words{0xFA05, 0x6304, 0x4944, 0x0030, 0x0000, 0x0000}));
}

TEST(ImageTextTest, LongTextsAreCutAtACharacterBoundary)
{
    const std::string euro = "\xE2\x82\xAC";
    struct Case { std::string text; std::size_t kept; };
    // At most 253 bytes are kept, and a cut backs up before a multibyte character that would cross
    // the limit: 252 plus a two-byte character keeps 252, 251 plus three bytes keeps 251, and 250
    // plus four bytes keeps 250.
    const Case cases[] = {
        {std::string(253, 'a'), 253},
        {std::string(300, 'a'), 253},
        {std::string(252, 'a') + "\xC3\xA9", 252},     // two-byte character across the limit
        {std::string(251, 'a') + "\xC3\xA9" + "b", 253}, // ends exactly at the limit
        {std::string(251, 'a') + euro, 251},
        {std::string(250, 'a') + "\xF0\x9F\x98\x80", 250},
        {std::string(300, '\x80'), 253},                 // not UTF-8: plain byte cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(ImageText::Cut(c.text), std::string_view(c.text).substr(0, c.kept));
        const Words entry = Entry(0x01, c.text);
        // Two leading words plus kept + 1 data words, so kept + 3 in all.
        EXPECT_EQ(entry.size(), 1 + c.kept + 2);
        EXPECT_EQ(entry[0], 0xFA00 | (c.kept + 2));
        EXPECT_EQ(entry[1], 0x0100 | (c.kept + 1));
        // Reading the data words, from index 2 on, gives back exactly the kept prefix.
        EXPECT_EQ(ImageText::Read(std::span(entry).subspan(2)), c.text.substr(0, c.kept));
    }
}

TEST(ImageTextTest, ChunksNeverSplitACharacter)
{
    std::string notes;
    for (int i = 0; i < 600; ++i)
        notes.push_back(static_cast<char>('a' + i % 26));
    std::vector<std::size_t> sizes;
    std::string joined;
    for (std::string_view chunk : ImageText::Chunks(notes)) {
        sizes.push_back(chunk.size());
        joined += chunk;
    }
    // 600 single-byte characters split as 253, 253 and 94.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{253, 253, 94}));
    EXPECT_EQ(joined, notes);

    std::string wide;
    for (int i = 0; i < 200; ++i)
        wide += "\xC3\xBC"; // two-byte characters: byte 253 is the second byte of one
    sizes.clear();
    joined.clear();
    for (std::string_view chunk : ImageText::Chunks(wide)) {
        sizes.push_back(chunk.size());
        joined += chunk;
    }
    // 400 bytes of two-byte characters: the first chunk stops at 252, so the 253rd byte does not
    // split a character, and the remaining 148 bytes form the second chunk.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{252, 148}));
    EXPECT_EQ(joined, wide);
    // Empty text gives no chunks at all, not one empty chunk.
    EXPECT_TRUE(ImageText::Chunks("").empty());
}

TEST(ImageTextTest, ReadStopsAtTheFirstZeroByteOrTheEnd)
{
    // The zero high byte of the second word ends the text, and later words are ignored. With no
    // zero byte, all words count; a zero low byte first gives an empty text.
    EXPECT_EQ(ImageText::Read(Words{0x4241, 0x0043, 0x4444}), "ABC");
    EXPECT_EQ(ImageText::Read(Words{0x4241, 0x4443}), "ABCD");
    EXPECT_EQ(ImageText::Read(Words{0x4100}), "");
    EXPECT_EQ(ImageText::Read(Words{}), "");
}
