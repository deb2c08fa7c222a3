#pragma once

#include "locations/eDeviceType.h"
#include "locations/FileMark.h"
#include "locations/eFileType.h"
#include "platform/FileStamp.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace boost::archive {
class xml_iarchive;
class xml_oarchive;
} // namespace boost::archive

namespace vtx {

class Location;
class LocationItem;

using LocationItemPtr = std::shared_ptr<LocationItem>;
using ItemList = std::vector<LocationItemPtr>;

// Base of every item a location shows: a file (settings, data, CSV, device
// information) or a folder node. Paths are native '/' paths; the full path,
// the path relative to the owning location and the folder's display name are
// computed on first use and cached.
class LocationItem {
public:
    LocationItem() = default;
    // Copies the item's identity and header fields; the copy starts with empty
    // caches, checksum 0, no owner and no unsaved changes.
    LocationItem(const LocationItem& other);
    LocationItem& operator=(const LocationItem&) = delete;
    virtual ~LocationItem() = default;

    virtual void IsNode(bool) {}
    virtual bool IsNode() const { return false; }
    virtual void IsExpanded(bool) {}
    virtual bool IsExpanded() const { return false; }
    virtual int ChildCount() const { return 0; }
    virtual void AddChild(const LocationItemPtr&) {}
    virtual void AddChildren(const ItemList&) {}
    virtual void RemoveChild(const LocationItemPtr&) {}
    // Read-only view; a plain item has no children.
    virtual const ItemList& Children() const;
    // Sorted insertion below this item; a plain item takes nothing.
    virtual LocationItemPtr InsertItem(const LocationItemPtr&) { return {}; }
    virtual void DestFileNameSafeSet(const std::string&) {}
    virtual void DestDirectorySafeSet(const std::string&) {}
    virtual std::string DeviceName() const { return {}; }
    virtual std::string SerialNo() const { return {}; }
    virtual std::string Name() const { return _name; }
    virtual void Loc(const std::weak_ptr<Location>& owner);
    virtual void Description(const std::string& description) { _description = description; }
    virtual std::string Description() const { return _description; }
    // Header fields as name-value pairs; derived items call these from their own.
    virtual void Archive(boost::archive::xml_iarchive& archive);
    virtual void Archive(boost::archive::xml_oarchive& archive);
    virtual void Load(const std::string&) {}
    virtual bool Save(const std::string&) { return false; }
    virtual bool Save() { return false; }
    virtual bool SaveAs(const std::string&) { return false; }
    virtual bool DeleteItem(const LocationItemPtr&) { return false; }
    virtual bool DeleteFiles() { return false; }
    // Rows the item occupies in a list view.
    virtual int ItemCount() const { return 1; }
    // False when the file at the item's path is another file than the one the
    // item was listed for, or that file changed since: its stamp differs, or
    // the first bytes it was shown by (HeaderPrint) do. A file that is gone
    // leaves nothing to mistake for it. A node is unchanged while every item
    // below it is. An item listed without a stamp has nothing to compare.
    virtual bool Unchanged() const;
    // Whether a re-read may keep the item for its file, whose stamp is now:
    // the same stamp and, where the file system's stamps are coarse, the same
    // first bytes too (one read of them).
    bool SameFile(const FileStamp& now, bool coarseStamps) const;

