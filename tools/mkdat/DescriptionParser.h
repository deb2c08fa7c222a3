#pragma once

#include "mkdat/DatDescription.h"

#include <string>
#include <string_view>

namespace mkdat {

// What one run of the tool is asked to do.
struct MkdatOptions {
    DatDescription description;
    std::string output = "mkdat.dat";
    std::string eventOutput;    // empty: the output's path with the extension "evt"
    bool writeEvents = false;
    bool verbose = false;
    bool help = false;
};

// Turns command-line options, and description files that hold the same
// options one per line, into a description. Later options override earlier
// ones, so a description file can be refined on the command line.
class DescriptionParser {
public:
    bool ParseArguments(int argc, const char* const* argv);
    bool ParseFile(const std::string& path);

    const MkdatOptions& Options() const { return m_options; }
    const std::string& Error() const { return m_error; }
    static const char* HelpText();

private:
    bool Apply(std::string_view name, std::string_view value);
    bool Fail(std::string_view name, std::string_view problem);
    bool ApplyAnalog(std::string_view setting);
    bool ApplyCounter(std::string_view setting);
    bool ApplyDigital(std::string_view setting);
    bool ApplyCalibration(std::string_view setting);
    bool ApplyEvent(std::string_view setting);

    MkdatOptions m_options;
    bool m_analogListed = false;
    int m_fileDepth = 0;
    std::string m_error;
};

} // namespace mkdat
