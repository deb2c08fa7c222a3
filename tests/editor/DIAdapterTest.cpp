/*
 * Tests that a DIAdapter row carries name, enabled and format edits into the record's
 * digital-input section. It marks the record dirty only when a value really changes, and for a
 * port with no section it shows defaults and ignores edits.
 */
#include "editor/DIAdapter.h"

#include <gtest/gtest.h>

using namespace vtx;
using vtx::qrt7700::DIAdapter;
using vtx::qrt7700::USB2440QRTConfig;

namespace {

TEST(DIAdapter, EditsReachThePortAndMarkTheFileOnlyOnAChange)
{
    USB2440QRTConfig config(USB2440QRT);
    auto rows = DIAdapter::Channels(config);
    ASSERT_EQ(rows.size(), 1u);
    DIAdapter& port = *rows[0];

    port.Name("DI0");
    port.Enabled(false);
    port.Format(eDIFormat::Hexadecimal);
    // The three values written above equal the section's starting state, so none of them counts as
    // a change.
    EXPECT_FALSE(port.Dirty());

    port.Name("Switches");
    EXPECT_TRUE(port.Dirty());
    port.Enabled(true);
    port.Format(eDIFormat::Bitwise);
    const auto& section = *config.DIList()[0];
    EXPECT_EQ(section.label, "Switches");
    EXPECT_TRUE(section.enabled);
    EXPECT_EQ(section.format, eDIFormat::Bitwise);
}

TEST(DIAdapter, APortWithoutASectionShowsDefaultsAndIgnoresEdits)
{
    USB2440QRTConfig config(USB2440QRT);
    DIAdapter port(config, 1);
    port.Name("X");
    port.Format(eDIFormat::Binary);
    EXPECT_EQ(port.Name(), "");
    EXPECT_EQ(port.Format(), eDIFormat::Hexadecimal);
    EXPECT_FALSE(config.IsDirty());
}

} // namespace
