/*
 * Checks the event recording page against a settings record. The tests cover what the page shows
 * when it opens, how the digital-event box and its two modes keep the record's flags exclusive,
 * and how a model that cannot change digital events shows them read-only. They also cover how the
 * sixteen bit buttons and All write the pattern's two masks. Page builds the page over a record
 * and finds its controls by object name, so each test clicks on screen and then reads the same
 * record back.
 */
#include "editor/widgets/EventPage.h"

#include "editor/widgets/BitButton.h"
#include "editor/widgets/PatternBitsBox.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRadioButton>

using vtx::qrt7700::USB2440QRTConfig;

namespace {

// The page is the first member, so it is built over the record before the body looks up its
// controls by object name.
struct Page {
    explicit Page(USB2440QRTConfig& record) : page(record)
    {
        digital = page.findChild<QCheckBox*>(QStringLiteral("chkDigitalEvent"));
        stateChange = page.findChild<QRadioButton*>(QStringLiteral("rbStateChange"));
        patternMatch = page.findChild<QRadioButton*>(QStringLiteral("rbPatternMatch"));
        bits = page.findChild<Tallix::qrt7700::PatternBitsBox*>();
    }
    // Reads the bits from 15 down to 0, so the string is written most significant bit first, as a
    // binary number is.
    QString BitTexts() const
    {
        QString texts;
        for (int bit = 15; bit >= 0; --bit)
            texts += bits->Bit(bit)->text();
        return texts;
    }

