#include "logger/USB2440QRTDeviceConfig.h"

#include "logger/USB2440QRTDevice.h"
#include "platform/PathText.h"

#include <vector>

namespace vtx::qrt7700 {

USB2440QRTDeviceConfig::USB2440QRTDeviceConfig(eDeviceType deviceType)
    : USB2440QRTConfig(deviceType)
{
}

USB2440QRTDeviceConfig::USB2440QRTDeviceConfig(const USB2440QRTConfig& other)
    : USB2440QRTConfig(other)
{
}

USB2440QRTDeviceConfig::~USB2440QRTDeviceConfig() = default;

bool USB2440QRTDeviceConfig::Save(const std::string&)
{
    return Save();
}

bool USB2440QRTDeviceConfig::Save()
{
    return SaveImage();
}

bool USB2440QRTDeviceConfig::SaveAs(const std::string& path)
{
    // A logger has no folder of its own to put a relative copy in.
    if (!PathText::IsAbsolute(path)) {
        SaveAsError("no folder to put the copy in");
        return false;
    }
    return USB2440QRTConfig::SaveAs(path);
}

bool USB2440QRTDeviceConfig::SaveImage()
{
    Encode();
    const ImagePtr image = Image();
    if (!image || image->wordCount == 0)
        return false;
    std::vector<std::uint8_t> bytes = ImageBytes(*image);
    // The logger's length word would wrap and the logger would read a
    // different, cut-off image.
    if (bytes.size() > MaxImageBytes)
        return false;
    const auto device = std::dynamic_pointer_cast<USB2440QRTDevice>(Loc().lock());
    if (!device)
        return false;

    // One write: the length word, low byte first, then the image.
    const auto length = static_cast<std::uint16_t>(bytes.size());
    bytes.insert(bytes.begin(), {static_cast<std::uint8_t>(length & 0xFF), static_cast<std::uint8_t>(length >> 8)});
    if (!device->WriteMem(bytes, USB2440QRTDevice::SettingsAddress))
        return false;
    SetDirty(false);
    return true;
}

} // namespace vtx::qrt7700
