#pragma once

#include <optional>

namespace Tallix {

// What the item list draws selected: how many rows, and whether the current
// item's row is among them (Ctrl-clicks keep the current item and its
// details while its row may be deselected and others selected).
struct DrawnSelection {
    int rows = 0;
    bool currentItem = false;
};

// Which of the main window's commands are enabled, from the type code of the
// current item and of the current location (-1 for none), and what is drawn
// selected.
struct CommandStates {
    bool addLocations = true;
    bool save = false;
    bool saveCopyAs = false;
    bool locate = true;
    bool newConfig = true;
    bool convert = false;
    bool deleteItems = true;
    bool removeLocation = true;
    bool deploy = true;

    bool operator==(const CommandStates&) const = default;
};

// What opening the File menu sets, from the current item alone; the toolbar is
// not touched by it.
struct FileMenuStates {
    bool save = false;
    bool saveCopyAs = false;
    bool convert = false;

    bool operator==(const FileMenuStates&) const = default;
};

class CommandRules {
public:
    // The commands that act on the selection (Delete, Convert) wait for a
    // row drawn selected: the user sees what they act on. Deploy sends the
    // current item, one file: only while its row is the one drawn selected.
    static CommandStates For(int itemType, int locationType, DrawnSelection drawn);
    // Empty when the item type leaves the three entries as they are.
    static std::optional<FileMenuStates> FileMenu(int itemType, DrawnSelection drawn);
};

} // namespace Tallix
