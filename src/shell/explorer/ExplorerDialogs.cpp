/*
 * Default explorer dialogs: each opens a modal window on the stack, reads its answer and returns a
 * value that outlives the window. A process-wide pointer holds the set in use; Current creates the
 * default on first use, and Install replaces it, an empty pointer letting the next Current build a
 * fresh default.
 */
#include "shell/explorer/ExplorerDialogs.h"

#include "locations/StandardPaths.h"

#include "shell/dialogs/AddDeviceStorageDlg.h"
#include "shell/dialogs/DeployTargetForm.h"
#include "ui/StringConversion.h"

#include <QFileDialog>

namespace Tallix {

namespace {

std::shared_ptr<ExplorerDialogs>& Installed()
{
    // A function-local static is built on its first call rather than during static initialisation.
    static std::shared_ptr<ExplorerDialogs> dialogs;
    return dialogs;
}

} // namespace

QString ExplorerDialogs::ChooseFolder(QWidget* parent, const QString& title, const QString& description)
{
    QFileDialog dialog(parent, title, vtx::NetString(vtx::MyDocumentsPath()));
    // A file dialog has no room for a long instruction; it goes where an
    // assistive reader finds it.
    dialog.setAccessibleDescription(description);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Cancel, and an accept with no selection, both give the empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

std::optional<vtx::_DRIVE_INFO_> ExplorerDialogs::SelectDrive(QWidget* parent)
{
    AddDeviceStorageDlg dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The record lives in the dialog; the caller gets its own copy.
    if (const vtx::_DRIVE_INFO_* drive = dialog.SelectedDrive())
        return *drive;
    return std::nullopt;
}

vtx::LocationAdapterPtr ExplorerDialogs::SelectTarget(QWidget* parent, const vtx::LocationAdapterList& choices)
{
    DeployTargetForm form(choices, parent);
    if (form.exec() != QDialog::Accepted)
        return nullptr;
    return form.DeployTarget();
}

std::shared_ptr<ExplorerDialogs> ExplorerDialogs::Current()
{
    // Also reached after Install with an empty pointer, which is how the default comes back.
    if (!Installed())
        Installed() = std::make_shared<ExplorerDialogs>();
    return Installed();
}

void ExplorerDialogs::Install(std::shared_ptr<ExplorerDialogs> dialogs)
{
    Installed() = std::move(dialogs);
}

} // namespace Tallix
