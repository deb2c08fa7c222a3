#pragma once

#include <string>

namespace vtx {

// Finds the event file that a logger writes beside a data file: the same path
// with the extension "evt" in any letter case, as loggers writing to FAT cards
// name it "LOG00005.EVT".
class EventFile {
public:
    // The existing event file of dataFile: exactly ".evt" when that exists,
    // else the first other letter case that exists. With none, the ".evt"
    // path, which does not exist.
    static std::string Of(const std::string& dataFile);
    // The data file an event file goes with, found the same way: its ".dat"
    // path when no spelling exists.
    static std::string DataFileOf(const std::string& eventFile);
};

} // namespace vtx
