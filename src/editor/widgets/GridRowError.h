#pragma once

#include <QMap>
#include <QWidget>

class QLabel;
class QTableView;

namespace Tallix::qrt7700 {

// The error of a refused grid entry, shown where the user sees it without
// hovering: the text on a line of its own, which is hidden while no row has
// an error, and, on a grid with row headers, the error icon on the row's header.
// A row given an error is scrolled into view with the line, in the grid and in
// every scroll area around it.
class GridRowError : public QWidget {
    Q_OBJECT
public:
    GridRowError(QTableView* grid, QWidget* parent);

    // An empty text clears the row's error.
    void Set(int row, const QString& text);
    QString Text(int row) const;

private:
    void BringIntoView(int row);

    QTableView* m_grid;
    QMap<int, QString> m_texts;
    QLabel* m_icon = nullptr;
    QLabel* m_text = nullptr;
};

} // namespace Tallix::qrt7700
