#pragma once

#include "datalog/DataLog.h"
#include "logger/Calibration.h"
#include "logger/USB2440QRTConfig.h"

#include <cstdint>
#include <string>
#include <vector>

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
    // settings name of a data file.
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
    ScanItems::const_iterator ScanItemsStart() const { return m_scanItems.begin(); }
    ScanItems::const_iterator ScanItemsEnd() const { return m_scanItems.end(); }
    // Whole scan records in a file of that many bytes; a last scan cut short
    // by the end of the file is not one.
    std::uint64_t ScanCount(std::uint64_t fileBytes) const;

private:
    ScanItems m_scanItems;
    std::uint32_t m_scanSize = 0;
    std::int64_t m_triggerOffset = 0;  // from the file's creation to the trigger, in 100 ns
    CalibrationMap m_calFactors;
    bool m_configExtracted = false;
};

} // namespace vtx::qrt7700
