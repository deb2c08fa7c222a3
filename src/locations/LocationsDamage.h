#pragma once

#include <string>
#include <vector>

namespace vtx {

// What the damage of a registry file cost, as the registry found it when it
// read the file, and the message that tells the user.
struct LocationsDamage {
    // A default destination of a logger that the damage touched.
    struct Destination {
        // The logger's serial number; empty when it could not be read.
        std::string key;
        // The location its data went to; empty when that cannot be told.
        std::string before;
        // The location its data go to now; empty when none.
        std::string now;
        // Kept as it was, though its location's entry was damaged.
        bool kept = false;
    };

    // The locations that could not be read, by name or by place ("location N").
    std::vector<std::string> lost;
    // The locations listed more than once, each now kept once.
    std::vector<std::string> duplicates;
    std::vector<Destination> destinations;
    // Where the damaged file is kept; empty when it could not be kept.
    std::string copy;

    // The message for the registry file at path.
    std::string Report(const std::string& path) const;
};

} // namespace vtx
