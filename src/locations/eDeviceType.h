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

// The models whose settings the program makes, copies and deploys; settings
// of any other code are refused.
constexpr bool IsSupportedDevice(eDeviceType type)
{
    return type == VAR2440OZAR || type == USB2440QRT || type == QRT_7725 || type == QRT_7727 || type == QRT_7729;
}

} // namespace vtx
