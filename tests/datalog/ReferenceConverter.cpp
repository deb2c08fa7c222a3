/*
 * Converts a data file to CSV the plain way, for tests to compare with the program's export.
 * ConvertFile makes sure the item has its settings and builds the column groups from the scan
 * list. It writes the header lines, then reads the data one scan at a time from DataStart and
 * hands each record to ScanLine with the running time. The time stamp type is read back after
 * external pacing may have set it to None, so the header's labels and every scan line agree on it.
 */
#include "ReferenceConverter.h"

#include "ReferenceScanLine.h"

#include "datalog/USB2440QRTDataLog.h"
#include "logger/USB2440QRTConfig.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <vector>

namespace vtx::reference {

namespace {

std::string Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats into a fixed 512-byte buffer, so vsnprintf cuts any longer result to 511 characters.
std::string Printed(const char* format, ...)
{
    char buffer[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return buffer;
}

} // namespace

bool ConvertFile(qrt7700::USB2440QRTDataLog& item, const std::string& outputPath)
{
    // Settings are read from the file only when the item has none yet. A load that gives no
    // USB2440QRTConfig ends in false below.
    if (!item.Config())
        item.Load(item.FilePath());
    const auto config = std::dynamic_pointer_cast<qrt7700::USB2440QRTConfig>(item.Config());
    if (!config)
        return false;
    item.SetupScanItems(config->ScanList());
    const auto scan = *config->DAQScan();
    const bool external = scan.pacerUnits == eDAQPacing::External;
    // Relative stamps count from zero, other types from the recording's start time, and each scan
    // adds its period further down.
    std::int64_t time = item.TimeStampType() == eTimeStampType::RelativeToStart ? 0 : item.StartDateTime();
    if (external)
        item.TimeStampType(eTimeStampType::None);
    const auto type = static_cast<std::int32_t>(item.TimeStampType());

    std::string header = "Settings: NA\r\n";
    header += "Device: " + item.DeviceName() + "\r\n";
    header += "Serial No: " + item.SerialNo() + "\r\n";
    header += "Start Time: " + StartTime(item.StartDateTime()) + "\r\n";
    header += Printed("Pre-Trigger Scan Count: %" PRId64 "\r\n", scan.preScanCount);
    header += external ? std::string("Pre-Trigger Scan Rate(Hz): External\r\n")
                       : Printed("Pre-Trigger Scan Rate(Hz): %g\r\n", scan.prePacerRate);
    header += Printed("Post-Trigger Scan Count: %" PRId64 "\r\n", scan.postScanCount);
    header += external ? std::string("Post-Trigger Scan Rate: External\r\n")
                       : Printed("Post-Trigger Scan Rate: %g\r\n", scan.postPacerRate);
    const std::string notes = config->Description();
    header += "Notes: " + (notes.empty() ? std::string("None") : notes) + "\r\n\r\n";
    // With a time stamp column, the descriptor line gets one extra empty field so its entries sit
    // under the labels: ", , D" against "Scan#, Scan Time, L".
    std::string descriptors = type != 0 ? ", " : "";
    std::string labels = type != 0 ? "Scan#, Scan Time" : "Scan#";
    std::vector<ScanColumn> columns;
    for (auto it = item.ScanItemsStart(); it != item.ScanItemsEnd(); ++it) {
        descriptors += ", " + it->descriptor;
        labels += ", " + it->label;
        columns.push_back({it->words, it->kind, it->slope, it->offset, it->maxValue, it->minValue, it->format});
    }
    header += descriptors + "\r\n" + labels + "\r\n";

    std::FILE* data = std::fopen(item.FilePath().c_str(), "rb");
    if (!data)
        return false;
    std::FILE* output = std::fopen(outputPath.c_str(), "wb");
    if (!output) {
        std::fclose(data);
        return false;
    }
    bool sound = std::fwrite(header.data(), 1, header.size(), output) == header.size();

    const std::size_t scanSize = item.ScanSize();
    std::uint64_t total = 0;
    if (scanSize != 0) {
        // The settings' pre and post counts win when their sum is positive; otherwise the number
        // of whole scans that fit in the file is used. With no scan items nothing is read.
        const std::int64_t counted = scan.preScanCount + scan.postScanCount;
        std::fseek(data, 0, SEEK_END);
        const auto fileBytes = static_cast<std::uint64_t>(std::ftell(data));
        total = counted > 0 ? static_cast<std::uint64_t>(counted) : item.ScanCount(fileBytes);
    }
    std::fseek(data, static_cast<long>(item.DataStart()), SEEK_SET);
    std::vector<unsigned char> record(scanSize);
    for (std::uint64_t n = 0; sound && n < total; ++n) {
        // A short read at end of file is not a failure; a read error is caught by ferror below.
        if (std::fread(record.data(), 1, scanSize, data) != scanSize)
            break;
        const std::string line = ScanLine(columns, static_cast<std::int64_t>(n), time, type, record.data());
        sound = std::fwrite(line.data(), 1, line.size(), output) == line.size();
        // Pre-trigger scans advance by period 0 and the rest by period 1. With preScanCount 2,
        // scan 2 is stamped two pre-trigger periods after the start, and scan 3 one post-trigger
        // period after that.
        time += static_cast<std::int64_t>(n) < scan.preScanCount ? item.ScanPeriod(0) : item.ScanPeriod(1);
    }
    sound = !std::ferror(data) && sound;
    std::fclose(data);
    // False if the input reported an error, a write came up short, or closing the output failed.
    return std::fclose(output) == 0 && sound;
}

} // namespace vtx::reference
