#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vtx {

// What the damage of a registry file cost, as the registry found it when it
// read the file, and the message that tells the user.
struct LocationsDamage {
    // A default destination of a logger that the damage touched.
    struct Destination {
        // The logger's serial number; empty when it could not be read.
        std::string key;
        // The location its data went to; empty when that cannot be told.
        std::string before;
        // The location its data go to now; empty when none.
        std::string now;
        // Kept as it was, though its location's entry was damaged.
        bool kept = false;
    };

    // A paragraph of the message: its opening text and the entries it
    // lists, one a line, that a short form of the message may cut.
    struct Paragraph {
        std::string head;
        std::vector<std::string> entries;
    };

    // The locations that could not be read, by name or by place ("location N").
    std::vector<std::string> lost;
    // The locations listed more than once, each now kept once.
    std::vector<std::string> duplicates;
    std::vector<Destination> destinations;
    // Default destinations of which nothing could be read, not even the logger.
    std::size_t unreadDestinations = 0;
    // The file ends before its default destinations: any it held are lost.
    bool destinationsCut = false;
    // Where the data of a logger without a default destination go now; empty when nowhere.
    std::string fallback;
    // Where the damaged file is kept; empty when it could not be kept.
    std::string copy;

    // The message for the registry file at path, paragraph by paragraph.
    std::vector<Paragraph> Paragraphs(const std::string& path) const;
    // The whole message: each paragraph's head and entries one a line, a
    // blank line between paragraphs.
    std::string Report(const std::string& path) const;
};

} // namespace vtx
