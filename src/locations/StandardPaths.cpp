#include "locations/StandardPaths.h"

#include "locations/AppFolders.h"
#include "locations/AppNames.h"
#include "platform/PathText.h"
#include "platform/StandardFolders.h"

#include <filesystem>
#include <system_error>

namespace vtx {

namespace {

// The answer is always the full path: a folder that cannot be created makes
// the caller's own open or save fail visibly, where a shorter path would make
// it read or write somewhere else.
std::string WithAppFolders(const std::string& base)
{
    if (base.empty())
        return {};
    const std::string path = PathText::Join(PathText::Join(base, AppFolders::CompanyFolder()), AppFolders::AppFolder());
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return path;
}

} // namespace

std::string ProgramDirectory()
{
    return StandardFolders::ProgramFolder();
}

std::string MyDocumentsPath()
{
    return WithAppFolders(StandardFolders::Documents());
}

std::string DefaultsPath()
{
    const std::string folder = WithAppFolders(StandardFolders::DataHome());
    return folder.empty() ? std::string() : PathText::Join(folder, std::string(APP_NAME) + ".xml");
}

} // namespace vtx
