/*
 * Turns mountinfo text into MountEntry records. Read takes the whole file at once. Parse cuts it
 * into lines and each line into space-separated fields, then finds the lone "-" that ends the
 * optional fields. It fills an entry from the fixed fields before that mark and the type and
 * source after it, and drops any line that lacks them or whose numbers do not parse.
 */
#include "platform/MountInfo.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace vtx {

namespace {

std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // Runs of spaces give no empty fields: "a  b" yields "a" and "b", and a trailing space adds
    // nothing.
    while (start <= line.size()) {
        const std::size_t space = line.find(' ', start);
        const std::size_t end = space == std::string_view::npos ? line.size() : space;
        if (end > start)
            fields.push_back(line.substr(start, end - start));
        if (space == std::string_view::npos)
            break;
        start = space + 1;
    }
    return fields;
}

bool ParseNumber(std::string_view text, unsigned& value)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be the number: "12x", a sign or a value past the unsigned range fails
    // and drops the line.
    return ec == std::errc() && ptr == end;
}

bool ParseDeviceNumber(std::string_view text, unsigned& major, unsigned& minor)
{
    const std::size_t colon = text.find(':');
    // "8:1" gives major 8 and minor 1; "8:1:2" fails because "1:2" is not a number.
    return colon != std::string_view::npos && ParseNumber(text.substr(0, colon), major)
        && ParseNumber(text.substr(colon + 1), minor);
}

bool IsOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

} // namespace

std::string MountInfo::Unescape(std::string_view field)
{
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash counts only before exactly three octal digits: "\040" becomes 32, a space; a
        // shorter or non-octal sequence is copied as it is.
        if (field[i] == '\\' && i + 3 < field.size() && IsOctalDigit(field[i + 1])
            && IsOctalDigit(field[i + 2]) && IsOctalDigit(field[i + 3])) {
            const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            // Three octal digits reach 0777, so "\400" and above fit no byte and stay literal.
            if (value <= 0xFF) {
                text.push_back(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        text.push_back(field[i]);
    }
    return text;
}

std::vector<MountEntry> MountInfo::Parse(std::string_view text)
{
    // id parent major:minor root mount-point options [optional...] - type source super-options
    std::vector<MountEntry> entries;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::vector<std::string_view> fields = SplitFields(text.substr(start, end - start));
        start = end + 1;

        // The six fixed fields come first; the separator must be followed by both type and source,
        // else the line is skipped.
        std::size_t separator = 6;
        while (separator < fields.size() && fields[separator] != "-")
            ++separator;
        if (separator + 2 >= fields.size())
            continue;
        MountEntry entry;
        if (!ParseNumber(fields[0], entry.id) || !ParseDeviceNumber(fields[2], entry.major, entry.minor))
            continue;
        entry.root = Unescape(fields[3]);
        entry.mountPoint = Unescape(fields[4]);
        entry.fileSystemType = Unescape(fields[separator + 1]);
        entry.source = Unescape(fields[separator + 2]);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<std::vector<MountEntry>> MountInfo::Read(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    // A readable but empty file gives an empty list, not none.
    if (file.bad())
        return std::nullopt;
    return Parse(text.str());
}

} // namespace vtx
