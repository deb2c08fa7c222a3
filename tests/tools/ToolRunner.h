#pragma once

#include "../support/TempTree.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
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

// A started tool: its process and the read ends of its output pipes.
struct StartedTool {
    pid_t pid = -1;
    int out = -1;
    int err = -1;
};

// Where the built tool of that name is.
inline std::filesystem::path ToolPath(const std::string& name)
{
    const char* bin = std::getenv("TALLIX_BIN_DIR");
    return std::filesystem::path(bin ? bin : "bin") / name;
}

// Starts one of the built tools (by name, or a copy by its absolute path)
// directly (no shell) in `dir`; inChild, when given, runs in the new process
// just before the tool is executed there.
inline StartedTool StartTool(const std::string& name, const std::filesystem::path& dir,
                             std::vector<std::string> args, const std::function<void()>& inChild = {})
{
    const std::string tool = ToolPath(name).string();
    args.insert(args.begin(), tool);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close(out[0]);
        ::close(err[0]);
        if (inChild)
            inChild();
        if (::chdir(dir.c_str()) == 0)
            ::execv(tool.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    return {pid, out[0], err[0]};
}

// Runs one of the built tools directly (no shell) in `dir`; inChild as for StartTool.
inline ToolRun RunTool(const std::string& name, const std::filesystem::path& dir, std::vector<std::string> args,
                       const std::function<void()>& inChild = {})
{
    ToolRun run;
    const StartedTool tool = StartTool(name, dir, std::move(args), inChild);
    if (tool.pid < 0)
        return run;
    run.out = Slurp(tool.out);  // the tools print little: one pipe cannot fill while the other is read
    run.err = Slurp(tool.err);
    int status = 0;
    rusage usage {};
    ::wait4(tool.pid, &status, 0, &usage);
    run.peakKilobytes = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace tools_test
