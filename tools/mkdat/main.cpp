/*
 * Command-line entry for tallix-mkdat: parses the arguments into a description, builds the data
 * and event writers, and writes the data file and, when asked, the event file. Both writers are
 * checked before either file is written, so an unusable event description leaves no data file
 * behind. Errors go to standard error with exit status 1.
 */
#include "mkdat/DatFileWriter.h"
#include "mkdat/DescriptionParser.h"
#include "mkdat/EventFileWriter.h"
#include "platform/PathText.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace {

int Failure(const std::string& message)
{
    std::fprintf(stderr, "tallix-mkdat: %s\n", message.c_str());
    return 1;
}

std::string Number(uint64_t value)
{
    // 24 bytes hold the 20 digits of the largest uint64_t.
    char digits[24];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

} // namespace

int main(int argc, char** argv)
{
    mkdat::DescriptionParser parser;
    if (!parser.ParseArguments(argc, argv))
        return Failure(parser.Error());
    const mkdat::MkdatOptions& options = parser.Options();
    if (options.help) {
        std::fputs(mkdat::DescriptionParser::HelpText(), stdout);
        return 0;
    }

    const mkdat::DatFileWriter data(options.description);
    const mkdat::EventFileWriter events(options.description);
    if (!data.Error().empty())
        return Failure(data.Error());
    if (options.writeEvents && !events.Error().empty())
        return Failure(events.Error());

    std::string error;
    if (!data.Write(options.output, error))
        return Failure(error);
    // Without an explicit event path, the data path is reused with its extension replaced by evt.
    const std::string eventPath = options.eventOutput.empty() ? vtx::PathText::ReplaceExtension(options.output, "evt") : options.eventOutput;
    if (options.writeEvents && !events.Write(eventPath, error))
        return Failure(error);

    if (options.verbose) {
        const mkdat::DatLayout& layout = data.Layout();
        const std::string text = options.output + ": " + Number(layout.fileSize) + " bytes, data start "
                                 + Number(layout.dataStart) + ", " + Number(layout.scans) + " scans of "
                                 + Number(layout.scanBytes) + " bytes\n";
        std::fputs(text.c_str(), stdout);
        if (options.writeEvents) {
            // Reports the number of events in the description.
            const std::string line = eventPath + ": " + Number(options.description.events.size()) + " events\n";
            std::fputs(line.c_str(), stdout);
        }
    }
    return 0;
}
