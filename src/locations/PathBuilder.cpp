#include "locations/PathBuilder.h"

#include "platform/PathComponent.h"
#include "platform/PathText.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>

namespace vtx {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A run of digits found by scanning text from its end towards its start.
struct DigitRun {
    std::size_t start;
    std::size_t length;
};

// The first run, scanning from the right, that the predicate accepts.
template <class Accept>
std::optional<DigitRun> FindRunFromRight(std::string_view text, Accept accept)
{
    std::size_t end = text.size();
    while (end > 0) {
        if (!IsDigit(text[end - 1])) {
            --end;
            continue;
        }
        std::size_t start = end;
        while (start > 0 && IsDigit(text[start - 1]))
            --start;
        const DigitRun run{start, end - start};
        if (accept(run))
            return run;
        end = start;
    }
    return std::nullopt;
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int Number(std::string_view digits)
{
    int value = 0;
    for (const char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

// Eight digits that name a day of the calendar as YYYYMMDD.
bool IsCalendarDate(std::string_view digits)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int month = Number(digits.substr(4, 2));
    const int day = Number(digits.substr(6, 2));
    if (month < 1 || month > 12)
        return false;
    const int last = kDays[month - 1] + (month == 2 && IsLeapYear(Number(digits.substr(0, 4))) ? 1 : 0);
    return day >= 1 && day <= last;
}

// The folder of folderPath that holds the character at position.
std::string_view FolderAt(std::string_view folderPath, std::size_t position)
{
    const std::size_t before = folderPath.rfind(PathText::Separator, position);
    const std::size_t start = before == std::string_view::npos ? 0 : before + 1;
    const std::size_t end = std::min(folderPath.find(PathText::Separator, position), folderPath.size());
    return folderPath.substr(start, end - start);
}

// The date folder a logger writes (YYYYMMDD), perhaps inside a longer folder
// name: the first run of exactly eight digits from the right that is a day
// of the calendar. The digits of a folder named by the serial number
// (QRT-00012345) are no date.
std::optional<DigitRun> FindDate(std::string_view folder, const std::string& serialNo)
{
    const std::string serialFolder = PathComponent::Clean(serialNo);
    return FindRunFromRight(folder, [&](DigitRun run) {
        if (run.length != 8 || !IsCalendarDate(folder.substr(run.start, run.length)))
            return false;
        const std::string_view named = FolderAt(folder, run.start);
        return named != serialNo && named != serialFolder;
    });
}

// The logger numbers its files (log00001.dat); the output keeps the number
// from its first digit on and puts the chosen prefix before it.
std::string BaseName(const std::string& stem, const std::string& prefix)
{
    const auto run = FindRunFromRight(stem, [](DigitRun r) { return r.start == 0 || r.length >= 5; });
    return run ? prefix + stem.substr(run->start) : stem;
}

// Appends a device folder unless the text is unusable or the source folder
// already names it.
void AppendDeviceFolder(std::string& result, const std::string& text, const std::string& folder)
{
    const std::string cleaned = PathComponent::Clean(text);
    if (PathComponent::IsPlain(cleaned) && folder.find(cleaned) == std::string::npos)
        result = PathText::Join(result, cleaned);
}

} // namespace

void PathBuilder::SplitDirectoryDate(bool split)
{
    _splitDirDate = split;
    if (split)
        _hyphDirDate = false;
}

void PathBuilder::HyphenateDirectoryDate(bool hyphenate)
{
    _hyphDirDate = hyphenate;
    if (hyphenate)
        _splitDirDate = false;
}

std::string PathBuilder::GetDestPath(const std::string& source, const std::string& deviceName,
                                     const std::string& serialNo) const
{
    if (source.empty())
        return {};

    const std::string folder = PathText::Parent(source);
    const std::string stem = PathText::Stem(source);
    const std::string extension = PathText::Extension(source);

    const std::string& prefix = extension.find("evt") != std::string::npos ? _evtBase : _logBase;
    const std::string name = BaseName(stem, PathComponent::Clean(prefix)) + "." + PathComponent::Clean(_extension);
    // Only a source that names no file ("x/.") can come out as "." or "..".
    if (!PathComponent::IsPlain(name))
        return {};

    const auto date = FindDate(folder, serialNo);
    if (PathText::IsAbsolute(source) && !date)
        return PathText::Join(folder, name);

    std::string result = date ? folder.substr(0, date->start) : std::string();
    if (_insertDeviceName)
        AppendDeviceFolder(result, deviceName, folder);
    if (_insertDeviceSN)
        AppendDeviceFolder(result, serialNo, folder);

    if (date) {
        const std::string digits = folder.substr(date->start, date->length);
        const std::string year = digits.substr(0, 4), month = digits.substr(4, 2), day = digits.substr(6, 2);
        if (_splitDirDate)
            result = PathText::Join(PathText::Join(PathText::Join(result, year), month), day);
        else if (_hyphDirDate)
            result = PathText::Join(result, year + "-" + month + "-" + day);
        else
            result = PathText::Join(result, digits);
        result = PathText::Join(result, folder.substr(date->start + date->length));
    } else {
        result = PathText::Join(result, folder);
    }
    return PathText::Join(result, name);
}

} // namespace vtx
