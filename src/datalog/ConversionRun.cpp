#include "datalog/ConversionRun.h"

#include "datalog/RecordReader.h"
#include "datalog/USB2440QRTDataLog.h"
#include "locations/Location.h"
#include "locations/LocationType.h"

namespace vtx::qrt7700 {

std::shared_ptr<Location> ConversionRun::DataFolderOf(USB2440QRTDataLog& item)
{
    auto destination = item.Destination();
    return destination && destination->Type() == DATA_FOLDER ? destination : nullptr;
}

CSVExport::Result ConversionRun::Convert(USB2440QRTDataLog& item, const std::string& displayName)
{
    switch (m_settings.Take(item)) {
    case RunSettings::Taken::None: {
        // Decoding its scans with another file's settings would write
        // plausible but wrong values. A file that cannot be opened at all
        // says so in the system's words.
        CSVExport::Result skipped;
        skipped.failure = NoSettingsReason(item.FilePath());
        return skipped;
    }
    case RunSettings::Taken::Shared:
        break;
    case RunSettings::Taken::Own:
        if (m_destination)
            m_destination->RefreshDataList();
        if (auto destination = DataFolderOf(item))
            m_destination = std::move(destination);
        break;
    }
    return CSVExport::Export(item, displayName, m_monitor);
}

std::string ConversionRun::NoSettingsReason(const std::string& path)
{
    RecordReader probe(1);
    return probe.Open(path) ? "no logger settings" : probe.Error();
}

void ConversionRun::Finish()
{
    if (m_destination)
        m_destination->RefreshDataList();
}

} // namespace vtx::qrt7700
