#include "locations/PathBuilder.h"

#include "platform/PathComponent.h"
#include "platform/PathText.h"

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

    const auto date = FindRunFromRight(folder, [](DigitRun r) { return r.length == 8; });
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
