#pragma once

#include <atomic>
#include <functional>

namespace vtx {

// One read of a location's lists, taken apart so that it can run off the
// thread that owns the location: the location's BeginRead makes it of plain
// values, Run reads the disk on any thread, and the location's EndRead takes
// what it found in. A drive reads its card (CardRead), a folder its files
// (FolderRead).
class LocationRead {
public:
    // What a read looks at.
    enum class Mode {
        // Everything read anew, as Refresh does: files added since are found.
        Anew,
        // What is listed looked at again, as when the location is chosen: a
        // card's settings record only by its own file, a folder's listed
        // files only (a folder whose list is empty is read whole).
        Kept,
    };

    virtual ~LocationRead() = default;

    // Reads the disk, touching no object but this read. found is told the
    // number of files listed or looked at so far; a set cancel stops the
    // read, which is then not taken in.
    virtual void Run(const std::function<void(int found)>& found = {}, const std::atomic<bool>* cancel = nullptr) = 0;
};

} // namespace vtx
