#pragma once

#include <optional>

namespace Tallix {

// Which of the main window's commands are enabled, from the type code of the
// current item and of the current location (-1 for none), and whether the
// current item's row is drawn selected.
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
    // Deploy sends the current item: only while its row is drawn selected
    // does the user see which file goes (Ctrl-clicks leave the current item
    // as it is and may deselect its row).
    static CommandStates For(int itemType, int locationType, bool itemDrawnSelected);
    // Empty when the item type leaves the three entries as they are.
    static std::optional<FileMenuStates> FileMenu(int itemType);
};

} // namespace Tallix
