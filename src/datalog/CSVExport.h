#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vtx {

class ExportMonitor;

namespace qrt7700 {

class USB2440QRTDataLog;

// Converts one data file: opens it, converts its event file (none when the
// data file cannot be opened), then writes the CSV file with the header
// lines and one line per scan, read and written in blocks of scans
// with progress after each block and a cancellation honoured between blocks.
// It streams: memory stays bounded whatever the size of the file and whatever
// its header describes. Both outputs are written to temporary files that
// replace the outputs together, only when the CSV file is complete or the
// user cancelled (it then holds the whole blocks written by then): a file
// that fails leaves no output of its own and keeps any earlier outputs as
// they were.
class CSVExport {
public:
    struct Result {
        // The outputs put in place, the event file's conversion first; none
        // when the file failed.
        std::vector<std::string> outputs;
        // The CSV file was written to its end and closed cleanly.
        bool written = false;
        // The whole run must stop: cancelled, a replacement declined, an
        // output that cannot be opened or written, or a failed event file.
        bool cancelRun = false;
        // Why the file was not converted, naming the file concerned unless
        // it is the data file ("log00001.csv: No space left on device").
        // Empty when nothing failed, and when the user cancelled or declined
        // a replacement.
        std::string failure;
        // The user knows already: a box told that an output cannot be
        // opened, or the user declined a replacement.
        bool told = false;
        // Scans whose lines the CSV file received.
        std::uint64_t scansWritten = 0;
        // After a cancel that kept a CSV file with only some of the scans,
        // what the user is told of it ("log00001.csv holds the first 500 of
        // 1000 scans: the conversion was cancelled."); empty otherwise.
        std::string cutShort;
    };

    // Why a file is refused before any output when the creation time puts
    // the time of its start, its trigger or a scan beyond the 64-bit count.
    static constexpr char kTimesOutOfRange[] = "its creation time puts its scan times out of range";

    // Blocks hold at most this many scans; a file gives about 100 blocks.
    static constexpr std::uint64_t MaxBlockScans = 10000;

    CSVExport() = delete;

    // Questions and error boxes go through the model's prompter. A data file
    // that cannot be read, whose settings are not of the logger family, whose
    // lines need more memory than there is, whose scan times leave the 64-bit
    // count, or that changed between its opening and the end of its scans
    // (size, times or identity: "changed while being converted"), fails
    // without a message and without stopping the run.
    static Result Export(USB2440QRTDataLog& item, const std::string& displayName, ExportMonitor& monitor);
};

} // namespace qrt7700
} // namespace vtx
