#pragma once

#include <cstddef>
#include <string_view>

namespace vtx {

// Checks the text of a registry file before Boost.Serialization reads it.
//
// The XML archive trusts the numbers in its attributes: a class id or an
// object reference that names the wrong thing makes the reader index past its
// tables or use one object as another class. This check walks the file as
// the archive will read it, with the registry's own layout, and keeps the
// archive's class table and object table as the archive will build them. A
// location's stored type must fit its class. It accepts only the plain form
// the archive writes (double-quoted decimal attributes, no comments, no
// empty-element tags), so what it accepts is read the same way by the archive.
class LocationsFileCheck {
public:
    struct Result {
        // Length of the leading part of text that the archive may read: the
        // offset of the first tag (or other markup) that is not sound, a tag
        // cut off by the end of the text included; else the whole text. The
        // archive stops at the end of that part, keeping what it read before.
        std::size_t soundLength = 0;
        // Nothing is wrong and the root element closes: the text is whole.
        // A text that ends with elements still open was cut short.
        bool whole = false;
    };
    static Result Check(std::string_view text);
};

} // namespace vtx
