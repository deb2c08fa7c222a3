#pragma once

#include <atomic>
#include <string>

namespace vtx {

class TemporarySweep;

// File copies that never lose or half-write a recording.
class FileCopy {
public:
    // Copies the regular file source to target, which must not exist yet.
    // The bytes go to a hidden temporary file in the target's folder (see
    // AtomicFile) that is renamed to the target only when complete and only
    // when nothing has taken the name meanwhile, so a failed or refused copy
    // leaves no file behind.
    // The copy is stamped with the source's creation time (FileCreationTime),
    // so a recording keeps its time base.
    static bool CopyNew(const std::string& source, const std::string& target);
    // The same; a failed copy says why in why, as the system words it. A
    // command copying many files clears each target folder's stale
    // temporaries once, through its sweep. A copy under way stops when
    // cancel turns true, and leaves no file.
    static bool CopyNew(const std::string& source, const std::string& target, std::string& why,
                        TemporarySweep* sweep = nullptr, const std::atomic<bool>* cancel = nullptr);
    // True when both are regular files of the same size and bytes.
    static bool SameBytes(const std::string& a, const std::string& b);
};

} // namespace vtx
