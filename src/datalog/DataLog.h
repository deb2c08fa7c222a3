#pragma once

#include "locations/LocationItem.h"
#include "logger/Config.h"
#include "logger/eTimeStampType.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vtx {

class Location;
class PathBuilder;

// A logger's data file ("*.dat", with its event file ".evt" beside it): the
// settings it was recorded with, the time base of its scans, the logger that
// recorded it, and where its conversion goes. The settings are decoded from
// the file on first need by the logger family's item.
class DataLog : public LocationItem {
public:
    DataLog();

    void DestFileNameSafeSet(const std::string& name) override;
    void DestDirectorySafeSet(const std::string& directory) override;
    // The model name of the product id once settings are present; empty
    // before, and for a product id the program has no name for.
    std::string DeviceName() const override;
    std::string SerialNo() const override { return m_serialNo; }
    // Copies the recording. A target that is an existing folder (or empty)
    // takes the item's stem without extension; a relative one lies in the
    // item's folder. A target named as a data file gets the event file's copy
    // beside it, and loses an event file of another recording that lay
    // there (ItemFileCopy::SaveRecordingAs). The copies keep the recording's
    // creation time and replace what was there only when all is done, as one
    // change. The item's own files, by whatever spelling or link, are refused.
    bool SaveAs(const std::string& target) override;
    // The files there are that SaveAs to target would replace or remove.
    std::vector<std::string> SaveAsReplaces(const std::string& target);
    // Deletes the data file and its event file. What was deleted stays
    // deleted when the second deletion fails. Nothing is deleted when the
    // file is no longer the one listed (Unchanged).
    bool DeleteFiles() override;

    // The event file beside the data file: same path, extension "evt" in any
    // letter case (EventFile::Of).
    std::string EventFilePath() const;

    // Converts the file; nothing to convert here.
    virtual bool ExportData() { return false; }
    // The settings, decoded from the file first when there are none.
    virtual std::shared_ptr<vtx::Config> GetConfig();
    // Decodes the settings from the file; an item of no logger family has none.
    virtual std::shared_ptr<vtx::Config> ExtractConfig() { return {}; }
    // Sets the start time to the data file's creation time; false when the
    // file cannot be examined. A creation time the 64-bit count cannot hold
    // leaves the start at 0 and TimesFit() false.
    virtual bool SetStartDateTime();

    std::uint32_t PID() const { return m_pid; }
    void PID(std::uint32_t pid) { m_pid = pid; }
    void SerialNo(const std::string& serialNo) { m_serialNo = serialNo; }
    std::uint32_t DataStart() const { return m_dataStart; }
    void DataStart(std::uint32_t offset) { m_dataStart = offset; }
    std::int64_t StartDateTime() const { return m_startDateTime; }
    void StartDateTime(std::int64_t time) { m_startDateTime = time; }
    // False when the start, or a time the file's creation time puts before
    // the scans, lies beyond the 64-bit count: its time stamps would be wrong.
    bool TimesFit() const { return m_timesFit; }
    void TimesFit(bool fit) { m_timesFit = fit; }
    // Index 0 is the pre-trigger period, 1 the post-trigger period; in 100 ns.
    std::int64_t ScanPeriod(int index) const;
    void ScanPeriod(int index, std::int64_t period);

    // The settings as they are, possibly none. Data files of the same
    // settings may be given one shared settings object.
    std::shared_ptr<vtx::Config> Config() const { return m_config; }
    void Config(const std::shared_ptr<vtx::Config>& config) { m_config = config; }
    // The settings image as the file's header holds it, kept when the header
    // is decoded; none before, and for a header that could not be decoded.
    // Recordings whose images are equal word for word have the same settings,
    // which an equal GUID alone does not prove. A byte count of 0 forgets it.
    void Image(const std::uint16_t* words, std::uint32_t byteCount);
    const vtx::Config::ImagePtr& Image() const { return m_image; }
    // True when the item holds an image equal word for word to the given one.
    bool SameImage(const vtx::Config::ImagePtr& image) const;

    // The time stamp of converted lines, kept by the settings. Without
    // settings, or for a code the program does not know, it is None.
    eTimeStampType TimeStampType() const;
    void TimeStampType(eTimeStampType type);

    // The data folder the registry names for the recording logger, or none.
    // The first one found lends the item its path rules.
    std::shared_ptr<Location> Destination();
    // Makes the location the default for the recording logger and takes its
    // path rules; an empty pointer only forgets the logger's default.
    void Destination(const std::shared_ptr<Location>& location);
    void PathBuilderSet(const std::shared_ptr<vtx::PathBuilder>& rules);
    // The adopted rules, default ones until some are adopted.
    const vtx::PathBuilder& PathRules();
    // Output path relative to the destination for a source path, by the
    // adopted rules (default rules until some are adopted).
    std::string BuildDestPath(const std::string& relativeSource);
    // Full path of the CSV file a conversion writes.
    std::string DestPath();
    // The CSV file's path below its destination, cached.
    std::string RelativeDestination();

    const std::string& DestFileName() const { return m_destFileName; }
    // An absolute path also sets the directory; an extension also sets the
    // destination extension.
    void DestFileName(const std::string& path);
    const std::string& DestDirectory() const { return m_destDirectory; }
    // A path naming an existing file stores that file's folder.
    void DestDirectory(const std::string& path);
    const std::string& DestExtension() const { return m_destExtension; }
    void DestExtension(const std::string& extension) { m_destExtension = extension; }

private:
    std::string WithDestExtension(const std::string& path) const;

    vtx::Config::ImagePtr m_image;
    std::uint32_t m_dataStart = 0;
    std::shared_ptr<vtx::Config> m_config;
    std::string m_destFileName;
    std::string m_destDirectory;
    std::string m_destExtension = ".csv";
    std::string m_relativeDestinationCache;
    std::uint32_t m_pid = 0;
    mutable std::string m_deviceName;
    std::string m_serialNo;
    std::int64_t m_startDateTime = 0;
    bool m_timesFit = true;
    std::array<std::int64_t, 2> m_scanPeriod{};
    std::shared_ptr<vtx::PathBuilder> m_pathBuilder;
    bool m_pathBuilderAdopted = false;
};

} // namespace vtx
