#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

namespace vtx {

// The hidden names a writer gives the files it has not finished with:
// ".NAME.PID-N" and a suffix, beside the file they stand for. The leading dot
// keeps them out of every listing; the writer's process id tells whether
// they are left over from a process that has ended.
class TemporaryName {
public:
    TemporaryName() = delete;

    // A new name beside path, ending in suffix (".tmp"). Only the start of
    // path's name is used, so a long name still leaves room for the rest.
    static std::string Beside(const std::string& path, std::string_view suffix);
    // The process id in a name that Beside made with suffix, or 0 for any
    // other name.
    static pid_t WriterOf(std::string_view leaf, std::string_view suffix);
};

} // namespace vtx
