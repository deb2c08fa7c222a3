#pragma once

#include <memory>
#include <string>

namespace vtx {

// Puts on the disk what was written to a file system. A command that copies
// many files waits once, at its end and before it lists them, so that a file
// listed as copied outlives a power cut and the many files cost one wait.
class DiskSync {
public:
    virtual ~DiskSync() = default;

    // Waits until everything written to the file system that holds the open
    // file or folder fd is on its disk (syncfs). The answer covers the write
    // errors that file system met since fd was opened: false, with the reason
    // as the system words it, when the disk did not take it all.
    virtual bool Sync(int fd, std::string& why);

    // The process-wide one: the real system until a test installs another.
    static std::shared_ptr<DiskSync> Current();
    // Makes sync the process-wide one (null brings back the real system) and
    // returns the one it replaces.
    static std::shared_ptr<DiskSync> Install(std::shared_ptr<DiskSync> sync);
};

} // namespace vtx
