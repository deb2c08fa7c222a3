/*
 * Lists the folders for a kind of shipped file, the executable's own folder first and the
 * installed one second, and picks the first that holds a named entry.
 */
#include "platform/ProgramFiles.h"

#include "platform/StandardFolders.h"

#include <filesystem>
#include <system_error>

namespace vtx {

std::vector<std::string> ProgramFiles::Folders(Kind kind, const std::string& programFolder)
{
    if (programFolder.empty())
        return {};
    const char* installed = kind == Kind::Library ? InstalledLibraryFolder : InstalledDataFolder;
    // Normalised, so callers show and open /usr/share/tallix, not /usr/bin/../share/tallix.
    return {programFolder, (std::filesystem::path(programFolder) / installed).lexically_normal().string()};
}

std::string ProgramFiles::FolderHolding(const std::string& name, Kind kind)
{
    return FolderHolding(name, kind, StandardFolders::ProgramFolder());
}

std::string ProgramFiles::FolderHolding(const std::string& name, Kind kind, const std::string& programFolder)
{
    for (const std::string& folder : Folders(kind, programFolder)) {
        // The error_code form does not throw, so a folder that cannot be examined counts as not
        // holding the name, and the next one is tried.
        std::error_code error;
        if (std::filesystem::exists(std::filesystem::path(folder) / name, error))
            return folder;
    }
    return {};
}

} // namespace vtx
