/*
 * Tests EventAdapter over a record's event section. Each trigger-flag setter writes its own field
 * and marks the record dirty only when the value flips. The mask and pattern bit accessors map
 * bits 0 to 15 onto the onMask and patternMask words, read any other index as clear and ignore
 * writes to it.
 */
#include "editor/EventAdapter.h"

#include <gtest/gtest.h>

using vtx::qrt7700::EventAdapter;
using vtx::qrt7700::USB2440QRTConfig;

TEST(EventAdapterTest, FlagsWriteTheRecordAndMarkItOnlyWhenChanged)
{
    USB2440QRTConfig record(vtx::USB2440QRT);
    EventAdapter adapter(record);
    const auto event = record.EventConfig();
    EXPECT_TRUE(adapter.OnButtonPress() && adapter.OnTrigger());
    EXPECT_FALSE(adapter.OnDigitalChange() || adapter.OnPatternMatch());
    EXPECT_FALSE(record.IsDirty());  // building the default section is no change

    struct Case {
        const char* name;
        void (EventAdapter::*set)(bool);
        // Points at the section field that this setter must change, so one loop can check all four
        // flags.
        bool USB2440QRTConfig::_EVENT_CONFIG_::*field;
    };
    const Case cases[] = {
        {"OnButtonPress", &EventAdapter::OnButtonPress, &USB2440QRTConfig::_EVENT_CONFIG_::onButtonPress},
        {"OnTrigger", &EventAdapter::OnTrigger, &USB2440QRTConfig::_EVENT_CONFIG_::onTrigger},
        {"OnDigitalChange", &EventAdapter::OnDigitalChange, &USB2440QRTConfig::_EVENT_CONFIG_::onDigChange},
        {"OnPatternMatch", &EventAdapter::OnPatternMatch, &USB2440QRTConfig::_EVENT_CONFIG_::onPattern},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool old = (*event).*c.field;
        // Clearing the dirty mark first lets each case see only its own writes, and writing the
        // current value must leave it clear.
        record.SetDirty(false);
        (adapter.*c.set)(old);
        EXPECT_FALSE(record.IsDirty());
        (adapter.*c.set)(!old);
        EXPECT_EQ((*event).*c.field, !old);
        EXPECT_TRUE(record.IsDirty());
    }
}

TEST(EventAdapterTest, BitsMapOntoTheTwoWordsAndIgnoreOutOfRangeIndexes)
{
    USB2440QRTConfig record(vtx::QRT_7727);
    record.EventConfig()->digPattern = {0x8001, 0x0100};
    EventAdapter adapter(record);

    EXPECT_TRUE(adapter.MaskBit(0) && adapter.MaskBit(15) && adapter.PatternBit(8));
    EXPECT_FALSE(adapter.MaskBit(1) || adapter.PatternBit(0));
    for (int bit : {-1, 16, 31, 32, 1000})
        EXPECT_FALSE(adapter.MaskBit(bit) || adapter.PatternBit(bit)) << bit;

    // Indexes 16 and -1 are out of range, and bit 7 of patternMask is already clear, so these
    // writes and the next two change nothing.
    adapter.MaskBit(16, true);
    adapter.PatternBit(-1, true);
    adapter.MaskBit(15, true);  // already set
    adapter.PatternBit(7, false);
    EXPECT_FALSE(record.IsDirty());

    adapter.MaskBit(3, true);
    EXPECT_TRUE(record.IsDirty());
    adapter.PatternBit(15, true);
    adapter.MaskBit(0, false);
    adapter.PatternBit(8, false);
    // 0x8001 with bit 3 set and bit 0 cleared gives 0x8008, and 0x0100 with bit 15 set and bit 8
    // cleared gives 0x8000.
    EXPECT_EQ(record.EventConfig()->digPattern.onMask, 0x8008);
    EXPECT_EQ(record.EventConfig()->digPattern.patternMask, 0x8000);
}
