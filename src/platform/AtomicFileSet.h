#pragma once

#include "platform/AtomicFile.h"

#include <string>
#include <vector>

namespace vtx {

// Puts several finished files in place and removes others as one change: a
// recording's outputs or copies belong together, and a failure must not
// leave one of them new and the other old. Every step is a rename; when one
// fails, those made before it are undone, so each target holds what it held
// before. What a step replaces or removes waits under a hidden temporary name
// (see AtomicFile) until the whole change is made.
class AtomicFileSet {
public:
    // The file, open and written, replaces its target as part of the change.
    // The set does not own it; it must live until Commit.
    void Replace(AtomicFile& file);
    // The file at path, when there is one, is removed as part of the change.
    void Remove(std::string path);

    // Closes the files, then makes the steps in the order given. True when
    // all of them were made. Otherwise nothing changed, each file's temporary
    // file is gone, and FailedPath and Error tell which path failed and why
    // (a file that failed says so by its own Error too).
    bool Commit(AtomicFile::Sync sync);

    const std::string& FailedPath() const { return m_failedPath; }
    const std::string& Error() const { return m_error; }

private:
    struct Step {
        AtomicFile* file = nullptr;  // none: a removal
        std::string path;            // the removal's path
        // Where the replaced or removed file waits; empty when there was none.
        std::string kept;
    };

    bool Make(Step& step);
    void Undo(Step& step);
    bool Fail(const std::string& path, std::string reason);

    std::vector<Step> m_steps;
    std::string m_failedPath;
    std::string m_error;
};

} // namespace vtx
