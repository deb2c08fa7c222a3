#include "datalog/CSVExport.h"

#include "datalog/ExportMonitor.h"
#include "datalog/ExportOutput.h"
#include "datalog/ExportPrompts.h"
#include "datalog/RecordReader.h"
#include "datalog/USB2440QRTDataLog.h"
#include "logger/USB2440QRTConfig.h"
#include "platform/PathText.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace vtx::qrt7700 {

namespace {

// Scans of a file: the header's counts, else as many whole scans as lie past
// the data start.
std::uint64_t TotalScans(const USB2440QRTDataLog& item, const USB2440QRTConfig::_DAQSCAN_& scan,
                         std::uint64_t fileBytes)
{
    if (item.ScanSize() == 0)
        return 0;
    const std::int64_t counted = scan.preScanCount + scan.postScanCount;
    if (scan.preScanCount >= 0 && scan.postScanCount >= 0 && counted > 0)
        return static_cast<std::uint64_t>(counted);
    return item.ScanCount(fileBytes);
}

// done <= total; no file holds the 2^57 scans that would overflow the product.
int Percent(std::uint64_t done, std::uint64_t total)
{
    return total == 0 ? 100 : static_cast<int>(done * 100 / total);
}

// Opens the CSV output, asking before an existing file is replaced. False
// when the run must stop: declined, refused, or not to be opened.
bool OpenOutput(USB2440QRTDataLog& item, ExportOutput& output)
{
    const std::string path = item.DestPath();
    if (!item.IsUsableOutput(path)) {
        ExportPrompts::CannotOpen(path);
        return false;
    }
    std::error_code ignored;
    std::filesystem::create_directories(PathText::Parent(path), ignored);
    if (std::filesystem::exists(path, ignored) && !ExportPrompts::ConfirmReplace(path))
        return false;
    if (!output.Open(path)) {
        ExportPrompts::CannotOpen(path);
        return false;
    }
    return true;
}

// Where the scans of a file stand while they are converted.
struct ScanClock {
    std::int64_t time = 0;
    std::int64_t preScans = 0;
    std::int64_t prePeriod = 0;
    std::int64_t postPeriod = 0;
};

} // namespace

CSVExport::Result CSVExport::Export(USB2440QRTDataLog& item, const std::string& displayName, ExportMonitor& monitor)
{
    Result result;
    if (!item.Config())
        item.Load(item.FilePath());
    const auto config = std::dynamic_pointer_cast<USB2440QRTConfig>(item.Config());
    if (!config)
        return result;

    item.SetupScanItems(config->ScanList());
    const USB2440QRTConfig::_DAQSCAN_ scan = *config->DAQScan();
    ScanClock clock;
    clock.time = item.TimeStampType() == eTimeStampType::RelativeToStart ? 0 : item.StartDateTime();
    clock.preScans = scan.preScanCount;
    clock.prePeriod = item.ScanPeriod(0);
    clock.postPeriod = item.ScanPeriod(1);

    result.eventsConverted = item.ExportEventLog();
    if (!result.eventsConverted) {
        result.cancelRun = true;
        return result;
    }

    int percent = 0;
    RecordReader data(std::max<std::size_t>(item.ScanSize(), 1));
    if (data.Open(item.FilePath())) {
        ExportOutput output;
        if (!OpenOutput(item, output)) {
            result.cancelRun = true;
            return result;
        }
        const std::uint64_t total = TotalScans(item, scan, data.Size());
        std::uint64_t block = std::clamp<std::uint64_t>(total / 100, 1, MaxBlockScans);
        bool sound = output.Write(item.ScanHeader()) && data.Seek(item.DataStart());
        monitor.Progress(0, displayName);

        // One block of scans and its text: one read, one write.
        std::vector<unsigned char> words(block * item.ScanSize());
        std::vector<char> text(block * item.MaxLineLength());
        std::uint64_t n = 0;
        while (sound && !data.AtEnd() && n < total && !monitor.CancelRequested()) {
            block = std::min(block, total - n);
            const std::size_t scans = data.Read(words.data(), block);
            if (data.Failed()) {
                sound = false;
                break;
            }
            const unsigned char* cursor = words.data();
            char* end = text.data();
            for (std::size_t i = 0; i < scans; ++i, ++n) {
                item.BuildCSVLine(static_cast<std::int64_t>(n), clock.time, cursor, end);
                clock.time += static_cast<std::int64_t>(n) < clock.preScans ? clock.prePeriod : clock.postPeriod;
            }
            sound = output.Write(text.data(), static_cast<std::size_t>(end - text.data()));
            percent = Percent(n, total);
            monitor.Progress(percent, displayName);
        }
        // A failed write or close leaves a file that is not what it claims
        // to be: like an output that cannot be opened, it stops the run. A
        // data file that cannot be read to its end fails alone.
        const bool closed = output.Close();
        result.cancelRun = !closed;
        result.written = sound && closed;
    }
    if (monitor.CancelRequested()) {
        result.cancelRun = true;
        result.written = false;
    }
    monitor.Progress(result.written ? 100 : percent, displayName);
    return result;
}

} // namespace vtx::qrt7700
