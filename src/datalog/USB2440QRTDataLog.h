#pragma once

#include "datalog/DataLog.h"
#include "datalog/ScanLineFormatter.h"
#include "datalog/TimeStampFormatter.h"
#include "logger/Calibration.h"
#include "logger/USB2440QRTConfig.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vtx {
class AtomicFile;
}

namespace vtx::qrt7700 {

// A data file of the logger family. Its header is the settings image the
// logger recorded with, carrying also the logger's product id, serial number,
// calibration and trigger offset, and ended by a word whose high byte is 0xFF;
// scan records of 16-bit little-endian words follow it up to the end of the file.
class USB2440QRTDataLog : public DataLog {
public:
    // One value of a scan record and the CSV column(s) it becomes.
    struct _SCAN_ITEM_ {
        std::uint16_t words = 1;  // 2 for a 32-bit counter, low word first
        // Units code of an analog channel, number format of a counter or port.
        std::int32_t kind = 0;
        double slope = 1.0;
        double offset = 0.0;
        double maxValue = 65535.0;
        double minValue = 0.0;
        std::string label;       // second header row; sixteen joined for a bitwise port
        std::string format = ", %d";  // printf-style layout of the value text(s)
        std::string descriptor;  // first header row; sixteen joined for a bitwise port
    };
    using ScanItems = std::vector<_SCAN_ITEM_>;

    // The header and its end word lie within this many bytes of the file.
    static constexpr std::uint32_t MaxHeaderBytes = 16384;

    USB2440QRTDataLog();

    // Decodes the header first while the item has no name, so lists show the
    // settings name of a data file; a header that does not decode is tried
    // once.
    std::string Name() const override;
    // Takes the settings from the item's own file; the path is not used.
    void Load(const std::string&) override;

    // The settings of the header, with the item's header values filled. None
    // for a missing file and for a header without its end word in the first
    // MaxHeaderBytes; default settings, and no header values, for a file that
    // cannot be read.
    std::shared_ptr<vtx::Config> ExtractConfig() override;
    using DataLog::SetStartDateTime;
    // Start time and scan periods from the file's creation time, the trigger
    // offset and the scan settings; false when the file cannot be examined.
    bool SetStartDateTime(USB2440QRTConfig& config);
    // Calibration of an analog channel in a range; the neutral pair when the
    // header gave none.
    _CAL_ CalFactors(std::int32_t chan, std::int32_t range) const;
    // Rebuilds the scan items and the scan size for a scan list.
    void SetupScanItems(const std::vector<USB2440QRTConfig::ScanEntry>& scanList);

    std::uint32_t ScanSize() const { return m_scanSize; }
    ScanItems::const_iterator ScanItemsStart() const { return Items().begin(); }
    ScanItems::const_iterator ScanItemsEnd() const { return Items().end(); }
    // Whole scan records in a file of that many bytes; a last scan cut short
    // by the end of the file is not one.
    std::uint64_t ScanCount(std::uint64_t fileBytes) const;

    // The CSV header: the recording's description lines, an empty line, the
    // descriptor row and the label row, each ended by CR LF. An externally
    // paced recording has no time base, so its settings' time-stamp type
    // becomes None first, for every data file that shares them.
    std::string ScanHeader();
    // Writes the CSV line of one scan at text and advances text past it; the
    // scan's words are read at scan, which advances past them (ScanSize()
    // bytes). text must have room for MaxLineLength() bytes.
    void BuildCSVLine(std::int64_t scanNumber, std::int64_t time, const unsigned char*& scan, char*& text);
    // The same with a clock of the caller's, so that several threads may build
    // the lines of one conversion at once; only after MaxLineLength() has
    // prepared the line formatter, and while neither the scan items nor the
    // time-stamp type change.
    void BuildCSVLine(std::int64_t scanNumber, std::int64_t time, const unsigned char*& scan, char*& text,
                      TimeStampFormatter& clock) const;
    // Room one line may need, from the scan items' widest texts. Prepares the
    // line formatter for the current scan items.
    std::size_t MaxLineLength();
    // Writes the time-stamp field of a scan line at text and advances text;
    // nothing for None and for codes that have no time stamp.
    void ExportTimeStamp(std::int64_t time, eTimeStampType type, char*& text);
    // Converts the event file beside the data file into output, a new file
    // for its CSV file that is not in place yet: the caller puts it in place
    // with the data file's CSV file, so that an earlier output is replaced
    // only when both are complete, or drops it. output stays empty when there
    // is no event file. True when there is no event file or it was converted
    // to its end; false when the user declines to replace the output (asked
    // by the prompter), the output cannot be opened (told by the prompter
    // too), the event file's creation time gives event times no 64-bit count
    // holds, the event file cannot be read or the output written to its end,
    // or the event file changed between its opening and its end (size, times
    // or identity). Except after a declined replacement, failure then tells
    // why, naming the file ("evt00001.csv: Permission denied"). told is set
    // when the user knows already: asked, or told by a box.
    bool ExportEventLog(std::unique_ptr<AtomicFile>& output, std::string& failure, bool& told);
    // Opens output, an AtomicFile of path, for a conversion, making its
    // folder first. An existing file is replaced only when the user agrees
    // (false, failure left empty, when not); a path IsUsableOutput refuses, a
    // folder that cannot be made and a file that cannot be opened are told by
    // the prompter and give false, failure naming the file, or the folder by
    // its path ("/data/QRT-00012345: Permission denied").
    bool OpenOutput(const std::string& path, AtomicFile& output, std::string& failure);
    // Where the event file's conversion goes: named by the destination's path
    // rules, or beside the CSV output when there is no destination, and never
    // onto the CSV output itself.
    std::string EventDestPath();
    // False for an output path that is relative or names the data file or
    // its event file: a conversion never writes onto its own source.
    bool IsUsableOutput(const std::string& path) const;

private:
    // What reading the header and converting the scans need. A listed file
    // whose header was never read does without: a folder of a hundred
    // thousand files lists them all.
    struct Conversion {
        ScanItems scanItems;
        CalibrationMap calFactors;
        // Built for the scan items on the first line a conversion writes.
        std::unique_ptr<ScanLineFormatter> lineFormatter;
        TimeStampFormatter timeStamps;
    };

    // Made on first use.
    Conversion& Converting();
    const ScanItems& Items() const;
    ScanLineFormatter& LineFormatter();

    std::uint32_t m_scanSize = 0;
    std::int64_t m_triggerOffset = 0;  // from the file's creation to the trigger, in 100 ns
    bool m_configExtracted = false;
    bool m_nameDecoded = false;
    std::unique_ptr<Conversion> m_conversion;
};

} // namespace vtx::qrt7700
