#pragma once

#include <string>
#include <utility>

namespace vtx {
class DataLog;
class ExportMonitor;
} // namespace vtx

namespace Tallix {

// Converts one data file for the conversion worker. Called on the worker's
// thread; the monitor takes the file's progress, under the file's display
// name, and tells of a cancellation.
class FileExporter {
public:
    enum class Outcome {
        Converted,  // written to its end
        Skipped,    // nothing written: the data file could not be read
        Failed,     // the conversion broke off; the run goes on
        StopRun,    // the user declined, cancelled, or an output cannot be written: stop the whole run
    };

    // The outcome, and why a file was not converted when there is more to
    // say than the user knows already (not after a cancel, a question or an
    // error box). After a cancel that kept a file holding only some of the
    // scans, cutShort tells of it.
    struct Result {
        Result(Outcome outcome, std::string reason = {}) : outcome(outcome), reason(std::move(reason)) {}
        Outcome outcome;
        std::string reason;
        std::string cutShort;
    };

    virtual ~FileExporter() = default;
    virtual Result Export(vtx::DataLog& log, const std::string& displayName, vtx::ExportMonitor& monitor) = 0;
};

} // namespace Tallix
