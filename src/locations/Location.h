#pragma once

#include "locations/LocationType.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vtx {

// Base of every place that holds items: SD-card drives, settings and data
// folders and attached loggers. Items refer back to their location through a
// weak pointer, so a location must be owned by a shared pointer.
class Location : public std::enable_shared_from_this<Location> {
public:
    // Folder against which relative location paths are completed; set once at
    // start-up to the folder that holds the registry file.
    static std::string defaultsDirPath;

    Location() = default;
    // Every type but SD_DRIVE completes a relative path against defaultsDirPath;
    // a drive keeps its mount point as given.
    Location(std::string name, const std::string& path, std::int32_t type);
    virtual ~Location() = default;

    Location(const Location&) = delete;
    Location& operator=(const Location&) = delete;

    virtual std::string Name() const { return m_name; }
    virtual void Name(const std::string& name) { m_name = name; }
    virtual std::string Description() const { return m_description; }
    virtual void Description(const std::string& description) { m_description = description; }

    const std::string& Path() const { return m_path; }
    void Path(const std::string& path) { m_path = path; }
    std::int32_t Type() const { return m_locType; }
    void Type(std::int32_t type) { m_locType = type; }

private:
    std::string m_name;
    std::string m_path;
    std::string m_description;
    std::int32_t m_locType = 0;
};

} // namespace vtx
