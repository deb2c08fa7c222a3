#pragma once

#include <cstdint>
#include <string>

namespace vtx {

// What the CSV writer needs of one scan column group: how many words its raw
// value takes, how the raw value is scaled and clamped, and the printf-style
// format text that names its layout (", %.5f", ", %d", ",%d ", ",0X%08X ",
// ", 0x%08x", ", %s" or sixteen ", %c").
struct ScanColumn {
    uint16_t words = 1;
    // Units code of an analog channel, number format code of a digital port
    // or counter; it decides the layout when the format text is none of the above.
    int32_t kind = 0;
    double slope = 1.0;
    double offset = 0.0;
    double maxValue = 65535.0;
    double minValue = 0.0;
    std::string format = ", %d";
};

} // namespace vtx
