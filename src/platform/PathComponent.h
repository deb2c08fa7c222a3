#pragma once

#include <string>
#include <string_view>

namespace vtx {

// Text from a file, a device or a stored setting that is to become one
// component of a path: it must never add or leave folders.
class PathComponent {
public:
    // The text with every separator and control character replaced by '_'.
    static std::string Clean(std::string_view text);
    // True when the text names one entry below a folder: not empty, not "."
    // or "..", and free of separators and control characters.
    static bool IsPlain(std::string_view text);
};

} // namespace vtx
