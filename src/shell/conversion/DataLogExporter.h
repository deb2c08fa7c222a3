#pragma once

#include "shell/conversion/FileExporter.h"

namespace Tallix {

// The conversion runner's exporter for the logger family's data files: the
// model's CSV export, its event file first, then the CSV file in blocks.
class DataLogExporter final : public FileExporter {
public:
    Result Export(vtx::DataLog& log, const std::string& displayName, vtx::ExportMonitor& monitor) override;
};

} // namespace Tallix
