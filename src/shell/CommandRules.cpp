/*
 * Works out which main-window commands are enabled from the current item's and the location's type
 * codes and the drawn selection.
 */
#include "shell/CommandRules.h"

#include "locations/LocationType.h"
#include "locations/eFileType.h"

namespace Tallix {

CommandStates CommandRules::For(int t, int l, DrawnSelection drawn)
{
    const bool anyDrawn = drawn.rows > 0;
    // Exactly one row is drawn selected, and it is the current item's.
    const bool onlyCurrentDrawn = drawn.rows == 1 && drawn.currentItem;
    CommandStates states;
    states.addLocations = true;
    states.save = t == vtx::SETTINGS_FILE;
    states.saveCopyAs = t != -1 && t != vtx::DATA_FOLDER_NODE;
    states.locate = l != vtx::LOGGER_DEVICE;
    states.newConfig = l != -1 && l != vtx::DATA_FOLDER;
    states.convert =
        (t == vtx::DATA_LOG || t == vtx::DATA_FOLDER_NODE) && l != vtx::SETTINGS_FOLDER && l > 0 && anyDrawn;
    states.deleteItems = anyDrawn && l != vtx::LOGGER_DEVICE;
    states.removeLocation = l != -1 && l != vtx::LOGGER_DEVICE;
    states.deploy =
        t == vtx::SETTINGS_FILE && onlyCurrentDrawn && l != vtx::LOGGER_DEVICE && l != vtx::SD_DRIVE;
    return states;
}

std::optional<FileMenuStates> CommandRules::FileMenu(int t, DrawnSelection drawn)
{
    switch (t) {
    // -1 means no current item; like DEVICE_INFO, it turns all three entries off.
    case -1:
    case vtx::DEVICE_INFO:
        return FileMenuStates{false, false, false};
    case vtx::SETTINGS_FILE:
        return FileMenuStates{true, true, false};
    case vtx::DATA_LOG:
        return FileMenuStates{false, true, drawn.rows > 0};
    // Any other item type leaves the entries as they are.
    default:
        return std::nullopt;
    }
}

} // namespace Tallix
