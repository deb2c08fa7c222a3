/*
 * Keeps each simulated logger as a text file of "key = value" lines in a state folder, named after
 * the logger with the definition extension. Load reads one file line by line and hands each pair
 * to Set, while Text writes every key back in a form Set accepts. Save replaces a definition
 * through a temporary file and a rename, and LoadAll loads every definition it can, sorted by
 * name. Fails and Unterminated answer from the lists that were loaded.
 */
#include "platform/SimulatedLogger.h"

#include "platform/PathText.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace vtx {

namespace {

// ReadSmallFile gives up once a file grows past 64 KiB, so Load refuses such a definition rather
// than holding it all.
constexpr std::size_t MaxDefinitionSize = 64 * 1024;

std::string_view Trim(std::string_view text)
{
    // Strips spaces, tabs and carriage returns, so files with CRLF line ends parse the same; an
    // all-blank text gives an empty view.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Decimal, or hexadecimal after "0x"; the whole text must be the number.
template <typename T>
bool ParseNumber(std::string_view text, T& value)
{
    // "0x1A" is read in base 16 as 26. A bare "0x" is not longer than two characters, so it is
    // read as decimal and fails at the 'x'. A value that overflows T, such as 70000 for a 16-bit
    // product id, also fails.
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty())
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return ec == std::errc() && end == text.data() + text.size();
}

template <typename T>
std::string DecimalText(T value)
{
    // Twenty-four characters hold any integer of up to 64 bits with its sign.
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

std::string WordText(std::uint16_t value)
{
    char digits[8];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value, 16);
    const std::string hex(digits, end);
    // Lowercase hex padded to four digits: 26 gives "0x001a". A 16-bit value has at most four
    // digits, so the padding count never goes negative.
    return "0x" + std::string(4 - hex.size(), '0') + hex;
}

std::vector<std::string_view> Words(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Spaces, commas and tabs all separate words, and runs of them give no empty words: "open,
        // read:3" gives "open" and "read:3".
        const auto start = text.find_first_not_of(" ,\t", pos);
        if (start == std::string_view::npos)
            break;
        const auto end = std::min(text.find_first_of(" ,\t", start), text.size());
        words.push_back(text.substr(start, end - start));
        pos = end;
    }
    return words;
}

bool ReadSmallFile(const std::string& path, std::string& text)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The text is cleared only once the file opens; a read error or growth past the limit returns
    // false.
    text.clear();
    char buffer[4096];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > MaxDefinitionSize) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    return ok;
}

bool WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        // write may take only part of the text, so it loops; a result of zero or an error ends
        // with false.
        if (n <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

std::string SimulatedLogger::StateFolder()
{
    const char* folder = std::getenv(StateFolderVariable);
    // An unset variable gives an empty folder, which SimulatedDeviceMonitor takes as having no
    // folder.
    return folder ? std::string(folder) : std::string();
}

bool SimulatedLogger::ValidName(std::string_view name)
{
    // Names allow only letters, digits, '-', '_' and '.', with no leading dot. They therefore hold
    // no separator, cannot be "." or "..", and never match the dot-named temporary file of Save.
    if (name.empty() || name.size() > 64 || name.front() == '.')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
            || c == '.';
    });
}

std::string SimulatedLogger::DefaultUniqueId(std::string_view name, std::uint16_t productId)
{
    // substr(2) drops the "0x": a name "a" with product id 0x1234 ends in "/a/pid_1234".
    return "/tallix-sim/usb/" + std::string(name) + "/pid_" + WordText(productId).substr(2);
}

SimulatedLogger SimulatedLogger::Make(std::string_view name, std::uint16_t productId, std::string_view serialNumber)
{
    SimulatedLogger logger;
    logger.name = name;
    logger.productId = productId;
    logger.serialNumber = serialNumber;
    logger.uniqueId = DefaultUniqueId(name, productId);
    logger.attached = true;
    return logger;
}

std::string SimulatedLogger::DefinitionPath(std::string_view folder) const
{
    return PathText::Join(folder, name + DefinitionExtension);
}

std::string SimulatedLogger::MemoryPath(std::string_view folder) const
{
    return PathText::Join(folder, name + MemoryExtension);
}

bool SimulatedLogger::Set(std::string_view key, std::string_view value)
{
    // A value with a newline is refused so that Text keeps one line per key. An unknown key or a
    // bad number returns false, and Load then rejects the whole file.
    value = Trim(value);
    if (value.find('\n') != std::string_view::npos)
        return false;
    if (key == "product-id")
        return ParseNumber(value, productId);
    if (key == "serial") {
        serialNumber = value;
        return true;
    }
    if (key == "unique-id") {
        uniqueId = value;
        return true;
    }
    if (key == "firmware")
        return ParseNumber(value, firmware);
    if (key == "fpga")
        return ParseNumber(value, fpga);
    if (key == "clock-offset")
        return ParseNumber(value, clockOffset);
    if (key == "attached") {
        // Only "0" or "1" is accepted; any other text rejects the definition.
        if (value != "0" && value != "1")
            return false;
        attached = value == "1";
        return true;
    }
    if (key == "fail") {
        // The list is replaced, not extended; each word is kept as written, so both "read" and
        // "read:3" forms reach Fails.
        failures.clear();
        for (std::string_view word : Words(value))
            failures.emplace_back(word);
        return true;
    }
    if (key == "unterminated") {
        unterminated.clear();
        for (std::string_view word : Words(value)) {
            std::int32_t item = 0;
            // The first word that is not a number ends with false, and Load then discards the
            // whole logger.
            if (!ParseNumber(word, item))
                return false;
            unterminated.push_back(item);
        }
        return true;
    }
    return false;
}

