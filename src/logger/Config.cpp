#include "logger/Config.h"

#include "locations/Location.h"
#include "locations/NoCase.h"
#include "locations/Prompter.h"
#include "logger/RecordCheck.h"
#include "logger/USB2440QRTConfig.h"
#include "platform/AtomicFile.h"
#include "platform/FileStamp.h"
#include "platform/PathText.h"

#include <boost/crc.hpp>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace vtx {

namespace {

bool IsDirectory(const std::string& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

// The extension must be exactly ".set": "LOG.SET" is not a settings file.
bool IsSettingsFileName(const fs::path& path)
{
    return PathText::Extension(path.filename().string()) == ".set";
}

// A folder's entries in name order (case-insensitive, then exact), so that
// "the first settings file" does not depend on the file system's order.
bool SortedEntries(const std::string& folder, std::vector<fs::directory_entry>& entries)
{
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(*it);
    if (error)
        return false;
    std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
        const std::string left = a.path().filename().string();
        const std::string right = b.path().filename().string();
        if (nocase_less_than(left, right))
            return true;
        return !nocase_less_than(right, left) && left < right;
    });
    return true;
}

bool IsRegularFile(const fs::directory_entry& entry)
{
    std::error_code error;
    return entry.is_regular_file(error);
}

bool IsRegularFile(const std::string& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// Gives why the folder is missing and cannot be made; empty when it is there.
std::string CreateFolder(const std::string& folder)
{
    if (IsDirectory(folder))
        return {};
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return error.message() + ": " + folder;
    return IsDirectory(folder) ? std::string() : "Not a directory: " + folder;
}

// The reason a save gives for an error thrown while saving.
std::string ThrownReason()
{
    try {
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "Unexpected error";
    }
}

} // namespace

