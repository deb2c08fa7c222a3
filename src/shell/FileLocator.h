#pragma once

#include <QString>

namespace Tallix {

// Shows a file or a folder in the desktop's file manager. A file is shown
// selected in its folder through the file manager's D-Bus service where one
// answers, else its folder is opened. Nothing is ever started through a shell,
// and the caller never waits for the file manager.
class FileLocator {
public:
    // Shows the file at path selected in its folder.
    static void ShowItem(const QString& path);
    // Opens the folder (or drive) at path.
    static void ShowFolder(const QString& path);
};

} // namespace Tallix