std::string SimulatedLogger::Text() const
{
    // Every key is written in the form Set reads back: firmware and fpga as four-digit hex, which
    // ParseNumber takes after "0x". Empty lists leave "fail =", which Set reads as an empty list.
    std::string text = "product-id = " + DecimalText(productId) + "\n";
    text += "serial = " + serialNumber + "\n";
    text += "unique-id = " + uniqueId + "\n";
    text += "firmware = " + WordText(firmware) + "\n";
    text += "fpga = " + WordText(fpga) + "\n";
    text += "clock-offset = " + DecimalText(clockOffset) + "\n";
    text += std::string("attached = ") + (attached ? "1" : "0") + "\n";
    text += "fail =";
    for (const std::string& failure : failures)
        text += " " + failure;
    text += "\nunterminated =";
    for (std::int32_t item : unterminated)
        text += " " + DecimalText(item);
    text += "\n";
    return text;
}

std::optional<SimulatedLogger> SimulatedLogger::Load(std::string_view folder, std::string_view name)
{
    // The name is checked before it becomes part of a path, so DefinitionPath stays one entry
    // inside folder.
    if (!ValidName(name))
        return std::nullopt;
    SimulatedLogger logger;
    logger.name = name;
    std::string text;
    if (!ReadSmallFile(logger.DefinitionPath(folder), text))
        return std::nullopt;
    std::string_view rest = text;
    while (!rest.empty()) {
        // A last line without a newline is still read, because a failed find gives npos and min
        // caps it at the size.
        const auto end = std::min(rest.find('\n'), rest.size());
        const std::string_view line = Trim(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        // Blank lines and lines starting with '#' are skipped. Keys that never appear keep the
        // values a new logger starts with.
        if (line.empty() || line.front() == '#')
            continue;
        const auto equals = line.find('=');
        // A line without '=' or with a value Set refuses makes the whole definition fail to load.
        if (equals == std::string_view::npos || !logger.Set(Trim(line.substr(0, equals)), line.substr(equals + 1)))
            return std::nullopt;
    }
    return logger;
}

std::vector<SimulatedLogger> SimulatedLogger::LoadAll(std::string_view folder)
{
    std::vector<SimulatedLogger> loggers;
    DIR* dir = ::opendir(std::string(folder).c_str());
    // A folder that cannot be opened gives an empty list, the same as a folder with no loggers.
    if (!dir)
        return loggers;
    const std::string_view extension = DefinitionExtension;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view file = entry->d_name;
        // A file named only by the extension, or without it, is skipped. Files with invalid names
        // or bad contents are dropped silently because Load returns none.
        if (file.size() <= extension.size() || !file.ends_with(extension))
            continue;
        if (auto logger = Load(folder, file.substr(0, file.size() - extension.size())))
            loggers.push_back(std::move(*logger));
    }
    ::closedir(dir);
    // readdir gives no fixed order, so the list is sorted by name for a stable result.
    std::sort(loggers.begin(), loggers.end(),
              [](const SimulatedLogger& a, const SimulatedLogger& b) { return a.name < b.name; });
    return loggers;
}

bool SimulatedLogger::Save(std::string_view folder) const
{
    if (!ValidName(name))
        return false;
    // The temporary name starts with a dot and does not end in ".logger", so a
    // reader listing the folder never takes a half-written definition.
    const std::string temporary = PathText::Join(folder, "." + name + ".tmp");
    // O_TRUNC overwrites any temporary file left by an earlier failed save.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, Text());
    // close is checked because a write error may show only when the file is closed.
    const bool closed = ::close(fd) == 0;
    // The rename replaces the old definition in one step, so a reader sees the old text or the
    // new, never a mix. On any failure the temporary file is removed and the old definition stays.
    if (!written || !closed || std::rename(temporary.c_str(), DefinitionPath(folder).c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool SimulatedLogger::Remove(std::string_view folder) const
{
    if (!ValidName(name))
        return false;
    // The memory file is removed too, but its absence is no failure; the result says only whether
    // the definition went.
    const bool definition = ::unlink(DefinitionPath(folder).c_str()) == 0;
    ::unlink(MemoryPath(folder).c_str());
    return definition;
}

bool SimulatedLogger::Fails(std::string_view call, std::optional<std::int32_t> item) const
{
    // A bare call name matches every item, while "read:3" matches only call "read" with item 3.
    // Without an item, only the bare name matches.
    const std::string withItem = item ? std::string(call) + ":" + DecimalText(*item) : std::string();
    return std::any_of(failures.begin(), failures.end(),
                       [&](const std::string& failure) { return failure == call || (item && failure == withItem); });
}

bool SimulatedLogger::Unterminated(std::int32_t item) const
{
    // A linear search of the loaded list; an item listed twice counts the same as once.
    return std::find(unterminated.begin(), unterminated.end(), item) != unterminated.end();
}

} // namespace vtx
