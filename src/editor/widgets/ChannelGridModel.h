#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <string>

namespace Tallix::qrt7700 {

// What the channel grid models share: a fixed number of channel rows, fixed
// column headers, and the kinds of cells a row has.
class ChannelGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Shows every cell again after the adapters were changed directly.
    void Refresh();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The first column numbers the channel; the second is its "Log" box; the
    // others are edited.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    enum class Cell { ReadOnly, Check, Editable };

    ChannelGridModel(int rows, QStringList headers, QObject* parent);

    static Qt::ItemFlags FlagsOf(Cell cell);
    static QVariant CheckState(bool on) { return on ? Qt::Checked : Qt::Unchecked; }
    static bool IsChecked(const QVariant& value) { return value.value<Qt::CheckState>() == Qt::Checked; }
    // A channel name cell: at most 32 characters.
    static QVariant NameCell(const std::string& name, int role);
    static std::string NameOf(const QVariant& value);
    // Tells the views that the given columns of a row changed.
    void RowChanged(int row, int firstColumn, int lastColumn);

private:
    int m_rows;
    QStringList m_headers;
};

} // namespace Tallix::qrt7700
