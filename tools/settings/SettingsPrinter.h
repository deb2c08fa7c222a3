#pragma once

#include <string>

namespace vtx::qrt7700 {
class USB2440QRTConfig;
}

namespace tallix_settings {

// Every setting of a record as "key: value" lines, for reading and diffing.
class SettingsPrinter {
public:
    static std::string Print(vtx::qrt7700::USB2440QRTConfig& config);
};

} // namespace tallix_settings
