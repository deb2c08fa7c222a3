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

#include <memory>
#include <string>

namespace {

// A message of the start, written to the terminal the program was started
// from as well. It is shown as it stands: it names what a file says.
std::unique_ptr<QMessageBox> StartMessage(QMessageBox::Icon icon, const QString& text, QWidget* parent)
{
    qWarning("%s", qPrintable(text));
    auto box = std::make_unique<QMessageBox>(icon, QStringLiteral("Tallix"), text, QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    return box;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallix"));
    QApplication::setApplicationVersion(QStringLiteral(TALLIX_VERSION));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("tallix"));

    // The company's folder names place the registry and the default folders;
    // they are fixed before anything asks for a folder.
    const QString companyFolder = Tallix::CompanyInfo::CompanyFolder().value_or(QString());
    const QString appFolder = Tallix::CompanyInfo::AppFolder().value_or(QString());
    if (!vtx::AppFolders::Set(vtx::StlString(companyFolder), vtx::StlString(appFolder)))
        qWarning("CompanyInfo.resources: folder names that are not plain folder names are ignored");
    // Relative location paths are completed against the folder of the registry file.
    const std::string registryFolder = vtx::PathText::Parent(vtx::DefaultsPath());
    vtx::Location::defaultsDirPath = registryFolder;

    // One program per registry file: a later start brings the running one to
    // the front, or says where it runs, and quits before it reads or writes
    // the registry.
    const std::string registry = vtx::PathText::Join(registryFolder, Tallix::TallixViewForm::RegistryFile);
    Tallix::SingleInstance instance(Tallix::SingleInstance::LockFileFor(registry), Tallix::SingleInstance::Display());
    const Tallix::SingleInstance::Start start = instance.Claim();
    switch (start) {
    case Tallix::SingleInstance::Start::HandedOver:
        return 0;
    case Tallix::SingleInstance::Start::AlreadyRunning:
        StartMessage(QMessageBox::Information, instance.AlreadyRunningText(), nullptr)->exec();
        return 1;
    case Tallix::SingleInstance::Start::Unguarded:
    case Tallix::SingleInstance::Start::First:
        break;
    }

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
        if (start == Tallix::SingleInstance::Start::Unguarded) {
            QMessageBox* box = StartMessage(QMessageBox::Warning, instance.UnguardedText(), &window).release();
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        }
        status = app.exec();
    }
    vtx::ConfigCreator::Install(nullptr);
    vtx::Prompter::Install(nullptr);
    return status;
}
