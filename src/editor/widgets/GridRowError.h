#pragma once

#include <QWidget>

class QLabel;
class QTableWidget;

namespace Tallix::qrt7700 {

// The error of a refused grid entry, shown where the user sees it without
// hovering: the error icon on the row's header and the text on a line of its
// own, which is hidden while no row has an error.
class GridRowError : public QWidget {
    Q_OBJECT
public:
    GridRowError(QTableWidget* grid, QWidget* parent);

    // An empty text clears the row's error.
    void Set(int row, const QString& text);
    QString Text(int row) const;

private:
    QTableWidget* m_grid;
    QLabel* m_icon = nullptr;
    QLabel* m_text = nullptr;
};

} // namespace Tallix::qrt7700
