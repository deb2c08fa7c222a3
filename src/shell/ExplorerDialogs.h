#pragma once

#include "shell/LocationItemAdapter.h"

#include <QString>

#include <memory>

class QWidget;

namespace Tallix {

class LocationsExplorer;

// The windows the explorer's commands open. The deploy and SD-drive dialogs
// come with their own windows; until those are installed, their commands do
// nothing. Tests install their own answers.
class ExplorerDialogs {
public:
    virtual ~ExplorerDialogs() = default;

    // A folder the user created or chose for a new location; empty on Cancel.
    virtual QString ChooseFolder(QWidget* parent, const QString& description);
    // The Add SD Drive command; true when a drive was added.
    virtual bool AddDeviceStorage(LocationsExplorer& explorer);
    // The Deploy command for a settings file; true when it was deployed.
    virtual bool Deploy(LocationsExplorer& explorer, const vtx::LocationItemAdapterPtr& item);

    // The dialogs in use.
    static std::shared_ptr<ExplorerDialogs> Current();
    // Installs the process-wide dialogs; an empty pointer restores the default.
    static void Install(std::shared_ptr<ExplorerDialogs> dialogs);
};

} // namespace Tallix
