#include "platform/PathComponent.h"

#include "platform/PathText.h"

namespace vtx {

namespace {

bool IsForbidden(char c)
{
    return c == PathText::Separator || c == '\0';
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
