#pragma once

#include <QString>

class QWidget;

namespace Tallix {

// The program's help: an HTML page among the program's files (ProgramFiles),
// shown by the desktop's browser.
class HelpTopics {
public:
    static constexpr QStringView FileName = u"TallixHelp.html";

    // The help page of the running program; beside it when the page is nowhere.
    static QString Path();

    // Opens the page at path; tells the user in a message box over owner when
    // it is missing, or where it is when no browser takes it. Returns whether
    // it was handed on.
    static bool Show(const QString& path, QWidget* owner);
};

} // namespace Tallix
