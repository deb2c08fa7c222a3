#include "logger/DeviceType.h"

namespace vtx {

const std::vector<DeviceType>& DeviceType::DeviceTypes()
{
    // 238 and the codes of other logger models are left out on purpose: they have no name here.
    static const std::vector<DeviceType> types{
        {UNKNOWN_DEVICE, "Unknown"},
        {USB2440QRT, "ZT-USB-2440-QRT"},
        {QRT_7725, "ZT-QRT-7725"},
        {QRT_7727, "ZT-QRT-7727"},
        {QRT_7729, "ZT-QRT-7729"},
    };
    return types;
}

const DeviceType* DeviceType::DT(eDeviceType code)
{
    for (const DeviceType& type : DeviceTypes()) {
        if (type == code)
            return &type;
    }
    return nullptr;
}

} // namespace vtx
