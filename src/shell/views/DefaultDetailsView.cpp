/*
 * Fills the view with a single centred label showing a picture from the Qt resources on a white
 * background. Zero margins let it cover the whole pane.
 */
#include "shell/views/DefaultDetailsView.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace Tallix {

DefaultDetailsView::DefaultDetailsView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DefaultDetailsView"));
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("pictureBox"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(QPixmap(QStringLiteral(":/images/blank-details.svg")));
    // Without an automatic background fill, the palette's white Window colour would not be painted
    // behind the picture.
    picture->setAutoFillBackground(true);
    QPalette white = picture->palette();
    white.setColor(QPalette::Window, Qt::white);
    picture->setPalette(white);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture);
}

} // namespace Tallix
