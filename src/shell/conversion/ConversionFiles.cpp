/*
 * Collects a run's data files once each, keyed by file path, in first-collected order.
 */
#include "shell/conversion/ConversionFiles.h"

namespace Tallix {

bool ConversionFiles::Append(const vtx::LocationItemPtr& item, const QString& displayName)
{
    if (!item || !m_paths.insert(item->FilePath()).second)
        return false;
    m_files.push_back({item, displayName});
    return true;
}

} // namespace Tallix
