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
    // A file without settings is skipped: decoding its scans with another
    // file's settings would write plausible but wrong values.
    const auto own = item.GetConfig();
    if (!own)
        return {};
    // Only a real, equal GUID proves two files were recorded with the same
    // settings; an empty GUID says nothing.
    const bool sameSettings = m_config && !own->GUID().empty() && own->GUID() == m_config->GUID();
    if (!m_config) {
        m_config = own;
        m_destination = DataFolderOf(item);
    } else if (sameSettings) {
        item.Config(m_config);
    } else {
        m_config = own;
        if (m_destination)
            m_destination->RefreshDataList();
        if (auto destination = DataFolderOf(item))
            m_destination = std::move(destination);
    }
    return CSVExport::Export(item, displayName, m_monitor);
}

void ConversionRun::Finish()
{
    if (m_destination)
        m_destination->RefreshDataList();
}

} // namespace vtx::qrt7700
