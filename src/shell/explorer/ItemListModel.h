#pragma once

#include "ui/LocationAdapter.h"

#include <QAbstractListModel>
#include <QMimeData>

#include <unordered_map>

namespace Tallix {

// The rows of one location as the explorer's "Available Items" shows them.
// The model holds the location's row list as it was last loaded, so it stays
// consistent while the location rebuilds its rows; row texts are read from the
// item adapters only for the rows a view draws.
class ItemListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ItemListModel(QObject* parent = nullptr);
    ~ItemListModel() override;

    // Shows the rows of location (none: no rows).
    void SetLocation(vtx::LocationAdapter* location);
    vtx::LocationAdapter* Location() const { return m_location; }
    // Takes the location's rows again after they changed.
    void Reload();

    vtx::LocationItemAdapterPtr AdapterAt(int row) const;
    int Count() const { return static_cast<int>(m_rows.size()); }
    // The row that shows this very item; -1 when none does.
    int RowOf(const vtx::LocationItemPtr& item) const;

    // Opens or closes the folder node at row; false when the row is no node.
    bool Toggle(int row);
    // Redraws every row (names and modified marks may have changed).
    void UpdateRows();

    // The items a drag of these rows carries: a row below one already taken
    // goes with it and is left out.
    vtx::ItemAdapterList DragItems(QModelIndexList rows) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    // The dragged items' files, a data file with its event file when there is one.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

private:
    void UpdateItemName(vtx::LocationItemAdapter* sender);
    void UpdateItemMark(vtx::LocationItemAdapter* sender);
    // Redraws the rows of sender, when it is one of them.
    void UpdateItem(const vtx::LocationItemAdapter* sender, const QList<int>& roles);
    // Takes rows in place of those shown.
    void SetRows(vtx::ItemAdapterList rows);

    vtx::LocationAdapter* m_location = nullptr;
    vtx::ItemAdapterList m_rows;
    // The row of each item shown, made when first asked for.
    mutable std::unordered_map<const vtx::LocationItem*, int> m_rowOf;
};

} // namespace Tallix
