#pragma once

#include <string>

namespace vtx {

// Folder of the running executable; empty when it cannot be found.
std::string ProgramDirectory();
// The user's documents folder, then the company folder, then the application
// folder; both folders are created when missing. Empty when there is no
// documents folder; a folder that cannot be created is left to fail when used.
std::string MyDocumentsPath();
// The per-user application data folder, then the company folder and the
// application folder (created when missing, as above), then APP_NAME + ".xml".
// The file itself is not created. Empty when there is no data folder.
std::string DefaultsPath();

} // namespace vtx
