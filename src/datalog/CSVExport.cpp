#include "datalog/CSVExport.h"

#include "datalog/BlockFormatter.h"
#include "datalog/ExportMonitor.h"
#include "datalog/ExportPrompts.h"
#include "datalog/RecordReader.h"
#include "datalog/USB2440QRTDataLog.h"
#include "logger/USB2440QRTConfig.h"
#include "platform/AtomicFile.h"
#include "platform/AtomicFileSet.h"
#include "platform/PathText.h"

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

// How the item's scans follow each other in time.
BlockFormatter::Timing TimingOf(const USB2440QRTDataLog& item, const USB2440QRTConfig::_DAQSCAN_& scan)
{
    BlockFormatter::Timing timing;
    timing.preScans = scan.preScanCount;
    timing.prePeriod = item.ScanPeriod(0);
    timing.postPeriod = item.ScanPeriod(1);
    return timing;
}

// Scans a complete conversion writes: those of the header that the file
// held when it was opened (fileBytes long).
std::uint64_t ExpectedScans(const USB2440QRTDataLog& item, const USB2440QRTConfig::_DAQSCAN_& scan,
                            std::uint64_t fileBytes)
{
    return std::min(TotalScans(item, scan, fileBytes), item.ScanCount(fileBytes));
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
// (fileBytes long); a file that changed since fails. Returns the percent
// done; result.scansWritten counts the scans whose lines were written.
int WriteScans(USB2440QRTDataLog& item, const USB2440QRTConfig::_DAQSCAN_& scan, const std::string& displayName,
               ExportMonitor& monitor, RecordReader& data, std::uint64_t fileBytes, AtomicFile& output,
               CSVExport::Result& result)
{
    std::int64_t time = item.TimeStampType() == eTimeStampType::RelativeToStart ? 0 : item.StartDateTime();
    const BlockFormatter::Timing timing = TimingOf(item, scan);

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
        result.scansWritten = written;
        blocks.Release(block);
        percent = Percent(written, total);
        monitor.Progress(percent, displayName);
        if (monitor.CancelRequested())
            break;
    }
    // A data file that cannot be read to its end fails alone, and so does one
    // changed (cut, grown, rewritten) while it was read.
    if (data.Failed())
        result.failure = data.Error();
    else if ((data.AtEnd() && read < expected) || data.Changed())
        result.failure = ExportPrompts::kChanged;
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
        } else if (const std::uint64_t fileBytes = data.Size();
                   !item.TimesFit() || !TimingOf(item, scan).Holds(item.StartDateTime(),
                                                                   ExpectedScans(item, scan, fileBytes))) {
            // Checked before any output: the time stamps would wrap.
            result.failure = kTimesOutOfRange;
        } else {
            // The event file is converted first, but its output is put in
            // place only with the CSV file's.
            std::unique_ptr<AtomicFile> events;
            if (!item.ExportEventLog(events, result.failure, result.told)) {
                result.cancelRun = true;
                return result;
            }
            const std::string path = item.DestPath();
            AtomicFile output(path);
            if (!item.OpenOutput(path, output, result.failure)) {
                result.told = true;
                result.cancelRun = true;
                return result;
            }
            percent = WriteScans(item, scan, displayName, monitor, data, fileBytes, output, result);
            // A cancelled file keeps the whole blocks written by then.
            if (result.failure.empty()) {
                AtomicFileSet outputs;
                if (events)
                    outputs.Replace(*events);
                outputs.Replace(output);
                if (outputs.Commit(AtomicFile::Sync::None)) {
                    if (events)
                        result.outputs.push_back(events->Target());
                    result.outputs.push_back(output.Target());
                } else {
                    result.failure = Reason(outputs.FailedPath(), outputs.Error());
                }
            }
            result.written = result.failure.empty();
            const std::uint64_t expected = ExpectedScans(item, scan, fileBytes);
            if (result.written && monitor.CancelRequested() && result.scansWritten < expected)
                result.cutShort = PathText::Leaf(output.Target()) + " holds the first "
                                  + std::to_string(result.scansWritten) + " of " + std::to_string(expected)
                                  + " scans: the conversion was cancelled.";
            // An output that cannot be written, like one that cannot be
            // opened, stops the run; the data file's own failure does not.
            result.cancelRun = !output.Error().empty() || (events && !events->Error().empty());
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
