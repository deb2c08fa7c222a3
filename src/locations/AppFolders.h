#pragma once

#include <string>

namespace vtx {

// Names of the company and application folders below the standard folders.
// They default to COMPANY_NAME and APP_NAME; the program sets them once at
// start-up from its company information, before any other thread runs.
class AppFolders {
public:
    // An empty name keeps the default. A name that is not one plain folder
    // name (a separator, NUL, "." or "..") keeps the default too and makes the
    // result false.
    static bool Set(const std::string& companyFolder, const std::string& appFolder);
    static std::string CompanyFolder();
    static std::string AppFolder();
};

} // namespace vtx
