#pragma once

#include <QModelIndex>
#include <QObject>

class QKeyEvent;
class QTableView;

namespace Tallix::qrt7700 {

// A grid among the controls of a page, by keyboard. Tab and Shift+Tab walk the
// cells and, from the last cell or the first, go on to the next or previous
// control; coming in by Tab starts at the first cell, by Shift+Tab at the
// last. Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp belong to the
// controls around the grid, as they do for any other control (a tab control
// turns its page with them). Return stays in the grid: it ends a cell's edit
// and never presses a dialog's default button.
//
// A cell being edited is left by its delegate, which takes these keys first
// (GridCellDelegate).
class GridKeys : public QObject {
    Q_OBJECT
public:
    static void Install(QTableView& grid);

    // +1 for Tab, -1 for Shift+Tab, 0 for any other key.
    static int TabDirection(const QKeyEvent& key);
    // A key that turns pages: it goes past the grid to the controls around it.
    static bool TurnsPage(const QKeyEvent& key);
    // Whether Tab (forward) or Shift+Tab leaves the grid from its current cell.
    static bool Leaves(const QTableView& grid, bool forward);
    // Gives the focus to the control after (or before) the grid.
    static void Leave(QTableView& grid, bool forward);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit GridKeys(QTableView& grid);

    // The last cell Tab reaches, or the first; none in a grid without cells.
    static QModelIndex EndCell(const QTableView& grid, bool last);

    QTableView& m_grid;
};

} // namespace Tallix::qrt7700
