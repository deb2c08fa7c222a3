/*
 * Keeps QLabel's text but paints it itself, cut to the contents width, and reports a minimum width
 * of zero so that layouts may shrink it below its text.
 */
#include "ui/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

namespace Tallix {

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    // The Ignored horizontal policy lets the layout give it any width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, palette(),
                          isEnabled(), shown, foregroundRole());
}

} // namespace Tallix
