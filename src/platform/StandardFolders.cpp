/*
 * Resolves the user's home, documents and data folders and the running program's folder, each from
 * its environment variable first and then from fallbacks. Documents and DataHome build on Home
 * when their variables are unset. Documents also reads the user-dirs.dirs file under the config
 * folder, with "$HOME" there replaced by that home. A folder that cannot be found comes back as an
 * empty text, so callers test for empty rather than for errors.
 */
#include "platform/StandardFolders.h"

#include "platform/PathText.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace vtx {

namespace {

// The conventions accept only absolute paths from the environment.
std::string AbsoluteEnv(const char* name)
{
    const char* value = std::getenv(name);
    // A variable that is set but relative, such as "docs", counts as unset, so the caller goes on
    // to its fallback.
    if (value == nullptr || !PathText::IsAbsolute(value))
        return {};
    return value;
}

// Reads XDG_DOCUMENTS_DIR="$HOME/..." or ="/..." from a user-dirs.dirs file.
std::string DocumentsFromUserDirs(const std::string& file, const std::string& home)
{
    std::ifstream in(file);
    const std::string key = "XDG_DOCUMENTS_DIR=";
    // Only the first line holding the key counts: its value or an empty text is returned, and
    // later lines are never read.
    for (std::string line; std::getline(in, line);) {
        // Leading blanks are skipped, but a commented line starting with '#' never matches the
        // key.
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::string value = line.substr(start + key.size());
        // Trims a Windows line end and trailing blanks before looking for the quotes.
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
            value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        const std::string homeVariable = "$HOME";
        // Example: "$HOME/Docs" with home "/home/u" becomes the join of "/home/u" and "/Docs".
        if (value.compare(0, homeVariable.size(), homeVariable) == 0) {
            // Without a home, the "$HOME" form cannot be resolved, so the entry counts as absent.
            if (home.empty())
                return {};
            value = PathText::Join(home, value.substr(homeVariable.size()));
        }
        // A value that is still relative after substitution, such as "Docs", is rejected.
        return PathText::IsAbsolute(value) ? PathText::TrimTrailingSeparators(value) : std::string();
    }
    return {};
}

} // namespace

std::string StandardFolders::Home()
{
    if (std::string home = AbsoluteEnv("HOME"); !home.empty())
        return home;
    // sysconf answers -1 when the system sets no limit; the buffer then gets 16384 bytes.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A failed lookup, a missing account entry or a home that is not absolute all give an empty
    // text.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr
        || found->pw_dir == nullptr || !PathText::IsAbsolute(found->pw_dir))
        return {};
    return found->pw_dir;
}

std::string StandardFolders::Documents()
{
    if (std::string documents = AbsoluteEnv("XDG_DOCUMENTS_DIR"); !documents.empty())
        return documents;
    const std::string home = Home();
    std::string config = AbsoluteEnv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME falls back to ~/.config only when a home is known.
    if (config.empty() && !home.empty())
        config = PathText::Join(home, ".config");
    if (!config.empty()) {
        if (std::string documents = DocumentsFromUserDirs(PathText::Join(config, "user-dirs.dirs"), home);
            !documents.empty())
            return documents;
    }
    return home.empty() ? std::string() : PathText::Join(home, "Documents");
}

std::string StandardFolders::DataHome()
{
    if (std::string data = AbsoluteEnv("XDG_DATA_HOME"); !data.empty())
        return data;
    const std::string home = Home();
    return home.empty() ? std::string() : PathText::Join(home, ".local/share");
}

std::string StandardFolders::ProgramFolder()
{
    std::error_code error;
    // The /proc/self/exe link names the running executable; without /proc the error gives an empty
    // text.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return executable.parent_path().string();
}

} // namespace vtx
