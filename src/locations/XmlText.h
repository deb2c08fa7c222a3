#pragma once

#include <string>
#include <string_view>

namespace vtx {

// Text that an XML file can hold: the registry's names, paths and rules are
// written as element text, so a character outside XML's set would leave a
// file that is no longer XML.
class XmlText {
public:
    // Well-formed UTF-8 of characters XML allows: no control characters but
    // tab, line feed and carriage return, no surrogates, no U+FFFE or U+FFFF.
    static bool Storable(std::string_view text);
    // text with the five characters XML reserves written as their entities.
    static std::string Escaped(std::string_view text);
};

} // namespace vtx
