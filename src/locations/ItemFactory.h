#pragma once

#include "locations/LocationItem.h"

#include <cstdint>

namespace vtx {

// Makes the item object for each kind of file a location lists. Every kind is
// named here explicitly rather than registered at static initialisation,
// which the static model library would drop unseen.
class ItemFactory {
public:
    // A new, empty item for a settings file, data file or CSV file (by their
    // item type codes); empty for any other code.
    static LocationItemPtr Make(std::int32_t fileType);
};

} // namespace vtx