Config::Config(const Config& other)
    : LocationItem(other)
    , m_guid(other.m_guid)
    , m_timeStamp(other.m_timeStamp)
{
    if (other.m_image) {
        const std::vector<std::uint8_t> bytes = ImageBytes(*other.m_image);
        m_image = MakeImage(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }
}

Config::~Config() = default;

std::string Config::DeployFileName(eDeviceType)
{
    return "log_cfg.set";
}

std::shared_ptr<qrt7700::USB2440QRTConfig> Config::Open(const std::string& path)
{
    try {
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        if (error || !fs::exists(status))
            return {};
        std::string file = path;
        if (fs::is_directory(status)) {
            std::vector<fs::directory_entry> entries;
            if (!SortedEntries(path, entries))
                return {};
            const auto first = std::find_if(entries.begin(), entries.end(), [](const fs::directory_entry& entry) {
                return IsRegularFile(entry) && IsSettingsFileName(entry.path());
            });
            if (first == entries.end())
                return {};
            file = first->path().string();
        }
        auto record = std::make_shared<qrt7700::USB2440QRTConfig>(USB2440QRT);
        // A file that cannot be read gives no record: a record of defaults in
        // its place could later be saved over the unread settings.
        if (!static_cast<Config&>(*record).LoadFile(file))
            return {};
        return record;
    } catch (...) {
        return {};
    }
}

std::vector<std::shared_ptr<qrt7700::USB2440QRTConfig>> Config::Enumerate(const std::string& path)
{
    std::vector<std::shared_ptr<qrt7700::USB2440QRTConfig>> found;
    try {
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        if (error || !fs::exists(status))
            return found;
        if (fs::is_regular_file(status)) {
            if (auto record = Open(path))
                found.push_back(std::move(record));
            return found;
        }
        std::vector<fs::directory_entry> entries;
        if (!fs::is_directory(status) || !SortedEntries(path, entries))
            return found;
        for (const fs::directory_entry& entry : entries) {
            // A dangling or looping link hides nothing after it; a linked
            // folder is not followed, so no item stands for a file elsewhere.
            std::error_code entryError;
            const bool link = entry.is_symlink(entryError);
            const fs::file_status entryStatus = entry.status(entryError);
            if (entryError)
                continue;
            // A sub-folder gives its first settings file; deeper folders are not searched.
            const bool wanted = (fs::is_directory(entryStatus) && !link)
                || (fs::is_regular_file(entryStatus) && IsSettingsFileName(entry.path()));
            if (!wanted)
                continue;
            if (auto record = Open(entry.path().string()))
                found.push_back(std::move(record));
        }
    } catch (...) {
        // The records found so far are the result.
    }
    return found;
}

std::shared_ptr<Config> Config::Reread(const std::shared_ptr<Config>& record, bool readChanged)
{
    if (!record || record->IsDirty() || !record->ListedStamp())
        return record;
    RecordCheck check(record->FilePath(), record->Mark());
    check.Run(readChanged);
    if (check.unchanged)
        return record;
    if (check.again)
        check.again->Loc(record->Loc());
    return check.again;
}

bool Config::StandsAgainstRead(const Config& record, const std::optional<FileMark>& markAtBegin, bool fileUnchanged)
{
    return record.IsDirty() || fileUnchanged || !markAtBegin || record.Mark() != *markAtBegin;
}

void Config::Load(const std::string& path)
{
    try {
        LoadFile(path);
    } catch (...) {
        // The item keeps what was set before the error.
    }
}

bool Config::LoadFile(const std::string& path)
{
    NameFromPath(path);
    if (!IsDirectory(FileDirectory()))
        return false;
    const bool read = LoadImage();
    SetDirty(false);
    return read;
}

bool Config::Save(const std::string& path)
{
    try {
        // A card's record, for one, goes only onto its own card.
        if (const auto owner = Loc().lock()) {
            if (std::string refusal = owner->WriteRefusal(*this); !refusal.empty())
                return SaveFailed(std::move(refusal));
        }
        const std::string before = FilePath();
        NameFromPath(path);
        // Without a folder the file would land wherever the process happens to run.
        if (FileDirectory().empty())
            return SaveFailed("The settings have no folder");
        // Another program's settings, written over the file since it was
        // read, are not replaced unasked.
        if (FilePath() == before && !Unchanged() && IsRegularFile(FilePath())
            && !Prompter::Current()->AskYesNoDefaultNo(
                RelativePath() + " was changed on disk after it was opened. Replace it with these settings?",
                "Save Changes...", Prompter::Icon::Warning))
            return SaveDeclinedByUser();
        if (std::string reason = CreateFolder(FileDirectory()); !reason.empty())
            return SaveFailed(std::move(reason));
        return SaveImage();
    } catch (...) {
        return SaveFailed(ThrownReason());
    }
}

bool Config::Save()
{
    return Save(std::string());
}

bool Config::SaveAs(const std::string& path)
{
    try {
        std::string target = path;
        if (!PathText::IsAbsolute(target)) {
            if (FileDirectory().empty()) {
                if (const auto owner = Loc().lock())
                    FileDirectorySafeSet(owner->Path());
            }
            if (FileDirectory().empty())
                return SaveFailed("The settings have no folder");
            target = PathText::Complete(target, FileDirectory());
        }
        if (std::string reason = CreateFolder(PathText::Parent(target)); !reason.empty())
            return SaveFailed(std::move(reason));
        Encode();
        const ImagePtr image = Image();
        if (!image || image->wordCount == 0)
            return SaveFailed(NoImage);
        const std::vector<std::uint8_t> bytes = ImageBytes(*image);
        if (std::string reason; !AtomicFile::Write(target, bytes.data(), bytes.size(), &reason))
            return SaveFailed(std::move(reason));
        SaveSucceeded();
        return true;
    } catch (...) {
        return SaveFailed(ThrownReason());
    }
}

bool Config::DeleteFiles()
{
    // Another file under the name read is not the one to delete.
    if (!Unchanged())
        return false;
    const std::string& path = FilePath();
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (status.type() == fs::file_type::not_found)
        return true;
    if (error)
        return false;
    // The item is a file; a folder of the same name is not the item's to remove.
    if (fs::is_directory(status))
        return false;
    fs::remove(path, error);
    return !error;
}

Config::ImagePtr Config::Encode()
{
    return {};
}

bool Config::SaveImage()
{
    Encode();
    const ImagePtr image = Image();
    if (!image || image->wordCount == 0)
        return SaveFailed(NoImage);
    const std::vector<std::uint8_t> bytes = ImageBytes(*image);
    if (std::string reason; !AtomicFile::Write(FilePath(), bytes.data(), bytes.size(), &reason))
        return SaveFailed(std::move(reason));
    ListedStamp(FileStamp::Of(FilePath()));
    HeaderPrint(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));

    // The checksum changes with what was written; the image record is
    // replaced, not changed, because others may hold it.
    auto saved = std::make_shared<_Image_>(*image);
    saved->crc = Crc32(bytes.data(), bytes.size());
    Image(saved);
    FileChecksum(saved->crc);
    FileSize(static_cast<std::uint32_t>(bytes.size()));
    SetDirty(false);
    SaveSucceeded();
    return true;
}

