#include "locations/Location.h"

#include "platform/PathText.h"

#include <utility>

namespace vtx {

std::string Location::defaultsDirPath;

Location::Location(std::string name, const std::string& path, std::int32_t type)
    : m_name(std::move(name))
    , m_path(type == SD_DRIVE ? path : PathText::Complete(path, defaultsDirPath))
    , m_locType(type)
{
}

} // namespace vtx
