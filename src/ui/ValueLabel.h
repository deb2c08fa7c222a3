#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace Tallix {

// The value half of a "caption: value" row in the details views; its text can
// be selected, since users copy paths and serial numbers from it.
QLabel* ValueLabel(const char* objectName, QWidget* parent, const QString& text = QString());

} // namespace Tallix
