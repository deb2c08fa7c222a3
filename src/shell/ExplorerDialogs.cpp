/*
 * A single process-wide ExplorerDialogs is held behind Current and Install. The base class shows a
 * folder chooser and answers false to the SD-drive and deploy commands. Any instance passed to
 * Install takes its place.
 */
#include "shell/ExplorerDialogs.h"

#include "locations/StandardPaths.h"

#include "shell/StringConversion.h"

#include <QFileDialog>

namespace Tallix {

namespace {

std::shared_ptr<ExplorerDialogs>& Installed()
{
    // This starts empty, and Current fills it on first use.
    static std::shared_ptr<ExplorerDialogs> dialogs;
    return dialogs;
}

} // namespace

QString ExplorerDialogs::ChooseFolder(QWidget* parent, const QString& description)
{
    // The chooser opens in My Documents.
    QFileDialog dialog(parent, description, vtx::NetString(vtx::MyDocumentsPath()));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool ExplorerDialogs::AddDeviceStorage(LocationsExplorer&)
{
    return false;
}

bool ExplorerDialogs::Deploy(LocationsExplorer&, const vtx::LocationItemAdapterPtr&)
{
    return false;
}

std::shared_ptr<ExplorerDialogs> ExplorerDialogs::Current()
{
    // An empty pointer, whether never installed or reset by Install, is replaced by a base
    // instance.
    if (!Installed())
        Installed() = std::make_shared<ExplorerDialogs>();
    return Installed();
}

void ExplorerDialogs::Install(std::shared_ptr<ExplorerDialogs> dialogs)
{
    Installed() = std::move(dialogs);
}

} // namespace Tallix
