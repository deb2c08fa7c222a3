/*
 * Checks that text can go into an XML file and escapes XML's reserved characters. Storable decodes
 * UTF-8 one sequence per pass and refuses malformed or overlong sequences and characters XML
 * forbids; Escaped works byte by byte.
 */
#include "locations/XmlText.h"

#include <cstdint>

namespace vtx {

bool XmlText::Storable(std::string_view text)
{
    // i advances by each sequence's length, so it always rests on a lead byte.
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::uint32_t code = 0;
        std::size_t length = 0;
        if (lead < 0x80) {
            code = lead;
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            code = lead & 0x1Fu;
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            code = lead & 0x0Fu;
            length = 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            code = lead & 0x07u;
            length = 4;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u)
                return false;
            // For C3 A9, code starts as 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9.
            code = (code << 6) | (next & 0x3Fu);
        }
        // Overlong forms and code points beyond Unicode are not UTF-8.
        static constexpr std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        // E0 80 80 decodes to 0, which is below 0x800, so it is refused as overlong.
        if (code < least[length] || code > 0x10FFFF)
            return false;
        // The gap between 0xD7FF and 0xE000 leaves out the surrogates.
        const bool allowed = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
            (code >= 0xE000 && code <= 0xFFFD) || code >= 0x10000;
        if (!allowed)
            return false;
        i += length;
    }
    return true;
}

std::string XmlText::Escaped(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    // Every byte of a multibyte sequence is 0x80 or above, so none matches a case and each is
    // copied unchanged.
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&apos;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace vtx
