#pragma once

#include "ui/LocationAdapter.h"

#include "locations/DriveInfo.h"

#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace Tallix {

// The windows the explorer's commands open, each shown modally and disposed
// before it answers. Tests install their own answers.
class ExplorerDialogs {
public:
    virtual ~ExplorerDialogs() = default;

    // A folder the user created or chose for a new location; empty on Cancel.
    // The title names the command; the description says what the folder is for.
    virtual QString ChooseFolder(QWidget* parent, const QString& title, const QString& description);
    // "SD Drive Selection": the removable drive the user picked; none on Cancel.
    virtual std::optional<vtx::_DRIVE_INFO_> SelectDrive(QWidget* parent);
    // "Select Settings Target" over choices: the target picked; null on Cancel.
    virtual vtx::LocationAdapterPtr SelectTarget(QWidget* parent, const vtx::LocationAdapterList& choices);

    // The dialogs in use.
    static std::shared_ptr<ExplorerDialogs> Current();
    // Installs the process-wide dialogs; an empty pointer restores the default.
    static void Install(std::shared_ptr<ExplorerDialogs> dialogs);
};

} // namespace Tallix
