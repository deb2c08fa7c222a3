/*
 * Names the item as its messages do. When the item reports a non-empty save error, that error is
 * added as a second paragraph before the critical box is shown.
 */
#include "ui/SaveFailureBox.h"

#include "ui/LocationItemAdapter.h"

#include <QMessageBox>

namespace vtx {

void SaveFailureBox::Show(QWidget* parent, const LocationItemAdapter& item)
{
    const QString name = item.MessageName();
    QString text = QStringLiteral("Cannot save %1.").arg(name);
    if (const QString reason = item.SaveError(); !reason.isEmpty())
        text += QStringLiteral("\n\n%1.").arg(reason);
    QMessageBox::critical(parent, QStringLiteral("Cannot Save %1").arg(name), text);
}

} // namespace vtx
