/*
 * Path finds the help page among the program's data folders, falling back to the program's own
 * folder so a missing page still has a path to report. Show checks that a file is there and hands
 * it to the desktop's URL handler. In either failure it warns with the path.
 */
#include "shell/HelpTopics.h"

#include "platform/ProgramFiles.h"
#include "platform/StandardFolders.h"
#include "ui/StringConversion.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

namespace Tallix {

QString HelpTopics::Path()
{
    const std::string name = vtx::StlString(FileName.toString());
    std::string folder = vtx::ProgramFiles::FolderHolding(name, vtx::ProgramFiles::Kind::Data);
    // When the page is nowhere, the message that it is missing names the place beside the program.
    if (folder.empty())
        folder = vtx::StandardFolders::ProgramFolder();
    // With neither folder known the path is empty, and Show then reports only the file name.
    return folder.empty() ? QString() : QDir(vtx::NetString(folder)).filePath(FileName.toString());
}

bool HelpTopics::Show(const QString& path, QWidget* owner)
{
    const QString caption = QStringLiteral("Help Topics");
    const QString shown = path.isEmpty() ? FileName.toString() : path;
    // isFile is false for a missing path and for a folder.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        QMessageBox::warning(owner, caption,
                             QStringLiteral("The help file cannot be found:\n%1").arg(shown));
        return false;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        QMessageBox::warning(owner, caption,
                             QStringLiteral("No program to show the help file was found. The help file is:\n%1")
                                 .arg(shown));
        return false;
    }
    return true;
}

} // namespace Tallix
