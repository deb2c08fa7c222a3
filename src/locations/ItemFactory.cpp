#include "locations/ItemFactory.h"

#include "datalog/USB2440QRTCSVLog.h"

#include <memory>

namespace vtx {

LocationItemPtr ItemFactory::Make(std::int32_t fileType)
{
    switch (fileType) {
    case CSV_LOG:
        return std::make_shared<qrt7700::USB2440QRTCSVLog>();
    case SETTINGS_FILE:
    case DATA_LOG: {
        // Until a kind has an item class of its own, its files are listed as
        // plain items of their type.
        auto item = std::make_shared<LocationItem>();
        item->FileType(fileType);
        return item;
    }
    default:
        return {};
    }
}

} // namespace vtx
