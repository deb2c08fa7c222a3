#pragma once

#include "datalog/CSVExport.h"
#include "datalog/RunSettings.h"

#include <memory>
#include <string>

namespace vtx {

class ExportMonitor;
class Location;

namespace qrt7700 {

// Converts data files one after the other as a conversion run does: files in
// a row whose headers hold the same settings image share the settings object
// of the first of them (time-stamp type included), a file without settings is
// skipped, and when the settings change, and at the end, the data folder that
// received the files refreshes its list.
class ConversionRun {
public:
    explicit ConversionRun(ExportMonitor& monitor) : m_monitor(monitor) {}

    // Converts the next data file of the run; a file without settings gives a
    // result with nothing written and "no logger settings" as its failure, or
    // the system's reason when it cannot be opened ("No such file or
    // directory"). When the result asks to cancel the run, the caller
    // converts no further file.
    CSVExport::Result Convert(USB2440QRTDataLog& item, const std::string& displayName);
    // Ends the run: the current destination folder refreshes its data list.
    void Finish();

    // Why the data file at path gave no settings to convert it with:
    // "no logger settings", or the system's reason when it cannot be opened.
    static std::string NoSettingsReason(const std::string& path);

private:
    // The item's destination when it is a data folder, else none.
    static std::shared_ptr<Location> DataFolderOf(USB2440QRTDataLog& item);

    ExportMonitor& m_monitor;
    RunSettings m_settings;
    std::shared_ptr<Location> m_destination;
};

} // namespace qrt7700
} // namespace vtx
