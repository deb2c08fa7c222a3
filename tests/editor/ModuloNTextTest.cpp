/*
 * Tests ModuloNText, which reads a typed modulo count as an unsigned 32-bit value in decimal or
 * hexadecimal and writes a count back as text.
 */
#include "editor/ModuloNText.h"

#include <gtest/gtest.h>

#include <optional>

using vtx::qrt7700::ModuloNText;

namespace {

struct ParseCase {
    const char* text;
    bool hexadecimal;
    std::optional<std::uint32_t> value;
};

TEST(ModuloNText, ReadsUnsignedCountsInTheChosenBase)
{
    // Surrounding spaces are trimmed. Decimal accepts a plus sign and "-0" but no other negative,
    // while hexadecimal accepts no sign and no 0x prefix. Text that is empty, holds inner spaces
    // or goes past 32 bits is refused.
    const ParseCase cases[] = {
        {"ff", true, 255u},
        {" FFFFFFFF ", true, 0xFFFFFFFFu},
        {"100000000", true, std::nullopt},
        {"-1", true, std::nullopt},
        {"+1", true, std::nullopt},
        {"0xff", true, std::nullopt},
        {"4294967295", false, 4294967295u},
        {"4294967296", false, std::nullopt},
        {" +12 ", false, 12u},
        {"-5", false, std::nullopt},
        {"-0", false, 0u},
        {"ff", false, std::nullopt},
        {"1 2", false, std::nullopt},
        {"", false, std::nullopt},
        {"-", false, std::nullopt},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(ModuloNText::Parse(c.text, c.hexadecimal), c.value) << '"' << c.text << '"' << c.hexadecimal;
}

TEST(ModuloNText, WritesDecimalOrUpperCaseHexadecimal)
{
    EXPECT_EQ(ModuloNText::Text(255, true), "FF");
    EXPECT_EQ(ModuloNText::Text(4294967295u, false), "4294967295");
    EXPECT_EQ(ModuloNText::Text(0, true), "0");
}

} // namespace
