#include "platform/EventFile.h"

#include "platform/PathText.h"

#include <sys/stat.h>

namespace vtx {

std::string EventFile::Of(const std::string& dataFile)
{
    // The eight spellings in a fixed order, the exact one first: a few stat
    // calls, where listing the folder would cost a read of every entry.
    static constexpr const char* spellings[] = {"evt", "EVT", "Evt", "eVt", "evT", "EVt", "EvT", "eVT"};
    for (const char* extension : spellings) {
        std::string path = PathText::ReplaceExtension(dataFile, extension);
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0)
            return path;
    }
    return PathText::ReplaceExtension(dataFile, "evt");
}

} // namespace vtx
