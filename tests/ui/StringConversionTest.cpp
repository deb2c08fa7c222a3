/*
 * Checks that vtx::NetString and vtx::StlString convert each case both ways. The cases are empty
 * text, plain ASCII, a path, UTF-8 with two- and three-byte characters, a four-byte character, and
 * an embedded NUL that the `s` literal keeps in the std::string.
 */
#include "ui/StringConversion.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

TEST(StringConversionTest, ModelTextAndInterfaceTextConvertBothWays)
{
    const struct {
        std::string model;
        QString shown;
    } cases[] = {
        {"", QString()}, // a null text becomes an empty one
        {"Tank 3", QStringLiteral("Tank 3")},
        {"/media/user/CARD/log00012.dat", QStringLiteral("/media/user/CARD/log00012.dat")},
        {"Messstelle S\xC3\xBC" "d \xE2\x80\x93 \xC2\xB0" "C", QStringLiteral(u"Messstelle Süd – °C")},
        {"\xF0\x9F\x93\x88 log", QStringLiteral(u"📈 log")},
        {"a\0b"s, QString::fromUtf16(u"a\0b", 3)},
    };
    for (const auto& c : cases) {
        // Printing the model text identifies which case failed.
        EXPECT_EQ(vtx::NetString(c.model), c.shown) << c.model;
        EXPECT_EQ(vtx::StlString(c.shown), c.model) << c.model;
    }
}

} // namespace
