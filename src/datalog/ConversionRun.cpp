#include "datalog/ConversionRun.h"

#include "datalog/USB2440QRTDataLog.h"
#include "locations/Location.h"
#include "locations/LocationType.h"
#include "logger/Config.h"

namespace vtx::qrt7700 {

std::shared_ptr<Location> ConversionRun::DataFolderOf(USB2440QRTDataLog& item)
{
    auto destination = item.Destination();
    return destination && destination->Type() == DATA_FOLDER ? destination : nullptr;
}

CSVExport::Result ConversionRun::Convert(USB2440QRTDataLog& item, const std::string& displayName)
{
    if (!m_config) {
        m_config = item.GetConfig();
        m_destination = DataFolderOf(item);
    } else if (const auto own = item.GetConfig(); own && own->GUID() != m_config->GUID()) {
        m_config = own;
        if (m_destination)
            m_destination->RefreshDataList();
        if (auto destination = DataFolderOf(item))
            m_destination = std::move(destination);
    } else {
        item.Config(m_config);
    }
    return CSVExport::Export(item, displayName, m_monitor);
}

void ConversionRun::Finish()
{
    if (m_destination)
        m_destination->RefreshDataList();
}

} // namespace vtx::qrt7700
