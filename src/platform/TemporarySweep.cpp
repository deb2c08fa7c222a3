/*
 * Sweeps each folder at most once per object, remembering swept folders in a set.
 */
#include "platform/TemporarySweep.h"

#include "platform/AtomicFile.h"

namespace vtx {

void TemporarySweep::Clear(const std::string& folder)
{
    if (m_cleared.insert(folder).second)
        AtomicFile::RemoveStaleTemporaries(folder);
}

} // namespace vtx
