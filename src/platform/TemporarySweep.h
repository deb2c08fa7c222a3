#pragma once

#include <string>
#include <unordered_set>

namespace vtx {

// Clears the stale temporary files of each folder a command writes into
// (AtomicFile::RemoveStaleTemporaries) once, not once for every file it
// writes there: a command that writes a thousand files into one folder reads
// that folder once.
class TemporarySweep {
public:
    // Clears folder's stale temporaries unless this sweep did already.
    void Clear(const std::string& folder);

private:
    std::unordered_set<std::string> m_cleared;
};

} // namespace vtx
