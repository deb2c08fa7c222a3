#include "datalog/CSVExport.h"

#include "datalog/BlockFormatter.h"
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
#include <thread>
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

// Threads that build lines while the caller reads and writes: enough to keep
// up with the writes even where every value misses the caches, and at least
// one core left to the rest of the machine.
unsigned LineWorkers()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 1 ? std::min(cores - 1, 5u) : 0;
}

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
    std::int64_t time = item.TimeStampType() == eTimeStampType::RelativeToStart ? 0 : item.StartDateTime();
    BlockFormatter::Timing timing;
    timing.preScans = scan.preScanCount;
    timing.prePeriod = item.ScanPeriod(0);
    timing.postPeriod = item.ScanPeriod(1);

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
        const std::uint64_t blockScans = std::clamp<std::uint64_t>(total / 100, 1, MaxBlockScans);
        bool sound = output.Write(item.ScanHeader()) && data.Seek(item.DataStart());
        monitor.Progress(0, displayName);

        // Blocks are read and written here, in order, one read and one write
        // each; their lines are built meanwhile on other threads.
        BlockFormatter blocks(item, timing, blockScans, total > blockScans ? LineWorkers() : 0);
        std::uint64_t read = 0;
        std::uint64_t written = 0;
        while (sound) {
            while (!data.AtEnd() && read < total && !monitor.CancelRequested()) {
                BlockFormatter::Block* block = blocks.Free();
                if (!block)
                    break;
                block->scans = data.Read(block->words.data(), std::min(blockScans, total - read));
                if (block->scans == 0) {
                    blocks.Release(block);
                    break;
                }
                block->firstScan = read;
                block->firstTime = time;
                time = timing.After(time, read, block->scans);
                read += block->scans;
                blocks.Submit(block);
            }
            BlockFormatter::Block* block = blocks.Take();
            if (!block)
                break;
            sound = output.Write(block->text.get(), block->length);
            written += block->scans;
            blocks.Release(block);
            percent = Percent(written, total);
            monitor.Progress(percent, displayName);
            if (monitor.CancelRequested())
                break;
        }
        // A failed write or close leaves a file that is not what it claims
        // to be: like an output that cannot be opened, it stops the run. A
        // data file that cannot be read to its end fails alone.
        const bool closed = output.Close();
        result.cancelRun = !closed;
        result.written = sound && closed && !data.Failed();
    }
    if (monitor.CancelRequested()) {
        result.cancelRun = true;
        result.written = false;
    }
    monitor.Progress(result.written ? 100 : percent, displayName);
    return result;
}

} // namespace vtx::qrt7700
