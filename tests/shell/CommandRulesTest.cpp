#include "shell/CommandRules.h"

#include <gtest/gtest.h>

using Tallix::CommandRules;
using Tallix::CommandStates;
using Tallix::FileMenuStates;

namespace {

struct Case {
    int item;
    int location;
    // save, save copy as, locate, new, convert, delete, remove location, deploy
    bool save, saveCopyAs, locate, newConfig, convert, deleteItems, removeLocation, deploy;
};

TEST(CommandRulesTest, EnabledCommandsByItemAndLocationType)
{
    const int none = -1, settings = 1, data = 2, csv = 4, info = 8, dataNode = 0x200, node = 0x400;
    const int drive = 1, settingsFolder = 2, dataFolder = 4, logger = 8;
    const Case cases[] = {
        // item       location          save   copy   locate new    conv   delete remove deploy
        {none, none, false, false, true, false, false, false, false, false},
        {none, dataFolder, false, false, true, false, false, false, true, false},
        {none, logger, false, false, false, true, false, false, false, false},
        {settings, settingsFolder, true, true, true, true, false, true, true, true},
        {settings, drive, true, true, true, true, false, true, true, false},
        {settings, logger, true, true, false, true, false, false, false, false},
        {info, logger, false, true, false, true, false, false, false, false},
        {data, drive, false, true, true, true, true, true, true, false},
        {data, dataFolder, false, true, true, false, true, true, true, false},
        {data, settingsFolder, false, true, true, true, false, true, true, false},
        {dataNode, dataFolder, false, false, true, false, true, true, true, false},
        {dataNode, drive, false, false, true, true, true, true, true, false},
        {dataNode, none, false, false, true, false, false, true, false, false},
        {node, dataFolder, false, true, true, false, false, true, true, false},
        {csv, dataFolder, false, true, true, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        const CommandStates states = CommandRules::For(c.item, c.location, true);
        const CommandStates expected{true, c.save, c.saveCopyAs, c.locate, c.newConfig, c.convert, c.deleteItems,
                                     c.removeLocation, c.deploy};
        EXPECT_EQ(states, expected) << "item " << c.item << " location " << c.location;
    }
}

// Deploy sends the current item; a row not drawn selected does not show which
// file that is. Nothing else depends on it.
TEST(CommandRulesTest, DeployWaitsForTheCurrentSettingsFileToBeDrawnSelected)
{
    const int settings = 1, settingsFolder = 2;
    CommandStates expected = CommandRules::For(settings, settingsFolder, true);
    ASSERT_TRUE(expected.deploy);
    expected.deploy = false;
    EXPECT_EQ(CommandRules::For(settings, settingsFolder, false), expected);
}

TEST(CommandRulesTest, FileMenuFromTheCurrentItemAlone)
{
    EXPECT_EQ(CommandRules::FileMenu(-1), (FileMenuStates{false, false, false}));
    EXPECT_EQ(CommandRules::FileMenu(8), (FileMenuStates{false, false, false}));
    EXPECT_EQ(CommandRules::FileMenu(1), (FileMenuStates{true, true, false}));
    EXPECT_EQ(CommandRules::FileMenu(2), (FileMenuStates{false, true, true}));
    EXPECT_FALSE(CommandRules::FileMenu(4));
    EXPECT_FALSE(CommandRules::FileMenu(0x200));
    EXPECT_FALSE(CommandRules::FileMenu(0x400));
}

} // namespace
