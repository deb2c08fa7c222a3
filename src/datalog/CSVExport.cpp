#include "datalog/CSVExport.h"

#include "datalog/BlockFormatter.h"
#include "datalog/ExportMonitor.h"
#include "datalog/ExportPrompts.h"
#include "datalog/RecordReader.h"
#include "datalog/USB2440QRTDataLog.h"
#include "logger/USB2440QRTConfig.h"
#include "platform/AtomicFile.h"
#include "platform/PathText.h"
#include "platform/TemporarySweep.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>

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

std::string Reason(const std::string& path, const std::string& error)
{
    return PathText::Leaf(path) + ": " + error;
}

// Opens the CSV output, asking before an existing file is replaced. False
// when the run must stop: declined, refused, or not to be opened; failure
// then tells why unless the user declined.
bool OpenOutput(USB2440QRTDataLog& item, const std::string& path, AtomicFile& output, std::string& failure)
{
    if (!item.IsUsableOutput(path)) {
        ExportPrompts::CannotOpen(path);
        failure = Reason(path, ExportPrompts::kUnusableOutput);
        return false;
    }
    std::error_code ignored;
    std::filesystem::create_directories(PathText::Parent(path), ignored);
    // Cleared before the question, so that a declined one leaves no such file; once, not again by Open.
    TemporarySweep sweep;
    sweep.Clear(PathText::Parent(path));
    if (std::filesystem::exists(path, ignored) && !ExportPrompts::ConfirmReplace(path))
        return false;
    if (!output.Open(&sweep)) {
        ExportPrompts::CannotOpen(path);
        failure = Reason(output.Target(), output.Error());
        return false;
    }
    return true;
}

// Threads that build lines while the caller reads and writes: enough to keep
// up with the writes even where every value misses the caches. The caller
// mostly waits on its writes, so a worker for each CPU this process may use
// (up to five) keeps every one of them busy; on a single CPU the lines are
// built between the writes instead.
unsigned LineWorkers()
{
    cpu_set_t usable;
    CPU_ZERO(&usable);
    const unsigned cpus = ::sched_getaffinity(0, sizeof usable, &usable) == 0
                              ? static_cast<unsigned>(CPU_COUNT(&usable))
                              : std::thread::hardware_concurrency();
    return cpus > 1 ? std::min(cpus, 5u) : 0;
}

// Reads the scans from the data file's data start and writes their lines
// after the header, block by block, until the end of the scans, a failure or
// a cancellation. The scans are those the file held when it was opened
// (fileBytes long): scans added since are left out, and a file that ends
// before them fails. Returns the percent done.
int WriteScans(USB2440QRTDataLog& item, const USB2440QRTConfig::_DAQSCAN_& scan, const std::string& displayName,
               ExportMonitor& monitor, RecordReader& data, std::uint64_t fileBytes, AtomicFile& output,
               CSVExport::Result& result)
{
    std::int64_t time = item.TimeStampType() == eTimeStampType::RelativeToStart ? 0 : item.StartDateTime();
    BlockFormatter::Timing timing;
    timing.preScans = scan.preScanCount;
    timing.prePeriod = item.ScanPeriod(0);
    timing.postPeriod = item.ScanPeriod(1);

    const std::uint64_t total = TotalScans(item, scan, fileBytes);
    const std::uint64_t held = item.ScanCount(fileBytes);
    const std::uint64_t expected = std::min(total, held);
    // A block never holds more scans than the file: a header may claim
    // billions of them.
    const std::uint64_t wanted = std::min(std::clamp<std::uint64_t>(total / 100, 1, CSVExport::MaxBlockScans),
                                          std::max<std::uint64_t>(held, 1));
    if (!output.Write(item.ScanHeader())) {
        result.failure = Reason(output.Target(), output.Error());
        return 0;
    }
    if (!data.Seek(item.DataStart())) {
        result.failure = data.Error();
        return 0;
    }
    monitor.Progress(0, displayName);

    // Blocks are read and written here, in order, one read and one write
    // each; their lines are built meanwhile on other threads.
    BlockFormatter blocks(item, timing, wanted, total > wanted ? LineWorkers() : 0);
    const std::uint64_t blockScans = blocks.BlockScans();
    std::uint64_t read = 0;
    std::uint64_t written = 0;
    int percent = 0;
    for (;;) {
        while (!data.AtEnd() && read < expected && !monitor.CancelRequested()) {
            BlockFormatter::Block* block = blocks.Free();
            if (!block)
                break;
            block->scans = data.Read(block->words.data(), std::min(blockScans, expected - read));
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
        if (!output.Write(block->text.get(), block->length)) {
            result.failure = Reason(output.Target(), output.Error());
            return percent;
        }
        written += block->scans;
        blocks.Release(block);
        percent = Percent(written, total);
        monitor.Progress(percent, displayName);
        if (monitor.CancelRequested())
            break;
    }
    // A data file that cannot be read to its end fails alone, and so does one
    // cut short while it was read.
    if (data.Failed())
        result.failure = data.Error();
    else if (data.AtEnd() && read < expected)
        result.failure = "changed while being converted";
    return percent;
}

} // namespace

CSVExport::Result CSVExport::Export(USB2440QRTDataLog& item, const std::string& displayName, ExportMonitor& monitor)
{
    Result result;
    int percent = 0;
    try {
        if (!item.Config())
            item.Load(item.FilePath());
        const auto config = std::dynamic_pointer_cast<USB2440QRTConfig>(item.Config());
        if (!config) {
            result.failure = "no logger settings";
            return result;
        }
        item.SetupScanItems(config->ScanList());
        const USB2440QRTConfig::_DAQSCAN_ scan = *config->DAQScan();

        // The data file is opened first: one that cannot be converted gets
        // no event file either.
        RecordReader data(std::max<std::size_t>(item.ScanSize(), 1));
        if (!data.Open(item.FilePath())) {
            result.failure = data.Error();
        } else {
            const std::uint64_t fileBytes = data.Size();
            result.eventsConverted = item.ExportEventLog(result.failure);
            if (!result.eventsConverted) {
                result.cancelRun = true;
                return result;
            }
            const std::string path = item.DestPath();
            AtomicFile output(path);
            if (!OpenOutput(item, path, output, result.failure)) {
                result.cancelRun = true;
                return result;
            }
            percent = WriteScans(item, scan, displayName, monitor, data, fileBytes, output, result);
            // A cancelled file keeps the whole blocks written by then.
            if (result.failure.empty() && !output.Commit(AtomicFile::Sync::None))
                result.failure = Reason(output.Target(), output.Error());
            result.written = result.failure.empty();
            // An output that cannot be written, like one that cannot be
            // opened, stops the run; the data file's own failure does not.
            result.cancelRun = !output.Error().empty();
        }
    } catch (const std::bad_alloc&) {
        // A header may describe lines no memory holds; the file fails alone.
        result.failure = std::generic_category().message(ENOMEM);
        result.written = false;
    }
    if (monitor.CancelRequested()) {
        result.cancelRun = true;
        result.written = false;
    }
    monitor.Progress(result.written ? 100 : percent, displayName);
    return result;
}

} // namespace vtx::qrt7700
