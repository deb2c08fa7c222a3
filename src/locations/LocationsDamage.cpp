/*
 * Builds the message that tells the user what a damaged registry file cost. Paragraphs always
 * opens with the file's path and closes with where the damaged copy went. Between them it adds one
 * paragraph for each kind of loss the struct records, skipping any that is empty. Line turns each
 * destination into a sentence, and Unread gives one sentence for all those with no readable
 * logger. Report joins the paragraphs into one text.
 */
#include "locations/LocationsDamage.h"

#include <algorithm>

namespace vtx {

namespace {

std::string Quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

std::string GoesTo(const std::string& location)
{
    // An empty location reads as "no folder" rather than as empty quotes.
    return location.empty() ? "no folder" : Quoted(location);
}

std::string Line(const LocationsDamage::Destination& destination)
{
    const std::string logger =
        destination.key.empty() ? "a logger whose serial number cannot be read" : "logger " + destination.key;
    const std::string before =
        destination.before.empty() ? "a location that cannot be told" : Quoted(destination.before);
    // A kept destination only says where its data still go, with no "now go to" part.
    if (destination.kept)
        return "Data of " + logger + " still go to " + before + ".";
    std::string line = "Data of " + logger + " went to " + before;
    // Without its serial number no default can be looked up for it.
    if (!destination.key.empty())
        line += " and now go to " + GoesTo(destination.now);
    return line + ".";
}

// Those of which not even the logger is known: the file's count tells how
// many there were, and every logger without a default shares the one place.
std::string Unread(std::size_t count, bool more, const std::string& fallback)
{
    const bool one = count == 1;
    // Example: count 3 with more set gives "3 more default destinations could not be read: their
    // loggers…", while count 1 takes the singular wording.
    return std::to_string(count) + (more ? " more" : "") +
        (one ? " default destination could not be read: its logger cannot be told, and its data"
             : " default destinations could not be read: their loggers cannot be told, and their data") +
        " now go to " + GoesTo(fallback) + ".";
}

} // namespace

std::vector<LocationsDamage::Paragraph> LocationsDamage::Paragraphs(const std::string& path) const
{
    std::vector<Paragraph> paragraphs{{"The list of locations in\n" + path + "\nwas damaged.", {}}};
    if (!lost.empty())
        paragraphs.push_back({"These locations could not be read:", lost});
    if (!duplicates.empty())
        paragraphs.push_back({"These locations were listed more than once and are kept once:", duplicates});
    if (!destinations.empty()) {
        Paragraph lines{"These default destinations were damaged:", {}};
        for (const Destination& destination : destinations)
            lines.entries.push_back(Line(destination));
        paragraphs.push_back(std::move(lines));
    }
    if (unreadDestinations > 0) {
        // "more" is added only when at least one listed destination was not kept.
        const bool more = std::any_of(destinations.begin(), destinations.end(),
            [](const Destination& destination) { return !destination.kept; });
        paragraphs.push_back({Unread(unreadDestinations, more, fallback), {}});
    }
    if (destinationsCut) {
        paragraphs.push_back({"The file ends before its default destinations: any it held are lost, and the data of "
                              "every logger now go to " + GoesTo(fallback) + ".", {}});
    }
    // This closing paragraph is always added, whether or not a copy exists.
    paragraphs.push_back(
        {copy.empty() ? "The damaged file could not be kept aside." : "The damaged file is kept as\n" + copy, {}});
    return paragraphs;
}

std::string LocationsDamage::Report(const std::string& path) const
{
    std::string text;
    for (const Paragraph& paragraph : Paragraphs(path)) {
        // The blank line goes only between paragraphs, so the text neither starts nor ends with
        // one.
        if (!text.empty())
            text += "\n\n";
        text += paragraph.head;
        for (const std::string& entry : paragraph.entries)
            text += "\n" + entry;
    }
    return text;
}

} // namespace vtx
