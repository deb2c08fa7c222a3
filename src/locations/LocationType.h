#pragma once

#include <cstdint>

namespace vtx {

// Location type codes; bit values, so that a mask can select several kinds.
enum LocationType : std::int32_t {
    SD_DRIVE = 1,
    SETTINGS_FOLDER = 2,
    DATA_FOLDER = 4,
    LOGGER_DEVICE = 8,
};

} // namespace vtx
