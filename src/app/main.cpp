#include "shell/TallixViewForm.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tallix"));
    QApplication::setApplicationVersion(QStringLiteral(TALLIX_VERSION));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("tallix"));

    // The program takes no arguments; any it is given are ignored.
    Tallix::TallixViewForm window;
    window.show();
    return app.exec();
}
