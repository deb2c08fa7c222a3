#include "editor/widgets/GridRowError.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTableWidget>

namespace Tallix::qrt7700 {

GridRowError::GridRowError(QTableWidget* grid, QWidget* parent)
    : QWidget(parent)
    , m_grid(grid)
{
    setObjectName(QStringLiteral("GridRowError"));
    m_icon = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize);
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(size, size));
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("lblError"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_icon);
    layout->addWidget(m_text, 1);
    hide();
}

void GridRowError::Set(int row, const QString& text)
{
    QTableWidgetItem* header = m_grid->verticalHeaderItem(row);
    if (!header)
        return;
    header->setToolTip(text);
    header->setIcon(text.isEmpty() ? QIcon() : style()->standardIcon(QStyle::SP_MessageBoxCritical));

    // One entry is edited at a time: at most one row has an error.
    QString shown;
    for (int r = 0; r < m_grid->rowCount() && shown.isEmpty(); ++r)
        shown = Text(r);
    m_text->setText(shown);
    setVisible(!shown.isEmpty());
}

QString GridRowError::Text(int row) const
{
    const QTableWidgetItem* header = m_grid->verticalHeaderItem(row);
    return header ? header->toolTip() : QString();
}

} // namespace Tallix::qrt7700
