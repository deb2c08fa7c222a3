#include "shell/explorer/ExplorerImages.h"

#include <QCoreApplication>

#include <array>
#include <optional>

namespace Tallix {

namespace {

QIcon Load(ExplorerImages::Image image)
{
    const char* name = "list-plain-file";
    switch (image) {
    case ExplorerImages::ClosedFolder:
        name = "list-folder-closed";
        break;
    case ExplorerImages::OpenFolder:
        name = "list-folder-open";
        break;
    case ExplorerImages::Logger:
        name = "list-logger";
        break;
    case ExplorerImages::SettingsFile:
        name = "list-settings-file";
        break;
    case ExplorerImages::SdCard:
        name = "list-sd-card";
        break;
    case ExplorerImages::PlainFile:
        break;
    }
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
}

// The loaded pictures by image number, for as long as the application lives:
// they go with it, before the icon engines' plugin is unloaded.
std::optional<std::array<QIcon, ExplorerImages::PlainFile + 1>> loaded;

} // namespace

QIcon ExplorerImages::Icon(Image image)
{
    if (!loaded) {
        loaded.emplace();
        qAddPostRoutine([] { loaded.reset(); });
    }
    QIcon& icon = (*loaded)[image];
    if (icon.isNull())
        icon = Load(image);
    return icon;
}

} // namespace Tallix
