#include "platform/PathComponent.h"

#include "platform/PathText.h"

namespace vtx {

namespace {

// Control characters (NUL, tab, newline...) are legal in Linux names but
// break every list, script and dialog that shows the path.
bool IsForbidden(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return c == PathText::Separator || byte < 0x20 || byte == 0x7F;
}

} // namespace

std::string PathComponent::Clean(std::string_view text)
{
    std::string cleaned(text);
    for (char& c : cleaned) {
        if (IsForbidden(c))
            c = '_';
    }
    return cleaned;
}

bool PathComponent::IsPlain(std::string_view text)
{
    if (text.empty() || text == "." || text == "..")
        return false;
    for (char c : text) {
        if (IsForbidden(c))
            return false;
    }
    return true;
}

} // namespace vtx
