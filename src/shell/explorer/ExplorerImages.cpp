#include "shell/explorer/ExplorerImages.h"

namespace Tallix {

QIcon ExplorerImages::Icon(Image image)
{
    const char* name = "list-plain-file";
    switch (image) {
    case ClosedFolder:
        name = "list-folder-closed";
        break;
    case OpenFolder:
        name = "list-folder-open";
        break;
    case Logger:
        name = "list-logger";
        break;
    case SettingsFile:
        name = "list-settings-file";
        break;
    case SdCard:
        name = "list-sd-card";
        break;
    case PlainFile:
        break;
    }
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
}

} // namespace Tallix
