#pragma once

#include <QIcon>

namespace Tallix {

// The explorer's pictures of locations and rows, by their place in its image list.
class ExplorerImages {
public:
    enum Image {
        ClosedFolder = 0,
        OpenFolder = 1,
        Logger = 4,
        SettingsFile = 5,
        SdCard = 6,
        PlainFile = 8,
    };

    static QIcon Icon(Image image);
};

} // namespace Tallix
