#include "locations/LocationsDamage.h"

namespace vtx {

namespace {

std::string Quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

std::string Line(const LocationsDamage::Destination& destination)
{
    const std::string logger =
        destination.key.empty() ? "a logger whose serial number cannot be read" : "logger " + destination.key;
    const std::string before =
        destination.before.empty() ? "a location that cannot be told" : Quoted(destination.before);
    if (destination.kept)
        return "Data of " + logger + " still go to " + before + ".";
    std::string line = "Data of " + logger + " went to " + before;
    // Without its serial number no default can be looked up for it.
    if (!destination.key.empty())
        line += destination.now.empty() ? " and now go to no folder" : " and now go to " + Quoted(destination.now);
    return line + ".";
}

} // namespace

std::string LocationsDamage::Report(const std::string& path) const
{
    std::string text = "The list of locations in\n" + path + "\nwas damaged.";
    if (!lost.empty()) {
        text += "\n\nThese locations could not be read:";
        for (const std::string& name : lost)
            text += "\n" + name;
    }
    if (!duplicates.empty()) {
        text += "\n\nThese locations were listed more than once and are kept once:";
        for (const std::string& name : duplicates)
            text += "\n" + name;
    }
    if (!destinations.empty()) {
        text += "\n\nThese default destinations were damaged:";
        for (const Destination& destination : destinations)
            text += "\n" + Line(destination);
    }
    text += copy.empty() ? "\n\nThe damaged file could not be kept aside." : "\n\nThe damaged file is kept as\n" + copy;
    return text;
}

} // namespace vtx
