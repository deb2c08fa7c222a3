/*
 * Exports a data log through the model's CSV export and maps that export's result onto the
 * runner's outcomes.
 */
#include "shell/conversion/DataLogExporter.h"

#include "datalog/CSVExport.h"
#include "datalog/USB2440QRTDataLog.h"

namespace Tallix {

FileExporter::Result DataLogExporter::Export(vtx::DataLog& log, const std::string& displayName,
                                             vtx::ExportMonitor& monitor)
{
    // Only this logger's logs are exported. Any other log is skipped without a reason, so the
    // worker gives its default one.
    auto* item = dynamic_cast<vtx::qrt7700::USB2440QRTDataLog*>(&log);
    if (!item)
        return Outcome::Skipped;
    vtx::qrt7700::CSVExport::Result result = vtx::qrt7700::CSVExport::Export(*item, displayName, monitor);
    if (result.cancelRun) {
        // A reason is passed on only when the user was not told already; cutShort goes with it
        // either way.
        Result stop(Outcome::StopRun, result.told ? std::string() : std::move(result.failure));
        stop.cutShort = std::move(result.cutShort);
        return stop;
    }
    if (result.written)
        return Outcome::Converted;
    return {Outcome::Failed, std::move(result.failure)};
}

} // namespace Tallix
