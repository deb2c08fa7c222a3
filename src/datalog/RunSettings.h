#pragma once

#include "logger/Config.h"

#include <memory>

namespace vtx {

class DataLog;

// The settings object a conversion run hands from file to file. A data file
// whose header holds, word for word, the settings image of the file that made
// the current settings takes that object over, and with it a time-stamp type
// chosen for it. Any other file keeps its own settings, which become current:
// an equal GUID alone proves nothing, because a settings file edited and
// saved again keeps its GUID.
class RunSettings {
public:
    enum class Taken {
        None,    // the file has no settings: it cannot be converted
        Shared,  // the file now holds the current settings object
        Own,     // the file's own settings became current
    };

    Taken Take(DataLog& item);

private:
    std::shared_ptr<Config> m_config;
    // The header image of the file whose settings are current.
    Config::ImagePtr m_image;
};

} // namespace vtx
