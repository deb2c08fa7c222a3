#pragma once

#include <string>
#include <vector>

namespace vtx {

// Where the files the program ships with are found. In the build tree they lie
// beside the executable; an installation lays them out as a Linux package does,
// the driver library in ../lib/tallix and the data in ../share/tallix relative
// to the executable's folder (cmake --install writes that layout). The folder
// beside the executable comes first, so a build run in place never picks up an
// installed copy.
class ProgramFiles {
public:
    enum class Kind {
        Data,    // the company information, its pictures and the help pages
        Library, // the driver library
    };

    static constexpr const char* InstalledDataFolder = "../share/tallix";
    static constexpr const char* InstalledLibraryFolder = "../lib/tallix";

    // The folders looked in for a file of the kind, in order, for the program
    // whose executable lies in programFolder; none when that folder is empty.
    static std::vector<std::string> Folders(Kind kind, const std::string& programFolder);

    // The first of those folders that holds an entry named name; empty when
    // none does. The overload without a folder asks for the running program.
    static std::string FolderHolding(const std::string& name, Kind kind);
    static std::string FolderHolding(const std::string& name, Kind kind, const std::string& programFolder);
};

} // namespace vtx