    Tallix::qrt7700::EventPage page;
    QCheckBox* digital = nullptr;
    QRadioButton* stateChange = nullptr;
    QRadioButton* patternMatch = nullptr;
    Tallix::qrt7700::PatternBitsBox* bits = nullptr;
};

TEST(EventPageTest, OpensFromTheRecordWithoutWritingIt)
{
    USB2440QRTConfig record(vtx::USB2440QRT);
    auto event = record.EventConfig();
    event->onButtonPress = false;
    event->onPattern = true;
    // Bit 0 is set in both values and shows 1, and bit 1 only in the first and shows 0. Bits 4 and
    // 5 show 1 and bits 6 and 7 show 0, which gives the string checked below.
    event->digPattern = {0x00F3, 0x0031};  // bits 2, 3 and 8 to 15 take no part
    Page p(record);
    p.page.show();

    EXPECT_FALSE(p.page.findChild<QCheckBox*>(QStringLiteral("chkButtonPress"))->isChecked());
    EXPECT_TRUE(p.page.findChild<QCheckBox*>(QStringLiteral("chkScanTrigger"))->isChecked());
    EXPECT_TRUE(p.digital->isChecked() && p.digital->isEnabled());
    EXPECT_TRUE(p.patternMatch->isChecked() && p.patternMatch->isEnabled());
    EXPECT_FALSE(p.stateChange->isChecked());
    EXPECT_TRUE(p.bits->isEnabled());
    EXPECT_EQ(p.BitTexts(), QStringLiteral("XXXXXXXX0011XX01"));
    // Filling the controls from the record must leave it unchanged; only the user's clicks in the
    // next tests mark it dirty.
    EXPECT_FALSE(record.IsDirty());
}

TEST(EventPageTest, DigitalEventAndModesKeepTheFlagsExclusive)
{
    USB2440QRTConfig record(vtx::QRT_7727);
    auto event = record.EventConfig();
    Page p(record);
    p.page.show();
    EXPECT_FALSE(p.digital->isChecked());
    // With the digital event unticked, both modes and the pattern bits are disabled.
    EXPECT_FALSE(p.stateChange->isEnabled() || p.patternMatch->isEnabled() || p.bits->isEnabled());

    // Ticking the box turns on State Change by default: the record gets onDigChange alone and
    // becomes dirty.
    p.digital->click();
    EXPECT_TRUE(p.stateChange->isChecked() && p.stateChange->isEnabled());
    EXPECT_TRUE(event->onDigChange);
    EXPECT_FALSE(event->onPattern);
    EXPECT_TRUE(record.IsDirty());

    // Each mode clears the other's flag, and only Pattern Match enables the bit buttons.
    p.patternMatch->click();
    EXPECT_TRUE(event->onPattern);
    EXPECT_FALSE(event->onDigChange);
    EXPECT_TRUE(p.bits->isEnabled());

    p.stateChange->click();
    EXPECT_TRUE(event->onDigChange);
    EXPECT_FALSE(event->onPattern);
    EXPECT_FALSE(p.bits->isEnabled());

    // Unticked and ticked again, with "State Change" still selected from before.
    p.digital->click();
    EXPECT_FALSE(event->onDigChange || event->onPattern);
    EXPECT_FALSE(p.stateChange->isEnabled() || p.patternMatch->isEnabled());
    p.digital->click();
    EXPECT_TRUE(p.stateChange->isChecked());
    EXPECT_TRUE(event->onDigChange);

    // From "Pattern Match", unticking clears both flags and locks the pattern.
    p.patternMatch->click();
    // Switching to Pattern Match and then unticking must clear onPattern as well, and ticking
    // again goes back to State Change.
    p.digital->click();
    EXPECT_FALSE(event->onDigChange || event->onPattern);
    EXPECT_FALSE(p.bits->isEnabled());
    p.digital->click();
    EXPECT_TRUE(p.stateChange->isChecked());
    EXPECT_TRUE(event->onDigChange);
    EXPECT_FALSE(event->onPattern);
}

TEST(EventPageTest, ReducedModelShowsButCannotChangeDigitalEvents)
{
    // For the 7725 the box reflects the record's flag but is disabled, so the flag cannot be
    // changed from this page.
    USB2440QRTConfig record(vtx::QRT_7725);
    record.EventConfig()->onDigChange = true;
    Page p(record);
    p.page.show();
    EXPECT_TRUE(p.digital->isChecked());
    EXPECT_FALSE(p.digital->isEnabled());
    EXPECT_TRUE(p.stateChange->isChecked());
}

TEST(EventPageTest, BitButtonsAndAllStoreThePattern)
{
    USB2440QRTConfig record(vtx::USB2440QRT);
    auto event = record.EventConfig();
    event->onPattern = true;
    // Bit 3 is set in both values, so it starts as 1.
    event->digPattern = {0x0008, 0x0008};
    Page p(record);
    p.page.show();

    // A click cycles "1" to "X" to "0" to "1"; "X" keeps the pattern bit.
    auto* bit3 = p.bits->Bit(3);
    EXPECT_EQ(bit3->text(), QStringLiteral("1"));
    bit3->click();
    EXPECT_EQ(bit3->text(), QStringLiteral("X"));
    EXPECT_EQ(event->digPattern.onMask, 0);
    EXPECT_EQ(event->digPattern.patternMask, 0x0008);
    bit3->click();
    EXPECT_EQ(bit3->text(), QStringLiteral("0"));
    EXPECT_EQ(event->digPattern.onMask, 0x0008);
    EXPECT_EQ(event->digPattern.patternMask, 0);
    bit3->click();
    EXPECT_EQ(bit3->text(), QStringLiteral("1"));
    EXPECT_EQ(event->digPattern.patternMask, 0x0008);

    auto* all = p.bits->All();
    // All has three states of its own, applied to every bit at once: 1 fills both masks, X empties
    // onMask and keeps the pattern, and 0 fills onMask and empties the pattern.
    all->click();  // "All" starts unticked
    EXPECT_EQ(all->text(), QStringLiteral("All"));
    EXPECT_EQ(p.BitTexts(), QString(16, QLatin1Char('1')));
    EXPECT_EQ(event->digPattern.onMask, 0xFFFF);
    EXPECT_EQ(event->digPattern.patternMask, 0xFFFF);
    all->click();
    EXPECT_EQ(p.BitTexts(), QString(16, QLatin1Char('X')));
    EXPECT_EQ(event->digPattern.onMask, 0);
    EXPECT_EQ(event->digPattern.patternMask, 0xFFFF);
    all->click();
    EXPECT_EQ(event->digPattern.onMask, 0xFFFF);
    EXPECT_EQ(event->digPattern.patternMask, 0);
}

} // namespace
