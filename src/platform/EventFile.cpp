#include "platform/EventFile.h"

#include "platform/PathText.h"

#include <array>

#include <sys/stat.h>

namespace vtx {

namespace {

// The existing file of path's name with the three-letter extension in any
// letter case: exactly as given (lower case) when that exists, else the first
// other spelling that exists; with none, the lower-case path, which does not
// exist. The eight spellings in a fixed order, a few stat calls, where listing
// the folder would cost a read of every entry.
std::string FirstSpellingOf(const std::string& path, const char (&extension)[4])
{
    // Which of the three letters are upper case, the exact spelling first.
    static constexpr std::array<unsigned, 8> uppers{0b000, 0b111, 0b100, 0b010, 0b001, 0b110, 0b101, 0b011};
    for (const unsigned upper : uppers) {
        std::string spelling(extension, 3);
        for (int letter = 0; letter < 3; ++letter) {
            if (upper & (0b100u >> letter))
                spelling[letter] = static_cast<char>(spelling[letter] - 'a' + 'A');
        }
        std::string sibling = PathText::ReplaceExtension(path, spelling);
        struct stat info {};
        if (::lstat(sibling.c_str(), &info) == 0)
            return sibling;
    }
    return PathText::ReplaceExtension(path, extension);
}

} // namespace

std::string EventFile::Of(const std::string& dataFile)
{
    return FirstSpellingOf(dataFile, "evt");
}

std::string EventFile::DataFileOf(const std::string& eventFile)
{
    return FirstSpellingOf(eventFile, "dat");
}

} // namespace vtx
