#pragma once

#include <cstdint>

namespace vtx {

// Item type codes. They are bit values, so the same codes serve as masks that
// select several kinds of item when a folder is scanned.
enum eFileType : std::int32_t {
    SETTINGS_FILE = 1,
    DATA_LOG = 2,
    CSV_LOG = 4,
    DEVICE_INFO = 8,
    DATA_FOLDER_NODE = 0x200, // folder node made by a folder scan or by sorted insertion
    FOLDER_NODE = 0x400,      // folder node as constructed
};

} // namespace vtx
