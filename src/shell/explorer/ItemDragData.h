#pragma once

#include "ui/LocationAdapter.h"

#include <QMimeData>

namespace Tallix {

// What a drag out of the explorer's item list carries: the files of the
// dragged rows, for any program, and their items, for a drop onto a location
// of the explorer, which copies the items themselves.
class ItemDragData : public QMimeData {
    Q_OBJECT
public:
    explicit ItemDragData(vtx::ItemAdapterList items);
    ~ItemDragData() override;

    const vtx::ItemAdapterList& Items() const { return m_items; }

private:
    vtx::ItemAdapterList m_items;
};

} // namespace Tallix
