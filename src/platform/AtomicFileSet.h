#pragma once

#include "platform/AtomicFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vtx {

// Puts several finished files in place and removes others as one change: a
// recording's outputs or copies belong together, and neither a failure nor a
// process killed halfway may leave one of them new and the other old, or one
// missing. Every step is a rename (or a link); what a step replaces or
// removes waits under a hidden temporary name (see AtomicFile) until the
// whole change is made. A failure undoes the steps made before it. A journal
// of the change (CommitJournal) lies in each folder the change touches from
// before its first step to after its last, so that the next writer into the
// folder, or its sweep of stale temporaries, finishes or undoes a change whose
// process ended halfway.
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
        std::string path;            // the target
        // Where the file the target holds waits once the step is made; empty
        // when the target has none.
        std::string kept;
        // Of the new file, or of the removed one.
        std::uint64_t size = 0;
    };

    // Reads what each step finds at its target and names where that waits;
    // false when a target may not be replaced or removed. Removals of
    // nothing are dropped.
    bool Prepare();
    bool Make(Step& step);
    bool Fail(const std::string& path, std::string reason);

    std::vector<Step> m_steps;
    std::string m_failedPath;
    std::string m_error;
};

} // namespace vtx
