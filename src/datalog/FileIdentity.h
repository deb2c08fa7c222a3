#pragma once

#include <string>

namespace vtx {

class FileIdentity {
public:
    FileIdentity() = delete;

    // True when both texts name one file: the same text, or two spellings or
    // links of an existing file.
    static bool Same(const std::string& a, const std::string& b);
};

} // namespace vtx
