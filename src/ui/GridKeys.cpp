/*
 * Adds keyboard handling to a table view through an event filter that the grid owns as its QObject
 * child. Gaining focus by Tab or Shift+Tab sets the current cell to an end cell found by EndCell.
 * In a key press, page-turning keys are passed up to the grid's parents and Return is swallowed.
 * Tab at an end cell is resent to the grid with the grid's own Tab handling switched off, so the
 * focus chain moves on. Leaves and Leave are public so that an open editor's delegate can apply
 * the same rule.
 */
#include "ui/GridKeys.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

namespace Tallix::qrt7700 {

GridKeys::GridKeys(QTableView& grid)
    : QObject(&grid)
    , m_grid(grid)
{
}

void GridKeys::Install(QTableView& grid)
{
    // The grid becomes the filter's parent, so the filter is deleted with the grid and no other
    // owner keeps it.
    grid.installEventFilter(new GridKeys(grid));
}

int GridKeys::TabDirection(const QKeyEvent& key)
{
    // Ctrl or Alt combinations never move between cells; Ctrl+Tab is left to TurnsPage.
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return 0;
    // Shift+Tab can arrive either as Key_Backtab or as Key_Tab with Shift held, so both forms
    // count as backwards.
    if (key.key() == Qt::Key_Backtab || (key.key() == Qt::Key_Tab && (key.modifiers() & Qt::ShiftModifier)))
        return -1;
    return key.key() == Qt::Key_Tab ? 1 : 0;
}

bool GridKeys::TurnsPage(const QKeyEvent& key)
{
    // Ctrl is required and Alt rules the key out, but Shift is allowed, so Ctrl+Shift+Tab still
    // matches through Key_Backtab.
    if (!(key.modifiers() & Qt::ControlModifier) || (key.modifiers() & Qt::AltModifier))
        return false;
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

QModelIndex GridKeys::EndCell(const QTableView& grid, bool last)
{
    const QAbstractItemModel* model = grid.model();
    if (!model)
        return {};
    const QModelIndex root = grid.rootIndex();
    const int rows = model->rowCount(root);
    const int columns = model->columnCount(root);
    // In the order drawn, past hidden rows and columns and cells the view
    // would not move to.
    for (int visualRow = 0; visualRow < rows; ++visualRow) {
        // Visual positions are mapped to model rows through the header, because sections may be
        // moved. For example, with 3 rows and last set, visual step 0 asks for visual row 2.
        const int row = grid.verticalHeader()->logicalIndex(last ? rows - 1 - visualRow : visualRow);
        if (row < 0 || grid.isRowHidden(row))
            continue;
        for (int visualColumn = 0; visualColumn < columns; ++visualColumn) {
            const int column = grid.horizontalHeader()->logicalIndex(last ? columns - 1 - visualColumn : visualColumn);
            if (column < 0 || grid.isColumnHidden(column))
                continue;
            const QModelIndex cell = model->index(row, column, root);
            // A disabled cell is skipped. A grid whose cells are all hidden or disabled yields an
            // invalid index.
            if (cell.flags() & Qt::ItemIsEnabled)
                return cell;
        }
    }
    return {};
}

bool GridKeys::Leaves(const QTableView& grid, bool forward)
{
    const QModelIndex end = EndCell(grid, forward);
    // With no reachable cell, any Tab leaves; otherwise only a Tab from the end cell in that
    // direction does.
    return !end.isValid() || grid.currentIndex() == end;
}

void GridKeys::Leave(QTableView& grid, bool forward)
{
    // The grid's own Tab handling put aside, Tab does what it does in any
    // other control: the window's focus chain decides, and a scroll area on
    // the way brings the next control into view.
    const bool cells = grid.tabKeyNavigation();
    grid.setTabKeyNavigation(false);
    QKeyEvent key(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                  forward ? Qt::NoModifier : Qt::ShiftModifier);
    // The event passes through this filter again, but with Tab navigation off it falls through to
    // the grid, which then moves the focus instead of the cell.
    QCoreApplication::sendEvent(&grid, &key);
    // The earlier setting is restored, so later Tabs inside the grid walk cells again.
    grid.setTabKeyNavigation(cells);
}

bool GridKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_grid)
        return false;
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            const QModelIndex start = EndCell(m_grid, reason == Qt::BacktabFocusReason);
            if (start.isValid())
                m_grid.setCurrentIndex(start);
        }
        // Returning false lets the grid still handle its own focus-in.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    // Also the keys an open cell's editor passed on.
    auto* key = static_cast<QKeyEvent*>(event);
    if (TurnsPage(*key)) {
        // Ignored, the key goes on to the grid's parents.
        key->ignore();
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        key->accept();
        // The event is accepted as well as filtered, so it is not passed on to the parents.
        return true;
    }
    const int direction = TabDirection(*key);
    // Only when the grid walks cells by Tab; otherwise the key reaches the grid's ordinary
    // handling.
    if (direction != 0 && m_grid.tabKeyNavigation() && Leaves(m_grid, direction > 0)) {
        Leave(m_grid, direction > 0);
        return true;
    }
    // Other keys, and Tab between inner cells, go on to the grid.
    return false;
}

} // namespace Tallix::qrt7700
