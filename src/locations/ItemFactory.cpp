#include "locations/ItemFactory.h"

#include "datalog/USB2440QRTCSVLog.h"
#include "datalog/USB2440QRTDataLog.h"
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
    case DATA_LOG:
        return std::make_shared<qrt7700::USB2440QRTDataLog>();
    default:
        return {};
    }
}

} // namespace vtx
