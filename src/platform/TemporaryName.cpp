/*
 * Makes and parses ".NAME.PID-N<suffix>" names. Beside builds one from the path's leaf, this
 * process's id and a per-process counter. WriterOf takes such a leaf apart again to recover the
 * process id.
 */
#include "platform/TemporaryName.h"

#include "platform/PathText.h"

#include <atomic>
#include <charconv>

#include <unistd.h>

namespace vtx {

std::string TemporaryName::Beside(const std::string& path, std::string_view suffix)
{
    // The atomic counter keeps names apart when threads of one process write beside the same file.
    static std::atomic<unsigned> serial{0};
    char number[32];
    // Example: "/d/log.csv" with pid 412, counter 0 and suffix ".tmp" gives ".log.csv.412-0.tmp"
    // in "/d".
    std::string name = "." + PathText::Leaf(path).substr(0, 64) + ".";
    auto end = std::to_chars(number, number + sizeof number, static_cast<long>(::getpid())).ptr;
    name.append(number, end);
    name += '-';
    end = std::to_chars(number, number + sizeof number, serial++).ptr;
    name.append(number, end);
    name += suffix;
    return PathText::Join(PathText::Parent(path), name);
}

pid_t TemporaryName::WriterOf(std::string_view leaf, std::string_view suffix)
{
    if (leaf.size() <= suffix.size() || leaf.front() != '.' || !leaf.ends_with(suffix))
        return 0;
    const std::string_view rest = leaf.substr(0, leaf.size() - suffix.size());
    const std::size_t dash = rest.rfind('-');
    // After the last dash there must be one or more digits and nothing else.
    if (dash == std::string_view::npos || dash + 1 == rest.size()
        || rest.find_first_not_of("0123456789", dash + 1) != std::string_view::npos)
        return 0;
    // dot < 2 rejects a name with an empty leaf part, such as "..412-0.tmp".
    const std::size_t dot = rest.rfind('.', dash);
    if (dot == std::string_view::npos || dot < 2)
        return 0;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(rest.data() + dot + 1, rest.data() + dash, pid);
    // The whole span between dot and dash must be a positive number that fits pid_t; anything else
    // gives 0.
    return error == std::errc() && end == rest.data() + dash && pid > 0 ? pid : 0;
}

} // namespace vtx
