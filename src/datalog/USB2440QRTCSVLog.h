#pragma once

#include "locations/LocationItem.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vtx::qrt7700 {

// A CSV file an earlier conversion wrote. Its header lines tell which logger
// model and serial number recorded it, which the path rules need when the file
// is copied elsewhere. Nothing is read until one of them is asked for.
class USB2440QRTCSVLog : public LocationItem {
public:
    USB2440QRTCSVLog();

    // The header's value, read from the file first while it is still empty.
    std::string DeviceName() const override;
    std::string SerialNo() const override;
    // Reads the header of the CSV file at path; an empty path means the
    // item's own file, a relative one lies in the item's folder. A missing,
    // unreadable or directory path leaves the fields as they were.
    void Load(const std::string& path) override;
    // Takes one header line (without its line end) into the fields; true when
    // the line is the column-label row that ends the header.
    bool ParseLine(std::string_view line);
    // Copies the CSV file (see ItemFileCopy); its own file is refused.
    bool SaveAs(const std::string& target) override;
    // Deletes the CSV file; true also when it was already gone. A file that
    // is no longer the one listed (Unchanged) is not deleted.
    bool DeleteFiles() override;

    const std::string& SettingsName() const { return m_header.settingsName; }
    const std::string& StartTime() const { return m_header.startTime; }
    std::uint32_t PreTriggerCount() const { return m_header.preTriggerCount; }
    // Scans per second; -1.0 for an externally paced recording.
    double PreTriggerRate() const { return m_header.preTriggerRate; }
    std::uint32_t PostTriggerCount() const { return m_header.postTriggerCount; }
    double PostTriggerRate() const { return m_header.postTriggerRate; }

private:
    struct Header {
        std::string settingsName;
        std::string deviceName;
        std::string serialNo;
        std::string startTime;
        std::uint32_t preTriggerCount = 0;
        double preTriggerRate = 0.0;
        std::uint32_t postTriggerCount = 0;
        double postTriggerRate = 0.0;
    };

    // The header is read on demand by the const accessors, so it is mutable.
    void ReadHeader(const std::string& path) const;
    static bool TakeLine(Header& header, std::string_view line);

    mutable Header m_header;
};

} // namespace vtx::qrt7700
