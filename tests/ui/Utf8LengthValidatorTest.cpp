/*
 * Checks that a QLineEdit limited by Utf8LengthValidator to 6 UTF-8 bytes cuts an insertion at its
 * end and never splits a character. For example, "äöüß" takes 8 bytes, so only "äöü" (6 bytes) is
 * kept. The cursor counts UTF-16 units, so after "ab📈" it stands at 4.
 */
#include "ui/Utf8LengthValidator.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace {

// What a box limited to 6 bytes shows after an insertion at its cursor.
TEST(Utf8LengthValidatorTest, AnInsertionIsCutAtItsEndAndNeverInsideACharacter)
{
    const struct {
        const char* what;
        QString before;
        int cursor;
        QString inserted;
        QString shown;
        int cursorAfter;
    } cases[] = {
        {"typed past the end", QStringLiteral("abcdef"), 6, QStringLiteral("g"), QStringLiteral("abcdef"), 6},
        {"pasted in the middle", QStringLiteral("abcd"), 2, QStringLiteral("XYZ"), QStringLiteral("abXYcd"), 4},
        {"two-byte letters", QString(), 0, QStringLiteral(u"äöüß"), QStringLiteral(u"äöü"), 3},
        {"a four-byte character whole or not at all", QStringLiteral("abc"), 3, QStringLiteral(u"📈"),
         QStringLiteral("abc"), 3},
        {"a four-byte character that fits", QStringLiteral("ab"), 2, QStringLiteral(u"📈"), QStringLiteral(u"ab📈"), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QLineEdit box;
        // The validator is parented to the box, so it is deleted together with the box at the end
        // of each pass.
        box.setValidator(new Tallix::Utf8LengthValidator(6, &box));
        box.setText(c.before);
        box.setCursorPosition(c.cursor);
        box.insert(c.inserted);
        EXPECT_EQ(box.text(), c.shown);
        EXPECT_EQ(box.cursorPosition(), c.cursorAfter);
    }
}

} // namespace
