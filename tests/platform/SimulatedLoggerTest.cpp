/*
 * Tests the simulated logger description: its fields are set from key and value text, saved to and
 * loaded from a per-name .logger file in a folder, and listed from that folder, with bad names and
 * values refused.
 */
#include "platform/SimulatedLogger.h"

#include "../support/TempTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using vtx::SimulatedLogger;

namespace {

class SimulatedLoggerTest : public ::testing::Test {
protected:
    void Write(const std::string& file, const std::string& text)
    {
        std::ofstream(std::filesystem::path(m_folder) / file) << text;
    }

    vtx::test::TempTree m_tree;
    // Initialised from m_tree, so it must stay declared after it.
    const std::string m_folder = m_tree.Root();
};

} // namespace

TEST_F(SimulatedLoggerTest, SavesAndLoadsEveryField)
{
    SimulatedLogger logger = SimulatedLogger::Make("bench-1", 250, "SN 42");
    // The unique id ends in the product id as four lowercase hex digits: 250 becomes pid_00fa.
    EXPECT_EQ(logger.uniqueId, "/tallix-sim/usb/bench-1/pid_00fa");
    logger.firmware = 0x1A0B;
    logger.fpga = 0x0001;
    logger.clockOffset = -3600;
    // A bare command fails for any argument; "name:number" fails only for that number, so
    // getconfig fails for 170 but not for 1.
    logger.failures = {"readmem", "getconfig:170"};
    logger.unterminated = {298};
    ASSERT_TRUE(logger.Save(m_folder));

    const auto back = SimulatedLogger::Load(m_folder, "bench-1");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Text(), logger.Text());
    EXPECT_EQ(back->productId, 250);
    EXPECT_EQ(back->serialNumber, "SN 42");
    EXPECT_EQ(back->clockOffset, -3600);
    // attached was never set here, yet it comes back true.
    EXPECT_TRUE(back->attached);
    EXPECT_TRUE(back->Fails("readmem"));
    EXPECT_TRUE(back->Fails("getconfig", 170));
    EXPECT_FALSE(back->Fails("getconfig", 1));
    EXPECT_FALSE(back->Fails("writemem"));
    EXPECT_TRUE(back->Unterminated(298));
    EXPECT_FALSE(back->Unterminated(272));
}

TEST_F(SimulatedLoggerTest, ListsReadableLoggersByNameOnly)
{
    ASSERT_TRUE(SimulatedLogger::Make("b", 239, "2").Save(m_folder));
    ASSERT_TRUE(SimulatedLogger::Make("a", 252, "1").Save(m_folder));
    Write("broken.logger", "product-id = twelve\n");
    Write("unknown.logger", "colour = red\n");
    Write(".hidden.tmp", "product-id = 239\n");
    Write("notes.txt", "product-id = 239\n");

    // Only parsable files with the .logger extension count, so broken.logger, unknown.logger,
    // .hidden.tmp and notes.txt are skipped, and the result is sorted by name whatever the save
    // order.
    const auto loggers = SimulatedLogger::LoadAll(m_folder);
    ASSERT_EQ(loggers.size(), 2u);
    EXPECT_EQ(loggers[0].name, "a");
    EXPECT_EQ(loggers[1].name, "b");
    EXPECT_TRUE(SimulatedLogger::LoadAll(m_folder + "/missing").empty());
}

TEST_F(SimulatedLoggerTest, NamesAreSingleFileStems)
{
    for (const char* name : {"", "..", ".hidden", "a/b", "../x", "a b"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(SimulatedLogger::ValidName(name));
        SimulatedLogger logger;
        logger.name = name;
        // Save and Load refuse each name that ValidName rejects in this list.
        EXPECT_FALSE(logger.Save(m_folder));
        EXPECT_FALSE(SimulatedLogger::Load(m_folder, name));
    }
    EXPECT_TRUE(SimulatedLogger::ValidName("QRT_7725-unit.2"));
}

TEST_F(SimulatedLoggerTest, RefusesBadValues)
{
    SimulatedLogger logger;
    // product-id must fit 16 bits, hex needs digits after 0x, attached does not take "yes", every
    // unterminated item must be a number and unknown keys fail; 0x00fc reads as 252.
    EXPECT_FALSE(logger.Set("product-id", "0x10000"));
    EXPECT_FALSE(logger.Set("firmware", "0x"));
    EXPECT_FALSE(logger.Set("attached", "yes"));
    EXPECT_FALSE(logger.Set("unterminated", "298 x"));
    EXPECT_FALSE(logger.Set("colour", "red"));
    EXPECT_TRUE(logger.Set("product-id", "0x00fc"));
    EXPECT_EQ(logger.productId, 252);
}
