#include "locations/ItemFactory.h"

#include "datalog/USB2440QRTCSVLog.h"
#include "logger/USB2440QRTConfig.h"

#include <memory>

namespace vtx {

LocationItemPtr ItemFactory::Make(std::int32_t fileType)
{
    switch (fileType) {
    case SETTINGS_FILE:
        return std::make_shared<qrt7700::USB2440QRTConfig>(USB2440QRT);
    case CSV_LOG:
        return std::make_shared<qrt7700::USB2440QRTCSVLog>();
    case DATA_LOG: {
        // Until data files have an item class of their own, they are listed
        // as plain items of their type.
        auto item = std::make_shared<LocationItem>();
        item->FileType(fileType);
        return item;
    }
    default:
        return {};
    }
}

} // namespace vtx
