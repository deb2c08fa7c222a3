/*
 * Implements the item base: copying, save-outcome bookkeeping, modified-flag observers, change
 * checks against the listed file mark, header archiving and the path accessors. The full path, the
 * relative path and the folder's display name are built on first read into mutable caches. Every
 * setter that changes a part they depend on clears them, so the next read rebuilds them. The
 * relative path also depends on the owner, so Loc clears it too.
 */
#include "locations/LocationItem.h"

#include "locations/Location.h"
#include "platform/PathText.h"

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <utility>

namespace vtx {

// The file mark is not copied, so the copy has no listed stamp and its Unchanged is true until
// ListedStamp gives it one; observers are not copied either.
LocationItem::LocationItem(const LocationItem& other)
    : m_level(other.m_level)
    , _fileName(other._fileName)
    , _fileDirectory(other._fileDirectory)
    , _fileExtension(other._fileExtension)
    , _fileType(other._fileType)
    , _fileSize(other._fileSize)
    , _name(other._name)
    , _devType(other._devType)
    , _description(other._description)
{
}

// Clears the declined flag so that SaveError and SaveDeclined never report two outcomes at once.
bool LocationItem::SaveFailed(std::string reason)
{
    m_saveError = std::move(reason);
    m_saveDeclined = false;
    return false;
}

void LocationItem::SaveSucceeded()
{
    m_saveError.clear();
    m_saveDeclined = false;
}

bool LocationItem::SaveDeclinedByUser()
{
    m_saveError.clear();
    m_saveDeclined = true;
    return false;
}

void LocationItem::SetDirty(bool dirty)
{
    // Observers hear only real changes: setting the same value again calls none.
    if (dirty == m_dirty)
        return;
    m_dirty = dirty;
    // A copy: an observer may remove itself.
    const auto observers = m_dirtyObservers;
    for (const auto& [id, observer] : observers)
        observer(dirty);
}

int LocationItem::AddDirtyObserver(std::function<void(bool dirty)> observer)
{
    // Ids start at 1 and only grow, so an id removed is not handed out again.
    const int id = m_nextObserverId++;
    m_dirtyObservers.emplace_back(id, std::move(observer));
    return id;
}

void LocationItem::RemoveDirtyObserver(int id)
{
    // An unknown id removes nothing.
    std::erase_if(m_dirtyObservers, [id](const auto& entry) { return entry.first == id; });
}

bool LocationItem::Unchanged() const
{
    // Listed without a stamp: there is nothing to compare, so the item counts as unchanged.
    if (!m_mark.stamp)
        return true;
    const std::optional<FileStamp> now = FileStamp::Of(FilePath());
    // Passes coarseStamps as true, the stricter comparison, which also checks the first bytes
    // where the item has a print of them.
    if (now)
        return SameFile(*now, true);
    // No stamp could be read: unchanged only when the file is surely gone; an error while testing
    // counts as changed.
    std::error_code error;
    return !std::filesystem::exists(FilePath(), error) && !error;
}

bool LocationItem::SameFile(const FileStamp& now, bool coarseStamps) const
{
    return m_mark.Matches(FilePath(), now, coarseStamps);
}

const ItemList& LocationItem::Children() const
{
    static const ItemList none;
    return none;
}

void LocationItem::Loc(const std::weak_ptr<Location>& owner)
{
    m_owner = owner;
    // The relative path depends on the owner's path.
    m_relativePath.clear();
}

template <class Archiver>
void LocationItem::ArchiveHeader(Archiver& archive)
{
    using boost::serialization::make_nvp;
    archive & make_nvp("Name", _name);
    archive & make_nvp("DeviceType", _devType);
    archive & make_nvp("FileName", _fileName);
    archive & make_nvp("FileExtension", _fileExtension);
    archive & make_nvp("FileDirectory", _fileDirectory);
    archive & make_nvp("FileSize", _fileSize);
    archive & make_nvp("FileChecksum", _fileChecksum);
    archive & make_nvp("FileType", _fileType);
    archive & make_nvp("Notes", _description);
}

void LocationItem::Archive(boost::archive::xml_iarchive& archive)
{
    ArchiveHeader(archive);
    // The header just read may replace name, extension and directory, so every derived path is
    // rebuilt on its next read.
    ClearPathCaches();
    m_directoryName.clear();
}

void LocationItem::Archive(boost::archive::xml_oarchive& archive)
{
    ArchiveHeader(archive);
}

void LocationItem::FileName(const std::string& path)
{
    // For example, "/logs/run/trip.csv" gives directory "/logs/run", name "trip" and extension
    // "csv". A path without an extension keeps the old one, such as the default "set".
    if (PathText::IsAbsolute(path))
        FileDirectory(PathText::Parent(path));
    _fileName = PathText::Stem(path);
    const std::string extension = PathText::Extension(path);
    if (!extension.empty())
        _fileExtension = extension.substr(1);
    ClearPathCaches();
}

void LocationItem::FileExtension(const std::string& extension)
{
    _fileExtension = extension;
    ClearPathCaches();
}

void LocationItem::FileDirectory(const std::string& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // A missing path is fine (status not_found); type none means the test failed.
    if (status.type() == std::filesystem::file_type::none)
        return;
    // A missing path has type not_found and is stored as the folder itself.
    _fileDirectory = std::filesystem::is_regular_file(status) ? PathText::Parent(path) : path;
    ClearPathCaches();
    m_directoryName.clear();
}

const std::string& LocationItem::FilePath() const
{
    if (m_filePath.empty()) {
        m_filePath = PathText::Join(_fileDirectory, _fileName);
        if (!_fileExtension.empty())
            m_filePath += "." + _fileExtension;
    }
    return m_filePath;
}

const std::string& LocationItem::RelativePath() const
{
    if (m_relativePath.empty()) {
        const auto owner = m_owner.lock();
        // An owner that is gone leaves the full path as the relative one.
        m_relativePath = owner ? PathText::RelativeTo(FilePath(), owner->Path()) : FilePath();
    }
    return m_relativePath;
}

const std::string& LocationItem::DirectoryName() const
{
    if (m_directoryName.empty())
        m_directoryName = PathText::Stem(_fileDirectory);
    return m_directoryName;
}

void LocationItem::FileNameSafeSet(const std::string& name)
{
    _fileName = name;
    ClearPathCaches();
}

void LocationItem::FileDirectorySafeSet(const std::string& directory)
{
    _fileDirectory = directory;
    ClearPathCaches();
    m_directoryName.clear();
}

void LocationItem::FileExtensionSafeSet(const std::string& extension)
{
    _fileExtension = extension;
    ClearPathCaches();
}

void LocationItem::FilePathSafeSet(const std::string& path)
{
    // The name, directory and extension stay as they were, so this path holds only until one of
    // their setters clears it.
    m_filePath = path;
    m_relativePath.clear();
}

void LocationItem::ClearPathCaches()
{
    m_filePath.clear();
    m_relativePath.clear();
}

} // namespace vtx
