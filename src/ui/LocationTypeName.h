#pragma once

#include <string>

namespace vtx {

class Location;

// The kind of a location as the windows name it: "SD Drive", "Logger Settings
// Folder", "Data File Folder", or for an attached logger its model's name
// (none for a model the program has no name for). A location of the logger
// type that is no logger object reads "Logger Device"; unknown types have no
// name.
std::string LocationTypeName(const Location& location);

} // namespace vtx