bool Config::Decode(ImagePtr)
{
    return false;
}

bool Config::LoadImage()
{
    const std::string& path = FilePath();
    // Taken before the read: a file changed meanwhile has another stamp than
    // the one kept, and is told changed.
    const std::optional<FileStamp> stamp = FileStamp::Of(path);
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::is_regular_file(status))
        return false;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error || size > MaxFileSize)
        return false;
    if (size == 0) {
        ListedStamp(stamp);
        HeaderPrint({});
        // Read as an image without entries: the settings are then those a
        // save writes, as for any file.
        Decode(std::make_shared<_Image_>());
        SetDirty(false);
        return true;
    }

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return false;
    ListedStamp(stamp);
    HeaderPrint(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));

    Image(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    const ImagePtr image = Image();
    FileSize(static_cast<std::uint32_t>(bytes.size()));
    FileChecksum(image->crc);
    Decode(image);
    SetDirty(false);
    return true;
}

void Config::Image(const std::uint8_t* bytes, std::uint32_t byteCount)
{
    m_image = MakeImage(bytes, byteCount);
}

void Config::Image(ImagePtr image)
{
    m_image = std::move(image);
}

Config::ImagePtr Config::Image() const
{
    return m_image;
}

std::shared_ptr<const std::uint16_t[]> Config::Words() const
{
    return m_image ? m_image->buffer : nullptr;
}

std::uint32_t Config::Size() const
{
    return m_image ? m_image->wordCount : 0;
}

std::vector<std::uint8_t> Config::ImageBytes(const _Image_& image)
{
    std::vector<std::uint8_t> bytes;
    if (!image.buffer)
        return bytes;
    bytes.reserve(std::size_t{image.wordCount} * 2);
    for (std::uint32_t i = 0; i < image.wordCount; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(image.buffer[i] & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(image.buffer[i] >> 8));
    }
    return bytes;
}

std::uint32_t Config::Crc32(const std::uint8_t* bytes, std::size_t byteCount)
{
    boost::crc_32_type crc;
    crc.process_bytes(bytes, byteCount);
    return crc.checksum();
}

Config::ImagePtr Config::MakeImage(const std::uint8_t* bytes, std::uint32_t byteCount)
{
    auto image = std::make_shared<_Image_>();
    image->wordCount = byteCount / 2 + byteCount % 2;
    if (image->wordCount > 0) {
        // Value-initialised, so an odd last byte is padded with 0.
        auto words = std::make_shared<std::uint16_t[]>(image->wordCount);
        for (std::uint32_t i = 0; i < byteCount; ++i)
            words[i / 2] |= static_cast<std::uint16_t>(bytes[i] << (8 * (i % 2)));
        image->buffer = std::move(words);
    }
    // Over the bytes given, not over the padding.
    image->crc = Crc32(bytes, byteCount);
    return image;
}

// A path naming a folder (or an empty path) keeps the item's name and puts
// it in that folder; any other path gives the item its name and extension,
// and an absolute one its folder too. An item without a folder takes its
// location's.
void Config::NameFromPath(const std::string& path)
{
    bool absolute = PathText::IsAbsolute(path);
    if (path.empty() || IsDirectory(path)) {
        if (absolute)
            FileDirectorySafeSet(PathText::TrimTrailingSeparators(path));
    } else {
        FileName(path);
        // Set directly: the folder need not exist yet, and a folder that
        // cannot be examined must not leave the old one in place.
        if (absolute)
            FileDirectorySafeSet(PathText::Parent(path));
    }
    if (!absolute && FileDirectory().empty()) {
        if (const auto owner = Loc().lock())
            FileDirectorySafeSet(owner->Path());
    }
}

} // namespace vtx
