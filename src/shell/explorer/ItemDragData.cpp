/*
 * Stores the dragged rows' item adapters for a drop inside the explorer.
 */
#include "shell/explorer/ItemDragData.h"

#include <utility>

namespace Tallix {

ItemDragData::ItemDragData(vtx::ItemAdapterList items)
    : m_items(std::move(items))
{
}

ItemDragData::~ItemDragData() = default;

} // namespace Tallix
