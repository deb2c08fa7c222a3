#pragma once

#include <QString>

class QWidget;

namespace Tallix {

// The program's help: an HTML page beside the program, shown by the desktop's
// browser.
class HelpTopics {
public:
    static constexpr QStringView FileName = u"TallixHelp.html";

    // The help page beside the running program.
    static QString Path();

    // Opens the page at path; tells the user in a message box over owner when
    // it is missing or no browser takes it. Returns whether it was handed on.
    static bool Show(const QString& path, QWidget* owner);
};

} // namespace Tallix
