#include "editor/widgets/NewConfigCreator.h"
#include "locations/AppFolders.h"
#include "locations/Location.h"
#include "locations/Prompter.h"
#include "locations/StandardPaths.h"
#include "platform/PathText.h"
#include "shell/SingleInstance.h"
#include "shell/TallixViewForm.h"
#include "shell/conversion/ConversionRunner.h"
#include "shell/conversion/DataLogExporter.h"
#include "ui/CompanyInfo.h"
#include "ui/MessageBoxPrompter.h"
#include "ui/StringConversion.h"

#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>

#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallix"));
    QApplication::setApplicationVersion(QStringLiteral(TALLIX_VERSION));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("tallix"));

    // One program per user and display: a later start brings the running
    // one to the front and quits before it reads or writes anything.
    Tallix::SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
                                    Tallix::SingleInstance::Key());
    switch (instance.Claim()) {
    case Tallix::SingleInstance::Start::HandedOver:
        return 0;
    case Tallix::SingleInstance::Start::Unreachable:
        QMessageBox::information(nullptr, QStringLiteral("Tallix"), QStringLiteral("Tallix is already running."));
        return 1;
    case Tallix::SingleInstance::Start::First:
        break;
    }

    // The company's folder names place the registry and the default folders;
    // they are fixed before anything asks for a folder.
    const QString companyFolder = Tallix::CompanyInfo::CompanyFolder().value_or(QString());
    const QString appFolder = Tallix::CompanyInfo::AppFolder().value_or(QString());
    if (!vtx::AppFolders::Set(vtx::StlString(companyFolder), vtx::StlString(appFolder)))
        qWarning("CompanyInfo.resources: folder names that are not plain folder names are ignored");
    // Relative location paths are completed against the folder of the registry file.
    vtx::Location::defaultsDirPath = vtx::PathText::Parent(vtx::DefaultsPath());

    // The program takes no arguments; any it is given are ignored.
    int status = 0;
    {
        Tallix::TallixViewForm window;
        QObject::connect(&instance, &Tallix::SingleInstance::Activate, &window, [&window] {
            window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
            window.raise();
            window.activateWindow();
        });
        // The model's questions, those a conversion raises on its worker and
        // those of the registry's save when the window goes, as message boxes.
        vtx::Prompter::Install(std::make_shared<Tallix::MessageBoxPrompter>(&window));
        Tallix::ConversionRunner::Install(window, std::make_shared<Tallix::DataLogExporter>());
        vtx::ConfigCreator::Install(std::make_shared<Tallix::NewConfigCreator>());
        window.show();
        status = app.exec();
    }
    vtx::ConfigCreator::Install(nullptr);
    vtx::Prompter::Install(nullptr);
    return status;
}
