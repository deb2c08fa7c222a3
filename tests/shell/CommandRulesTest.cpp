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
    // The current item's row, alone, drawn selected; none without a current item.
    for (const Case& c : cases) {
        const Tallix::DrawnSelection drawn =
            c.item == none ? Tallix::DrawnSelection{} : Tallix::DrawnSelection{1, true};
        const CommandStates states = CommandRules::For(c.item, c.location, drawn);
        const CommandStates expected{true, c.save, c.saveCopyAs, c.locate, c.newConfig, c.convert, c.deleteItems,
                                     c.removeLocation, c.deploy};
        EXPECT_EQ(states, expected) << "item " << c.item << " location " << c.location;
    }
}

// Ctrl-clicks keep the current item and its details while its row may be
// deselected and others drawn selected. The commands that act on the
// selection wait for a row drawn selected; Deploy sends the current item, one
// file, and waits for its row to be the only one drawn selected.
TEST(CommandRulesTest, CommandsOnTheSelectionWaitForWhatTheyActOnToBeDrawnSelected)
{
    const int none = -1, settings = 1, data = 2;
    const int settingsFolder = 2, dataFolder = 4;
    struct Drawn {
        const char* what;
        int item;
        int location;
        Tallix::DrawnSelection drawn;
        bool convert, deleteItems, deploy;
    };
    const Drawn cases[] = {
        // what                                   item      location        drawn        conv   delete deploy
        {"settings file alone", settings, settingsFolder, {1, true}, false, true, true},
        {"settings file and another", settings, settingsFolder, {2, true}, false, true, false},
        {"settings file current, another drawn", settings, settingsFolder, {1, false}, false, true, false},
        {"settings file current, none drawn", settings, settingsFolder, {0, false}, false, false, false},
        {"data files drawn", data, dataFolder, {3, true}, true, true, false},
        {"data file current, none drawn", data, dataFolder, {0, false}, false, false, false},
        {"no current item, a row drawn", none, dataFolder, {1, false}, false, true, false},
    };
    for (const Drawn& c : cases) {
        const CommandStates states = CommandRules::For(c.item, c.location, c.drawn);
        EXPECT_EQ(states.convert, c.convert) << c.what;
        EXPECT_EQ(states.deleteItems, c.deleteItems) << c.what;
        EXPECT_EQ(states.deploy, c.deploy) << c.what;
        // The rest follows the current item and location alone.
        CommandStates others = CommandRules::For(c.item, c.location, {1, true});
        others.convert = c.convert;
        others.deleteItems = c.deleteItems;
        others.deploy = c.deploy;
        EXPECT_EQ(states, others) << c.what;
    }
}

TEST(CommandRulesTest, FileMenuFromTheCurrentItemAlone)
{
    const Tallix::DrawnSelection shown{1, true};
    EXPECT_EQ(CommandRules::FileMenu(-1, shown), (FileMenuStates{false, false, false}));
    EXPECT_EQ(CommandRules::FileMenu(8, shown), (FileMenuStates{false, false, false}));
    EXPECT_EQ(CommandRules::FileMenu(1, shown), (FileMenuStates{true, true, false}));
    EXPECT_EQ(CommandRules::FileMenu(2, shown), (FileMenuStates{false, true, true}));
    EXPECT_FALSE(CommandRules::FileMenu(4, shown));
    EXPECT_FALSE(CommandRules::FileMenu(0x200, shown));
    EXPECT_FALSE(CommandRules::FileMenu(0x400, shown));
    // Convert converts the rows drawn selected: with none, there is nothing to convert.
    EXPECT_EQ(CommandRules::FileMenu(2, {0, false}), (FileMenuStates{false, true, false}));
}

} // namespace
