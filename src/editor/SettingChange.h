#pragma once

#include "locations/LocationItem.h"

namespace vtx::qrt7700 {

// Stores an edited value into a settings field. The settings item is marked
// modified only when the value really changes, so showing a value and taking
// it back unchanged leaves the file clean. True when the field changed.
template <class T>
bool StoreChange(LocationItem& item, T& field, const T& value)
{
    if (field == value)
        return false;
    item.SetDirty(true);
    field = value;
    return true;
}

} // namespace vtx::qrt7700
