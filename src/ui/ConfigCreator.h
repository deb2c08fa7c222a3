#pragma once

#include <memory>

namespace vtx {

class Config;
class LocationAdapter;

// Makes a new settings record for a location, the way the New command does:
// the new-settings wizard asks the user for it. The locations' adapters ask
// through this seam so that they do not depend on the editor's windows.
class ConfigCreator {
public:
    virtual ~ConfigCreator() = default;

    // The new record, made through the location's own NewConfig; empty when
    // the user cancelled or nothing could be made.
    virtual std::shared_ptr<Config> CreateConfig(LocationAdapter& location) = 0;

    // The creator in use. Until one is installed nothing is created.
    static std::shared_ptr<ConfigCreator> Current();
    // Installs the process-wide creator; an empty pointer restores the default.
    static void Install(std::shared_ptr<ConfigCreator> creator);
};

} // namespace vtx
