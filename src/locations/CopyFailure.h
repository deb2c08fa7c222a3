#pragma once

#include <string>
#include <vector>

namespace vtx {

// A file that a copy into a location left out, and why.
struct CopyFailure {
    std::string path;
    // As the system words it, or what stood in the way ("... already exists").
    std::string reason;
};

using CopyFailures = std::vector<CopyFailure>;

} // namespace vtx
