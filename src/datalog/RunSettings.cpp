/*
 * Lets each data log adopt the run's current settings when its header image matches, else makes
 * its own settings current.
 */
#include "datalog/RunSettings.h"

#include "datalog/DataLog.h"

namespace vtx {

RunSettings::Taken RunSettings::Take(DataLog& item)
{
    const std::shared_ptr<Config> own = item.GetConfig();
    if (!own)
        return Taken::None;
    if (m_config && item.SameImage(m_image)) {
        item.Config(m_config);
        return Taken::Shared;
    }
    m_config = own;
    m_image = item.Image();
    return Taken::Own;
}

} // namespace vtx
