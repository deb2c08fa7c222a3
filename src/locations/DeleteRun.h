#pragma once

#include "locations/FileMark.h"
#include "locations/LocationItem.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vtx {

// One deletion of listed items, taken apart so that the files go off the
// thread that owns the lists: Location::BeginDelete makes it of plain values
// (each file's path and the mark it was listed with), Run deletes the files
// on any thread, and Location::EndDelete takes the items whose files went out
// of the lists, in one pass.
//
// A file is deleted only while it is the very file it was listed for: one
// replaced or changed since is kept and named. A file found gone counts as
// gone from the list too. A folder node goes with the files it lists, and its
// folder once that is left empty; anything the node did not list stays, and
// then so do the folder and the node.
class DeleteRun {
public:
    // An item whose file could not be deleted, and why in the system's words.
    struct Failure {
        std::string name;
        std::string reason;
    };

    // A run of the location at root, which messages name items below; room
    // is made for expected entries. Locations make runs (BeginDelete).
    explicit DeleteRun(std::string root, std::size_t expected = 0);

    // Deletes the files in list order, a node's folder after what it lists.
    // Touches nothing but this run. proceed is asked before each file with
    // the number of files deleted so far; false stops the run there, and the
    // files after it stay, listed.
    void Run(const std::function<bool(int deleted)>& proceed = {});

    // The files the run is to delete (folder nodes not counted).
    int FileCount() const { return m_fileCount; }
    // After Run: the files deleted (not counting those found gone).
    int Deleted() const { return m_deleted; }
    // After Run: the items kept because their files changed since they were
    // listed, or that were not listed any more when the run was begun, by
    // their paths below their location.
    const std::vector<std::string>& Changed() const { return m_changed; }
    // After Run: the items whose files could not be deleted.
    const std::vector<Failure>& Failures() const { return m_failures; }
    // After Run: proceed stopped it before its end.
    bool Stopped() const { return m_stopped; }

private:
    friend class Location;
    friend class Repository;
    friend class DeviceStorage;

    enum class Outcome : std::uint8_t { Kept, Deleted, Gone, Changed, Failed };

    struct Entry {
        std::string path;
        std::int32_t kind = 0;
        FileMark mark;
        // For a folder node: how many of the entries that follow lie below it.
        std::size_t below = 0;
        bool node = false;
        // A file found gone leaves the item listed: a settings record of a
        // folder that was never written, or holds unsaved changes.
        bool keptWhenGone = false;
        Outcome outcome = Outcome::Kept;
    };

    // Appends item's entry, and for a folder node the entries of everything below it.
    void Append(const LocationItemPtr& item, bool keptWhenGone = false);
    // Names an item that was chosen but is not listed: it stands for nothing the user chose.
    void NotListed(const LocationItem& item);
    // Runs the entry at index and those below it; returns the index after them.
    std::size_t RunEntry(std::size_t index, const std::function<bool(int)>& proceed);
    void DeleteFile(Entry& entry);
    // The entry's item as messages name it: its path below the location.
    std::string NameOf(const Entry& entry) const;
    void RemoveFolder(std::size_t index);
    // The items whose entries went (deleted, or found gone); read where the run was begun.
    std::vector<const LocationItem*> TakenItems() const;

    std::string m_root;
    std::vector<Entry> m_entries;
    // The item of each entry, kept alive so no other takes its address; only
    // the location that made the run reads it.
    ItemList m_items;
    int m_fileCount = 0;
    int m_deleted = 0;
    bool m_stopped = false;
    std::vector<std::string> m_changed;
    std::vector<Failure> m_failures;
    // A drive's mount the run was begun on: its files are taken out of the
    // lists only while that card is in the drive.
    std::uint64_t m_mountId = 0;
    std::uint64_t m_uniqueMountId = 0;
};

} // namespace vtx
