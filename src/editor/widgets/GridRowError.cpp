/*
 * Shows the error of a refused grid entry on a line that is hidden by default. On a QTableWidget
 * with row header items, it also shows the error as an icon and tooltip on that row's header. Set
 * keeps the texts per row in m_texts and updates the line, then posts BringIntoView to scroll the
 * row and the line into view.
 */
#include "editor/widgets/GridRowError.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>

namespace Tallix::qrt7700 {

GridRowError::GridRowError(QTableView* grid, QWidget* parent)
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
    // A row without an error is absent from the map, so an empty map hides the line.
    if (text.isEmpty())
        m_texts.remove(row);
    else
        m_texts.insert(row, text);
    const auto* table = qobject_cast<QTableWidget*>(m_grid);
    // The header item exists only when the grid is a QTableWidget with one set for this row;
    // otherwise the line alone shows the error.
    if (QTableWidgetItem* header = table ? table->verticalHeaderItem(row) : nullptr) {
        header->setToolTip(text);
        header->setIcon(text.isEmpty() ? QIcon() : style()->standardIcon(QStyle::SP_MessageBoxCritical));
    }

    // One entry is edited at a time: at most one row has an error.
    const QString shown = m_texts.isEmpty() ? QString() : m_texts.first();
    m_text->setText(shown);
    setVisible(!shown.isEmpty());
    if (!text.isEmpty()) {
        // Once the line is laid out and whatever hid the row has shown it again.
        QTimer::singleShot(0, this, [this, row] { BringIntoView(row); });
    }
}

void GridRowError::BringIntoView(int row)
{
    // The error may have been cleared before the posted call runs; in that case nothing scrolls.
    if (m_texts.value(row).isEmpty() || !m_grid->model())
        return;
    const QModelIndex current = m_grid->currentIndex();
    // The current column is kept when the current cell is on this row; otherwise column 0 is used.
    const QModelIndex cell = current.row() == row ? current : m_grid->model()->index(row, 0);
    m_grid->scrollTo(cell);
    // Innermost area first: each outer one then sees where the inner put the row.
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(ancestor);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(m_grid))
            continue;
        area->ensureWidgetVisible(this, 0, 0);
        const QRect rect = m_grid->visualRect(cell);
        const QPoint centre = m_grid->viewport()->mapTo(area->widget(), rect.center());
        // The cell comes after the line and gets half its size as a margin, so the whole cell
        // shows; if the area cannot hold both, the cell is kept in view.
        area->ensureVisible(centre.x(), centre.y(), rect.width() / 2, rect.height() / 2);
    }
}

QString GridRowError::Text(int row) const
{
    // Empty for a row without an error.
    return m_texts.value(row);
}

} // namespace Tallix::qrt7700