    int Level() const { return m_level; }
    void Level(int level) { m_level = level; }
    const std::string& FileName() const { return _fileName; }
    // Takes the stem of the path as the name, its extension when it has one,
    // and, for an absolute path, its folder as the directory.
    void FileName(const std::string& path);
    const std::string& FileExtension() const { return _fileExtension; }
    void FileExtension(const std::string& extension);
    const std::string& FileDirectory() const { return _fileDirectory; }
    // A path naming an existing regular file stores that file's folder. An
    // error while testing the path leaves the item unchanged.
    void FileDirectory(const std::string& path);
    std::int32_t FileType() const { return _fileType; }
    void FileType(std::int32_t type) { _fileType = type; }
    std::uint32_t FileSize() const { return _fileSize; }
    void FileSize(std::uint32_t size) { _fileSize = size; }
    std::uint32_t FileChecksum() const { return _fileChecksum; }
    void FileChecksum(std::uint32_t checksum) { _fileChecksum = checksum; }
    void Name(const std::string& name) { _name = name; }
    eDeviceType DeviceType() const { return _devType; }
    void DeviceType(eDeviceType type) { _devType = type; }
    std::weak_ptr<Location> Loc() const { return m_owner; }
    bool IsDirty() const { return m_dirty; }
    // Why the last Save or SaveAs failed, as the system words it ("No space
    // left on device"); empty when it succeeded or the user declined it.
    const std::string& SaveError() const { return m_saveError; }
    // True when the last Save wrote nothing because the user answered No;
    // the item keeps its unsaved changes.
    bool SaveDeclined() const { return m_saveDeclined; }
    void SetDirty(bool dirty);
    // Told each time the modified flag changes, so that a window can show it
    // at once. Returns an id for RemoveDirtyObserver.
    int AddDirtyObserver(std::function<void(bool dirty)> observer);
    void RemoveDirtyObserver(int id);
    // The state of the item's file when the item was listed for it.
    const std::optional<FileStamp>& ListedStamp() const { return m_mark.stamp; }
    void ListedStamp(const std::optional<FileStamp>& stamp) { m_mark.stamp = stamp; }
    // A fingerprint of the first bytes of the item's file, taken where they
    // were read to show the item (a data file's header, a whole settings
    // file), so that a rewrite that keeps the stamp is still told. Only the
    // fingerprint and the byte count are kept.
    void HeaderPrint(std::string_view bytes) { m_mark.Print(bytes); }
    bool HasHeaderPrint() const { return m_mark.headerBytes > 0; }
    // The listed stamp and the fingerprint together, for a comparison made
    // without the item.
    const FileMark& Mark() const { return m_mark; }

    // Directory joined with name, then "." and the extension when there is one.
    const std::string& FilePath() const;
    // The full path below the owning location's path; the full path itself
    // when the item lies outside it or has no owner any more.
    const std::string& RelativePath() const;
    // Last component of the directory without its extension.
    const std::string& DirectoryName() const;

    // Raw setters for folder scans: the text is stored as it is.
    void FileNameSafeSet(const std::string& name);
    void FileDirectorySafeSet(const std::string& directory);
    void FileExtensionSafeSet(const std::string& extension);
    // Stores the full path directly, sparing the scan a rebuild per item.
    void FilePathSafeSet(const std::string& path);

protected:
    // Keeps the reason of a failed save for SaveError; gives false, for the save to return.
    bool SaveFailed(std::string reason);
    void SaveSucceeded();
    // Gives false, for a save the user declined to return.
    bool SaveDeclinedByUser();

private:
    template <class Archiver>
    void ArchiveHeader(Archiver& archive);
    void ClearPathCaches();

    int m_level = 0;
    std::string _fileName;
    mutable std::string m_filePath;
    mutable std::string m_relativePath;
    std::string _fileDirectory;
    mutable std::string m_directoryName;
    std::string _fileExtension = "set";
    std::int32_t _fileType = SETTINGS_FILE;
    std::uint32_t _fileSize = 0;
    std::uint32_t _fileChecksum = 0;
    std::string _name;
    eDeviceType _devType = ANY_DEVICE;
    std::string _description;
    std::weak_ptr<Location> m_owner;
    bool m_dirty = false;
    bool m_saveDeclined = false;
    std::string m_saveError;
    std::vector<std::pair<int, std::function<void(bool)>>> m_dirtyObservers;
    int m_nextObserverId = 1;
    FileMark m_mark;
};

} // namespace vtx
