#pragma once

#include "../support/TempTree.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tools_test {

// The shared temporary tree, its root offered as a path: the tool tests
// build their paths with operator/.
class TempDir {
public:
    std::filesystem::path Path() const { return m_tree.Root(); }

private:
    vtx::test::TempTree m_tree;
};

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
    long peakKilobytes = 0;  // the tool's peak resident memory
};

inline std::string Slurp(int fd)
{
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

// Runs one of the built tools directly (no shell) in `dir`.
inline ToolRun RunTool(const std::string& name, const std::filesystem::path& dir, std::vector<std::string> args)
{
    const char* bin = std::getenv("TALLIX_BIN_DIR");
    const std::string tool = (std::filesystem::path(bin ? bin : "bin") / name).string();
    args.insert(args.begin(), tool);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out[2], err[2];
    ToolRun run;
    if (::pipe(out) != 0 || ::pipe(err) != 0)
        return run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close(out[0]);
        ::close(err[0]);
        if (::chdir(dir.c_str()) == 0)
            ::execv(tool.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    run.out = Slurp(out[0]);  // the tools print little: one pipe cannot fill while the other is read
    run.err = Slurp(err[0]);
    int status = 0;
    rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    run.peakKilobytes = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace tools_test
