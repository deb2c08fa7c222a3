/*
 * Formats and parses a counter's modulo count as unsigned 32-bit text in base 10 or 16, using
 * to_chars and from_chars, and rejects anything but a trimmed, fully consumed number.
 */
#include "editor/ModuloNText.h"

#include <cctype>
#include <charconv>

namespace vtx::qrt7700 {

namespace {

std::string_view Trimmed(std::string_view text)
{
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string ModuloNText::Text(std::uint32_t value, bool hexadecimal)
{
    // Sixteen bytes hold the longest result, the ten decimal digits of 4294967295.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, hexadecimal ? 16 : 10);
    std::string text(buffer, result.ptr);
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::optional<std::uint32_t> ModuloNText::Parse(std::string_view text, bool hexadecimal)
{
    text = Trimmed(text);
    bool negative = false;
    // Only decimal text may carry a sign; '+' is dropped and '-' is remembered.
    if (!hexadecimal && !text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars would take a sign of its own; only digits may follow here.
    if (text.empty() || !std::isxdigit(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    std::uint32_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, hexadecimal ? 16 : 10);
    // A value above 4294967295 gives result_out_of_range, and trailing text such as "12x" leaves
    // ptr short of the end; either way there is no number.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    // "-0" is zero; any other negative number is no unsigned count.
    if (negative && value != 0)
        return std::nullopt;
    return value;
}

} // namespace vtx::qrt7700
