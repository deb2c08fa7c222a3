#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vtx {

// Reads the text of a registry file before Boost.Serialization does, one
// entry at a time.
//
// The XML archive trusts the numbers in its attributes (a class id or an
// object reference that names the wrong thing makes it index past its tables
// or use one object as another class), gives up for good at the first fault,
// and leaks the object it was reading then. So every stored location is
// checked here on its own against the registry's layout: its markup, the class
// its pointer names, the values the archive reads as numbers (blanks around
// them as the archive allows), texts in the archive's escapes that are still
// XML once decoded, and a stored type that fits the class the location is made
// as. A location that fails is left out; a default destination that refers to
// one left out goes with it, and both are named. The entries that stand whole
// are written out again in the archive's own form, class ids and object ids
// numbered afresh, and only that text is given to the archive.
//
// The framing around the entries (declaration, outer elements, counts) is
// always the same, as this program writes it: an entry does not need it to be
// read, so damage there costs no entry.
class LocationsFileCheck {
public:
    // A default destination the damage touched.
    struct Destination {
        // The logger's serial number; empty when it could not be read.
        std::string key;
        // The name of the location it went to ("location N" when only its
        // place is known); empty when that cannot be told.
        std::string location;
    };
    struct Result {
        // The whole entries as the archive writes them; empty when there are none.
        std::string sound;
        // The stored names of the locations left out, in file order; one whose
        // name cannot be read is named by its place in the list.
        std::vector<std::string> lost;
        // Default destinations left out: their location was left out, or
        // they could not be read or told apart from another.
        std::vector<Destination> lostDestinations;
        // Default destinations kept although the id of their location was
        // damaged: it was told by the ids around it.
        std::vector<Destination> mendedDestinations;
        // Default destinations of which nothing could be read, not even the
        // logger: found in the damage, or written, as the file's count
        // says, beyond the ones found where the list was cut short or damaged.
        std::size_t unreadDestinations = 0;
        // The file ends before the count of its default destinations: any
        // it held are lost, and how many cannot be told.
        bool destinationsCut = false;
        // Nothing was wrong: the text was read whole.
        bool whole = false;
    };
    static Result Check(std::string_view text);
};

} // namespace vtx
