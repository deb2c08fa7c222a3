#pragma once

#include <cstdint>
#include <string>

namespace vtx {

class ExportMonitor;

namespace qrt7700 {

class USB2440QRTDataLog;

// Converts one data file: its event file first, then the CSV file with the
// header lines and one line per scan, read and written in blocks of scans
// with progress after each block and a cancellation honoured between blocks.
// It streams: memory stays bounded whatever the size of the file.
class CSVExport {
public:
    struct Result {
        // The event file was converted, or there was none.
        bool eventsConverted = false;
        // The CSV file was written to its end and closed cleanly.
        bool written = false;
        // The whole run must stop: cancelled, a replacement declined, an
        // output that cannot be opened or written, or a failed event file.
        bool cancelRun = false;
    };

    // Blocks hold at most this many scans; a file gives about 100 blocks.
    static constexpr std::uint64_t MaxBlockScans = 10000;

    CSVExport() = delete;

    // Questions and error boxes go through the model's prompter. A data file
    // that cannot be read, or whose settings are not of the logger family,
    // fails without a message and without stopping the run.
    static Result Export(USB2440QRTDataLog& item, const std::string& displayName, ExportMonitor& monitor);
};

} // namespace qrt7700
} // namespace vtx
