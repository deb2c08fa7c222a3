/*
 * Builds the first step of the SD-drive dialog: a bold instruction above a longer explanation,
 * both wrapping to the panel's width. It keeps no state and answers nothing; the dialog decides
 * when to swap it for the drive list.
 */
#include "shell/dialogs/DeviceStorageNagPanel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace Tallix {

DeviceStorageNagPanel::DeviceStorageNagPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceStorageNagPanel"));
    resize(395, 163);
    auto* layout = new QVBoxLayout(this);

    auto* instuctLabel = new QLabel(
        QStringLiteral("Please connect SD card reader and insert SD card for logging data. Then press [Continue]. \r\n"),
        this);
    instuctLabel->setObjectName(QStringLiteral("instuctLabel"));
    QFont font = instuctLabel->font();
    font.setPointSize(9);
    font.setBold(true);
    instuctLabel->setFont(font);
    // Word wrap lets the long instruction break over lines instead of widening the panel.
    instuctLabel->setWordWrap(true);
    layout->addWidget(instuctLabel);

    auto* whyLabel = new QLabel(QStringLiteral("Once a SD drive is selected, it becomes the target for deploying logger "
                                               "settings and the source for retrieving logger data.\r\n\r\nNote that "
                                               "you may need to add the SD drive again if the card reader is "
                                               "disconnected and the card comes back at another mount point."),
                                this);
    whyLabel->setObjectName(QStringLiteral("whyLabel"));
    whyLabel->setWordWrap(true);
    whyLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Stretch 1 gives the explanation all spare height, and top alignment keeps its text just
    // under the instruction instead of centred in that space.
    layout->addWidget(whyLabel, 1);
}

} // namespace Tallix
