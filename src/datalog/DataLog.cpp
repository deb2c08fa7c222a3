/*
 * Implements the data-file item: settings decoded on first need, the header's settings image kept
 * with a checksum so recordings can be compared, a start time taken from the file's creation time,
 * and the path of the CSV output. When the locations manager names a data folder for the logger's
 * serial number, output paths are built under it by that folder's path rules, which the item
 * adopts. Otherwise the stored directory, file name and extension are joined. RelativeDestination
 * caches its result, and each setter of the directory clears that cache.
 */
#include "datalog/DataLog.h"

#include "datalog/ItemFileCopy.h"
#include "locations/Location.h"
#include "locations/LocationsManager.h"
#include "locations/PathBuilder.h"
#include "logger/Config.h"
#include "logger/DeviceType.h"
#include "platform/EventFile.h"
#include "platform/FileCreationTime.h"
#include "platform/PathText.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace vtx {

namespace {

// Each enumerator the program writes is listed; any other value of the enum falls out of the
// switch and gives false.
bool IsKnown(eTimeStampType type)
{
    switch (type) {
    case eTimeStampType::None:
    case eTimeStampType::RelativeToStart:
    case eTimeStampType::TimeOfDay:
    case eTimeStampType::DateAndTime:
    case eTimeStampType::SortableDateAndTime:
        return true;
    }
    return false;
}

} // namespace

DataLog::DataLog()
{
    FileExtension("dat");
    FileType(DATA_LOG);
}

void DataLog::DestFileNameSafeSet(const std::string& name)
{
    m_destFileName = name;
}

void DataLog::DestDirectorySafeSet(const std::string& directory)
{
    // The cached relative destination was derived from the old directory, so it must be dropped
    // with it.
    m_relativeDestinationCache.clear();
    m_destDirectory = directory;
}

std::string DataLog::DeviceName() const
{
    // The name is looked up only once settings exist and is then kept in the mutable cache; a
    // product id with no type leaves it empty, so the lookup is repeated on each call.
    if (m_deviceName.empty() && m_config) {
        if (const vtx::DeviceType* type = vtx::DeviceType::DT(static_cast<eDeviceType>(m_pid)))
            m_deviceName = type->Name();
    }
    return m_deviceName;
}

bool DataLog::SaveAs(const std::string& target)
{
    if (std::string reason = ItemFileCopy::SaveRecordingAs(*this, target); !reason.empty())
        return SaveFailed(std::move(reason));
    SaveSucceeded();
    return true;
}

std::vector<std::string> DataLog::SaveAsReplaces(const std::string& target)
{
    return ItemFileCopy::RecordingReplaces(*this, target);
}

bool DataLog::DeleteFiles()
{
    // Another recording under the listed name is not the one to delete.
    if (!Unchanged())
        return false;
    // The event file is removed only after the data file is gone. std::filesystem::remove reports
    // no error for a file that does not exist, so a recording without an event file still deletes
    // successfully.
    std::error_code error;
    fs::remove(FilePath(), error);
    if (error)
        return false;
    fs::remove(EventFilePath(), error);
    return !error;
}

std::string DataLog::EventFilePath() const
{
    return EventFile::Of(FilePath());
}

std::shared_ptr<vtx::Config> DataLog::GetConfig()
{
    // An item that decodes no settings keeps none, and decoding is tried again on the next call.
    if (!m_config)
        m_config = ExtractConfig();
    return m_config;
}

void DataLog::Image(const std::uint16_t* words, std::uint32_t byteCount)
{
    if (byteCount == 0) {
        m_image.reset();
        return;
    }
    // The count of 16-bit words is rounded up: 5 bytes give 2 + 1 = 3 words. The CRC below covers
    // only byteCount bytes, so the padding half of the last word is never checksummed.
    const std::uint32_t count = byteCount / 2 + byteCount % 2;
    auto copy = std::make_shared<std::uint16_t[]>(count);
    std::copy(words, words + count, copy.get());
    auto image = std::make_shared<vtx::Config::_Image_>();
    image->wordCount = count;
    image->buffer = std::move(copy);
    const std::vector<std::uint8_t> bytes = vtx::Config::ImageBytes(*image);
    image->crc = vtx::Config::Crc32(bytes.data(), byteCount);
    m_image = std::move(image);
}

bool DataLog::SameImage(const vtx::Config::ImagePtr& image) const
{
    const auto& a = m_image;
    const auto& b = image;
    // Word count and CRC reject most differing images cheaply; the word-by-word comparison settles
    // the rest. An item without an image never matches, not even another item without one.
    return a && b && a->wordCount == b->wordCount && a->crc == b->crc
           && std::equal(a->buffer.get(), a->buffer.get() + a->wordCount, b->buffer.get());
}

