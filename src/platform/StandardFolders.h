#pragma once

#include <string>

namespace vtx {

// The user's standard folders on a Linux desktop, after the XDG base and user
// directory conventions. Each answers an absolute path, or an empty text when
// the folder cannot be determined.
class StandardFolders {
public:
    // $HOME, else the home folder of the user's account.
    static std::string Home();
    // $XDG_DOCUMENTS_DIR, else the entry in $XDG_CONFIG_HOME/user-dirs.dirs
    // (~/.config by default), else ~/Documents.
    static std::string Documents();
    // $XDG_DATA_HOME, else ~/.local/share: the per-user application data.
    static std::string DataHome();
    // Folder of the running executable.
    static std::string ProgramFolder();
};

} // namespace vtx
