#pragma once

#include "locations/eDeviceType.h"
#include "locations/eFileType.h"

#include <cstdint>
#include <memory>
#include <string>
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
    // Why the last SaveAs failed, as the system words it ("Permission
    // denied"); empty after a success.
    const std::string& SaveAsError() const { return m_saveAsError; }
    void SaveAsError(std::string reason) { m_saveAsError = std::move(reason); }
    virtual bool DeleteItem(const LocationItemPtr&) { return false; }
    virtual bool DeleteFiles() { return false; }
    // Rows the item occupies in a list view.
    virtual int ItemCount() const { return 1; }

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
    void SetDirty(bool dirty) { m_dirty = dirty; }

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
    std::string m_saveAsError;
};

} // namespace vtx
