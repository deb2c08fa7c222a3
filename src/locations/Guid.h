#pragma once

#include <string>

namespace vtx {

// A new random GUID as "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" in lower case.
std::string NewGuid();

} // namespace vtx
