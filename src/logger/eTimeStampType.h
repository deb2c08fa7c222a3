#pragma once

#include <cstdint>

namespace vtx {

// Time stamp written at the start of every converted CSV line.
enum class eTimeStampType : std::int32_t {
    None = 0, RelativeToStart = 1, TimeOfDay = 2, DateAndTime = 4, SortableDateAndTime = 8
};

} // namespace vtx
