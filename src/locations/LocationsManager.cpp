#include "locations/LocationsManager.h"

#include "locations/Location.h"
#include "locations/LocationType.h"
#include "locations/StandardPaths.h"
#include "platform/PathText.h"

#include <algorithm>

namespace vtx {

namespace {

std::unique_ptr<LocationsManager> s_instance;

// The same location: identity is exact, as file names on Linux are.
bool SameLocation(const Location& a, const Location& b)
{
    return a.Type() == b.Type() && a.Path() == b.Path();
}

} // namespace

LocationsManager::LocationsManager()
    : m_storeFolder(PathText::Parent(DefaultsPath()))
{
}

LocationsManager& LocationsManager::instance()
{
    if (!s_instance)
        s_instance.reset(new LocationsManager());
    return *s_instance;
}

void LocationsManager::destroy()
{
    s_instance.reset();
}

bool LocationsManager::Add(const std::shared_ptr<Location>& location)
{
    if (!location)
        return false;
    const bool known = std::any_of(locations.begin(), locations.end(),
        [&](const std::shared_ptr<Location>& entry) { return SameLocation(*entry, *location); });
    if (known)
        return false;
    const auto higher = std::find_if(locations.begin(), locations.end(),
        [&](const std::shared_ptr<Location>& entry) { return entry->Type() > location->Type(); });
    locations.insert(higher, location);
    return true;
}

bool LocationsManager::Remove(const std::shared_ptr<Location>& location)
{
    if (!location)
        return false;
    const auto found = std::find_if(locations.begin(), locations.end(),
        [&](const std::shared_ptr<Location>& entry) { return SameLocation(*entry, *location); });
    const bool removed = found != locations.end();
    if (removed)
        locations.erase(found);
    std::erase_if(defaultDataLogLocations, [&](const auto& entry) { return entry.second == location; });
    return removed;
}

LocationList LocationsManager::GetLocations(std::int32_t type) const
{
    if (type == 0)
        return locations;
    LocationList selected;
    std::copy_if(locations.begin(), locations.end(), std::back_inserter(selected),
        [&](const std::shared_ptr<Location>& entry) { return entry->Type() == type; });
    return selected;
}

std::shared_ptr<Location> LocationsManager::DefaultDataLogDestination(const std::string& key) const
{
    if (const auto found = defaultDataLogLocations.find(key); found != defaultDataLogLocations.end())
        return found->second;
    if (!defaultDataLogLocations.empty()) {
        const std::shared_ptr<Location>& first = defaultDataLogLocations.begin()->second;
        return first && first->Type() == DATA_FOLDER ? first : nullptr;
    }
    const auto folder = std::find_if(locations.begin(), locations.end(),
        [](const std::shared_ptr<Location>& entry) { return entry->Type() == DATA_FOLDER; });
    return folder == locations.end() ? nullptr : *folder;
}

void LocationsManager::DefaultDataLogDestination(const std::string& key, const std::shared_ptr<Location>& location)
{
    if (location)
        defaultDataLogLocations[key] = location;
    else
        defaultDataLogLocations.erase(key);
}

} // namespace vtx
