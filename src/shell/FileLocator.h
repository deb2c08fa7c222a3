#pragma once

#include <QString>

class QWidget;

namespace Tallix {

// Shows a file or a folder in the desktop's file manager. A file is shown
// selected in its folder through the file manager's D-Bus service where one
// answers, else its folder is opened. Nothing is ever started through a shell,
// and the caller never waits for the file manager. When no file manager takes
// it, a message box over owner says so and gives the path.
class FileLocator {
public:
    // Shows the file at path selected in its folder.
    static void ShowItem(const QString& path, QWidget* owner);
    // Opens the folder (or drive) at path.
    static void ShowFolder(const QString& path, QWidget* owner);
};

} // namespace Tallix
