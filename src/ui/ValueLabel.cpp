/*
 * Makes a label under the given parent, sets its object name from Latin-1 text and allows mouse
 * selection only.
 */
#include "ui/ValueLabel.h"

#include <QLabel>

namespace Tallix {

QLabel* ValueLabel(const char* objectName, QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace Tallix
