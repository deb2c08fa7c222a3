#include "shell/conversion/DataLogExporter.h"

#include "datalog/CSVExport.h"
#include "datalog/USB2440QRTDataLog.h"

namespace Tallix {

FileExporter::Outcome DataLogExporter::Export(vtx::DataLog& log, const std::string& displayName,
                                              vtx::ExportMonitor& monitor)
{
    auto* item = dynamic_cast<vtx::qrt7700::USB2440QRTDataLog*>(&log);
    if (!item)
        return Outcome::Skipped;
    const vtx::qrt7700::CSVExport::Result result = vtx::qrt7700::CSVExport::Export(*item, displayName, monitor);
    if (result.cancelRun)
        return Outcome::StopRun;
    return result.written ? Outcome::Converted : Outcome::Failed;
}

} // namespace Tallix