bool DataLog::SetStartDateTime()
{
    // An unreadable creation time returns false and leaves both the start and m_timesFit as they
    // were.
    const auto created = FileCreationTime::Of(FilePath());
    if (!created)
        return false;
    const auto start = FileCreationTime::ToFileTime(*created);
    m_timesFit = start.has_value();
    m_startDateTime = start.value_or(0);
    return true;
}

std::int64_t DataLog::ScanPeriod(int index) const
{
    // Indexes other than 0 and 1 read as 0, and writes to them are ignored.
    return index == 0 || index == 1 ? m_scanPeriod[index] : 0;
}

void DataLog::ScanPeriod(int index, std::int64_t period)
{
    if (index == 0 || index == 1)
        m_scanPeriod[index] = period;
}

eTimeStampType DataLog::TimeStampType() const
{
    // Header rows and scan lines must agree on whether a time column exists;
    // a code nobody writes would otherwise add the column but no values.
    if (!m_config || !IsKnown(m_config->TimeStamp()))
        return eTimeStampType::None;
    return m_config->TimeStamp();
}

void DataLog::TimeStampType(eTimeStampType type)
{
    if (m_config)
        m_config->TimeStamp(type);
}

std::shared_ptr<Location> DataLog::Destination()
{
    if (!m_config)
        m_config = ExtractConfig();
    auto location = LocationsManager::instance().DefaultDataLogDestination(SerialNo());
    // Rules are taken only from the first location found. Once any rules are adopted, here or
    // through PathBuilderSet, later lookups leave them as they are.
    if (location && !m_pathBuilderAdopted)
        PathBuilderSet(location->PathBuilder());
    return location;
}

void DataLog::Destination(const std::shared_ptr<Location>& location)
{
    // An empty location still clears the logger's default, then returns without touching the rules
    // or the directory.
    LocationsManager::instance().DefaultDataLogDestination(SerialNo(), location);
    if (!location)
        return;
    PathBuilderSet(location->PathBuilder());
    DestDirectory(PathText::Parent(PathText::Join(location->Path(), BuildDestPath(RelativePath()))));
}

void DataLog::PathBuilderSet(const std::shared_ptr<vtx::PathBuilder>& rules)
{
    m_pathBuilder = rules;
    m_pathBuilderAdopted = true;
}

const vtx::PathBuilder& DataLog::PathRules()
{
    // Default rules are made lazily and are not marked adopted, so Destination can still replace
    // them with a folder's rules.
    if (!m_pathBuilder)
        m_pathBuilder = std::make_shared<vtx::PathBuilder>();
    return *m_pathBuilder;
}

std::string DataLog::BuildDestPath(const std::string& relativeSource)
{
    return PathRules().GetDestPath(relativeSource, DeviceName(), SerialNo());
}

std::string DataLog::DestPath()
{
    if (const auto destination = Destination()) {
        const std::string path = PathText::ReplaceExtension(
            PathText::Join(destination->Path(), BuildDestPath(RelativePath())), m_destExtension);
        // The stored name and directory follow the last destination path computed.
        DestFileName(path);
        return path;
    }
    return PathText::ReplaceExtension(PathText::Join(m_destDirectory, m_destFileName), m_destExtension);
}

std::string DataLog::RelativeDestination()
{
    // An empty cache means not yet computed, so an empty result would be recomputed on every call.
    if (m_relativeDestinationCache.empty()) {
        if (Destination()) {
            m_relativeDestinationCache = PathText::ReplaceExtension(BuildDestPath(RelativePath()), m_destExtension);
        } else {
            const std::string path = DestPath();
            const auto owner = Loc().lock();
            const std::string root = owner ? PathText::TrimTrailingSeparators(owner->Path()) : std::string();
            // With root "/data" and path "/data/a/b.csv", the rest becomes "a/b.csv". A path equal
            // to the root, or one lying outside it, is kept whole.
            if (owner && !root.empty() && PathText::IsInside(path, root) && path.size() > root.size()) {
                std::string_view rest = std::string_view(path).substr(root.size());
                if (rest.front() == PathText::Separator)
                    rest.remove_prefix(1);
                m_relativeDestinationCache = rest;
            } else {
                m_relativeDestinationCache = path;
            }
        }
    }
    return m_relativeDestinationCache;
}

void DataLog::DestFileName(const std::string& path)
{
    if (PathText::IsAbsolute(path))
        DestDirectory(PathText::Parent(path));
    m_destFileName = PathText::Stem(path);
    const std::string extension = PathText::Extension(path);
    // The extension comes with its leading dot, which is dropped. A path without an extension
    // keeps the previous extension.
    if (!extension.empty())
        m_destExtension = extension.substr(1);
}

void DataLog::DestDirectory(const std::string& path)
{
    std::error_code error;
    // A missing path, or one whose check fails, counts as not a file and is stored as given.
    const bool isFile = fs::is_regular_file(path, error);
    m_relativeDestinationCache.clear();
    m_destDirectory = isFile ? PathText::Parent(path) : path;
}

} // namespace vtx
