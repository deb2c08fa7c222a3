#pragma once

#include "locations/DriveInfo.h"

#include <QString>

#include <optional>

namespace Tallix {

// One removable drive as the SD-drive dialog lists it: its own copy of the
// drive's record and the text shown for it.
class DriveInfoAdapter {
public:
    explicit DriveInfoAdapter(const vtx::_DRIVE_INFO_& driveInfo);

    // Volume label, "[", root path, "]-SN:", serial number in upper-case
    // hexadecimal, as LOGGER[/media/u/LOGGER]-SN:1A2B3C; no text once disposed.
    QString Name() const;
    // The copied record; null once disposed.
    const vtx::_DRIVE_INFO_* DriveInfo() const { return _pdi ? &*_pdi : nullptr; }
    // Releases the copy.
    void Dispose() { _pdi.reset(); }

private:
    std::optional<vtx::_DRIVE_INFO_> _pdi;
};

} // namespace Tallix
