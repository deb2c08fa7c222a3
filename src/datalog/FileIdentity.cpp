/*
 * Equal texts match at once; otherwise the filesystem decides, and any error counts as different.
 */
#include "datalog/FileIdentity.h"

#include <filesystem>
#include <system_error>

namespace vtx {

bool FileIdentity::Same(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

} // namespace vtx
