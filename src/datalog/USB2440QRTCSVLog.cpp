#include "datalog/USB2440QRTCSVLog.h"

#include "datalog/ItemFileCopy.h"
#include "platform/PathText.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

namespace fs = std::filesystem;

namespace vtx::qrt7700 {

namespace {

// Lines are read into a buffer of this many characters, terminator included;
// a longer line ends the reading.
constexpr std::streamsize kLineBuffer = 256;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view SkipSpaces(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    return text;
}

// The text after the line's first colon, leading blanks skipped; empty when
// there is no colon or nothing but blanks follows it.
std::string_view ValueOf(std::string_view line)
{
    const auto colon = line.find(':');
    if (colon == std::string_view::npos)
        return {};
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    return value;
}

bool Holds(std::string_view line, std::string_view key)
{
    return line.find(key) != std::string_view::npos;
}

// An unsigned 32-bit count as the C library's strtoul reads it with base 0
// ("0x" hexadecimal, a leading "0" octal, else decimal; a minus sign negates;
// too large gives the largest count; no digits give 0), without its locale.
std::uint32_t CountOf(std::string_view text)
{
    text = SkipSpaces(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const char digit = text.size() > 2 ? text[2] : '\0';
        const bool hexDigit = (digit >= '0' && digit <= '9') || (digit >= 'a' && digit <= 'f')
                              || (digit >= 'A' && digit <= 'F');
        if (!hexDigit)
            return 0;
        base = 16;
        text.remove_prefix(2);
    } else if (!text.empty() && text.front() == '0') {
        base = 8;
    }
    std::uint64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (result.ec == std::errc::invalid_argument)
        return 0;
    constexpr std::uint32_t largest = std::numeric_limits<std::uint32_t>::max();
    if (result.ec == std::errc::result_out_of_range || value > largest)
        return largest;
    const auto count = static_cast<std::uint32_t>(value);
    return negative ? static_cast<std::uint32_t>(0u - count) : count;
}

// A number as strtod reads it in the C locale; 0.0 when there is none.
double RateOf(std::string_view text)
{
    text = SkipSpaces(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0.0;
}

} // namespace

USB2440QRTCSVLog::USB2440QRTCSVLog()
{
    FileExtension("csv");
    FileType(CSV_LOG);
}

std::string USB2440QRTCSVLog::DeviceName() const
{
    if (m_header.deviceName.empty())
        ReadHeader(FilePath());
    return m_header.deviceName;
}

std::string USB2440QRTCSVLog::SerialNo() const
{
    if (m_header.serialNo.empty())
        ReadHeader(FilePath());
    return m_header.serialNo;
}

void USB2440QRTCSVLog::Load(const std::string& path)
{
    ReadHeader(path);
}

bool USB2440QRTCSVLog::ParseLine(std::string_view line)
{
    return TakeLine(m_header, line);
}

void USB2440QRTCSVLog::ReadHeader(const std::string& pathText) const
{
    std::string path = pathText.empty() ? FilePath() : pathText;
    if (!PathText::IsAbsolute(path))
        path = PathText::Complete(path, FileDirectory());
    std::error_code error;
    if (!fs::exists(path, error) || fs::is_directory(path, error))
        return;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return;
    // The bytes of the lines taken, for the item's fingerprint of its own
    // file: a cache fill like the header fields, on an item never made const.
    const bool own = path == FilePath();
    std::string taken;
    const auto keepPrint = [&] {
        if (own && !HasHeaderPrint())
            const_cast<USB2440QRTCSVLog*>(this)->HeaderPrint(taken);
    };
    char buffer[kLineBuffer];
    // getline fails on the end of the file, a read error and a line that does
    // not fit the buffer alike: each ends the reading.
    while (file.getline(buffer, kLineBuffer)) {
        // The count includes the line feed, unless the last line lacks one.
        const bool lineEnd = !file.eof();
        const std::streamsize length = file.gcount() - (lineEnd ? 1 : 0);
        std::string_view line(buffer, static_cast<std::size_t>(length));
        if (own) {
            taken += line;
            if (lineEnd)
                taken += '\n';
        }
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (TakeLine(m_header, line)) {
            keepPrint();
            return;
        }
    }
    keepPrint();
}

bool USB2440QRTCSVLog::TakeLine(Header& header, std::string_view line)
{
    if (Holds(line, "Scan#"))
        return true;
    const std::string_view value = ValueOf(line);
    if (value.empty())
        return false;
    if (Holds(line, "Settings")) {
        header.settingsName = value;
    } else if (Holds(line, "Device:")) {
        header.deviceName = value;
    } else if (Holds(line, "Serial")) {
        header.serialNo = value;
    } else if (Holds(line, "Start Time")) {
        header.startTime = value;
    } else {
        const bool pre = Holds(line, "Pre-Trigger");
        if (!pre && !Holds(line, "Post-Trigger"))
            return false;
        std::uint32_t& count = pre ? header.preTriggerCount : header.postTriggerCount;
        double& rate = pre ? header.preTriggerRate : header.postTriggerRate;
        if (Holds(line, "Count"))
            count = CountOf(value);
        else if (Holds(line, "Rate"))
            rate = Holds(value, "External") ? -1.0 : RateOf(value);
    }
    return false;
}

bool USB2440QRTCSVLog::SaveAs(const std::string& target)
{
    if (std::string reason = ItemFileCopy::SaveAs(*this, target); !reason.empty())
        return SaveFailed(std::move(reason));
    SaveSucceeded();
    return true;
}

bool USB2440QRTCSVLog::DeleteFiles()
{
    if (!Unchanged())
        return false;
    std::error_code error;
    fs::remove(FilePath(), error);
    return !error;
}

} // namespace vtx::qrt7700
