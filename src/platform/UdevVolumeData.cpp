/*
 * Reads udev's record of a block device's file system. Read loads the data file named after the
 * device number, and Parse picks the ID_FS_ entries out of its "E:" lines. DecodeEscapes restores
 * the label from its encoded form. A record without a file-system type yields no properties.
 */
#include "platform/UdevVolumeData.h"

#include "platform/SysfsBlockDevice.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace vtx {

std::string UdevVolumeData::DecodeEscapes(std::string_view value)
{
    std::string text;
    text.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        unsigned byte = 0;
        // An escape needs four characters from i: a backslash, 'x' and two hex digits. Example:
        // "My\x20Card" gives "My Card".
        if (value[i] == '\\' && i + 3 < value.size() && value[i + 1] == 'x') {
            const char* first = value.data() + i + 2;
            const auto [ptr, ec] = std::from_chars(first, first + 2, byte, 16);
            // An invalid escape such as "\xg1" is copied as it stands.
            if (ec == std::errc() && ptr == first + 2) {
                text.push_back(static_cast<char>(byte));
                // Skips the 'x' and both digits; the loop's own increment moves past the last one.
                i += 3;
                continue;
            }
        }
        text.push_back(value[i]);
    }
    return text;
}

std::optional<VolumeProperties> UdevVolumeData::Parse(std::string_view text)
{
    VolumeProperties properties;
    std::string plainLabel;
    bool encodedLabel = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // A last line without a newline ends the loop, because start then passes the text's size.
        start = end + 1;
        if (!line.starts_with("E:"))
            continue;
        line.remove_prefix(2);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, equals);
        // The value is everything after the first '=', so later '=' signs stay in it.
        const std::string_view value = line.substr(equals + 1);
        if (key == "ID_FS_TYPE")
            properties.type = value;
        else if (key == "ID_FS_VERSION")
            properties.version = value;
        else if (key == "ID_FS_UUID")
            properties.uuid = value;
        else if (key == "ID_FS_LABEL")
            plainLabel = value;
        else if (key == "ID_FS_LABEL_ENC") {
            // The plain form has spaces and other unsafe characters replaced by
            // '_'; the encoded form keeps the label as the volume holds it.
            properties.label = DecodeEscapes(value);
            // Remembered so that the encoded label wins over the plain one whichever line comes
            // first.
            encodedLabel = true;
        }
    }
    // Without ID_FS_TYPE, udev found no file system on the device.
    if (properties.type.empty())
        return std::nullopt;
    if (!encodedLabel)
        properties.label = plainLabel;
    return properties;
}

std::optional<VolumeProperties> UdevVolumeData::Read(const std::string& udevDataRoot, unsigned major, unsigned minor)
{
    std::ifstream file(udevDataRoot + "/b" + SysfsBlockDevice::NumberText(major, minor), std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return Parse(text.str());
}

} // namespace vtx
