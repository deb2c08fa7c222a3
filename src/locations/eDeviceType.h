#pragma once

#include <cstdint>

namespace vtx {

// Logger model codes; a logger reports its code as its USB product id.
// Codes 1 to 13 belong to other logger models that Tallix does not handle.
enum eDeviceType : std::int32_t {
    ANY_DEVICE = 0,
    UNKNOWN_DEVICE = 0,
    VAR2440OZAR = 238,
    USB2440QRT = 239,
    QRT_7725 = 250,
    QRT_7727 = 251,
    QRT_7729 = 252,
};

} // namespace vtx
