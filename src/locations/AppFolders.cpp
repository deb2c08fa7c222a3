/*
 * Keeps the company and application folder names in one static record made on first use and
 * guarded by its own mutex. Set replaces both names under that lock, and the getters return copies
 * taken under it, so a reader never sees a half-written name.
 */
#include "locations/AppFolders.h"

#include "locations/AppNames.h"
#include "platform/PathComponent.h"

#include <mutex>

namespace vtx {

namespace {

struct Names {
    std::mutex mutex;
    std::string company = COMPANY_NAME;
    std::string app = APP_NAME;
};

Names& TheNames()
{
    static Names names;
    return names;
}

// An empty or non-plain name falls back to the default, but only a non-plain name makes the result
// false.
bool Choose(const std::string& given, const char* fallback, std::string& chosen)
{
    // The names come from a file beside the program and become path components.
    const bool valid = given.empty() || PathComponent::IsPlain(given);
    chosen = (given.empty() || !valid) ? std::string(fallback) : given;
    return valid;
}

} // namespace

bool AppFolders::Set(const std::string& companyFolder, const std::string& appFolder)
{
    Names& names = TheNames();
    const std::lock_guard lock(names.mutex);
    const bool companyValid = Choose(companyFolder, COMPANY_NAME, names.company);
    const bool appValid = Choose(appFolder, APP_NAME, names.app);
    // Both names are chosen before the results are combined, so a bad company name still lets the
    // application name be set.
    return companyValid && appValid;
}

std::string AppFolders::CompanyFolder()
{
    Names& names = TheNames();
    const std::lock_guard lock(names.mutex);
    return names.company;
}

std::string AppFolders::AppFolder()
{
    Names& names = TheNames();
    const std::lock_guard lock(names.mutex);
    return names.app;
}

} // namespace vtx
