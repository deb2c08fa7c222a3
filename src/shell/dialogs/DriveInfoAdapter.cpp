/*
 * Copies one drive record and builds its list text from label, root path and serial number, giving
 * empty text once the copy is disposed.
 */
#include "shell/dialogs/DriveInfoAdapter.h"

#include "ui/StringConversion.h"

namespace Tallix {

DriveInfoAdapter::DriveInfoAdapter(const vtx::_DRIVE_INFO_& driveInfo)
    : _pdi(driveInfo)
{
}

QString DriveInfoAdapter::Name() const
{
    if (!_pdi)
        return {};
    return vtx::NetString(_pdi->volumeLabel) + QStringLiteral("[") + vtx::NetString(_pdi->rootPath)
        + QStringLiteral("]-SN:") + QString::number(_pdi->serialNumber, 16).toUpper();
}

} // namespace Tallix
