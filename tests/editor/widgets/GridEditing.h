#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace TallixTest {

// Lets closed editors go, so that the next look finds only an open one.
inline void Settle()
{
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Makes a cell current and opens its text editor; the editor, or null.
inline QLineEdit* Open(QTableWidget* grid, int row, int column)
{
    Settle();
    grid->setCurrentCell(row, column);
    Settle();
    if (!grid->findChild<QLineEdit*>())
        grid->edit(grid->model()->index(row, column));
    return grid->findChild<QLineEdit*>();
}

// Types into a grid cell's editor key by key and presses Enter. Returns the
// editor while it stays open (the entry was refused), else null.
inline QLineEdit* Enter(QTableWidget* grid, int row, int column, const QString& typed)
{
    auto* line = Open(grid, row, column);
    if (!line)
        return nullptr;
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, typed);
    QTest::keyClick(line, Qt::Key_Return);
    Settle();
    return grid->findChild<QLineEdit*>();
}

// Starts an entry as a user does, by typing into the grid with the cell
// current (a grid that opens its editor as soon as the cell is current takes
// all of it there), and types the rest into the editor; no Enter. Returns
// that editor, or null when none opened.
inline QLineEdit* Type(QAbstractItemView* grid, const QModelIndex& cell, const QString& typed)
{
    Settle();
    grid->setFocus();
    grid->setCurrentIndex(cell);
    auto* line = grid->findChild<QLineEdit*>();
    if (line) {
        line->selectAll();
        QTest::keyClicks(line, typed);
        return line;
    }
    QTest::keyClick(grid, typed.front().toLatin1());
    line = grid->findChild<QLineEdit*>();
    if (line)
        QTest::keyClicks(line, typed.mid(1));
    return line;
}

} // namespace TallixTest
