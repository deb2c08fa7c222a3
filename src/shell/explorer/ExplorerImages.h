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

    // The same icon every time. An icon drawn from an SVG file keeps its
    // renderings in the process's pixmap cache under a key of its own, so an
    // icon made anew for every row drawn would leave a rendering in the cache
    // each time, never asked for again.
    static QIcon Icon(Image image);
};

} // namespace Tallix
