#pragma once

#include <string>

namespace vtx {

class LocationItem;

// The "save as" of items that stand for one recorded file (data files and
// converted CSV files): the item's own file copied to a target.
class ItemFileCopy {
public:
    ItemFileCopy() = delete;

    // A target that is an existing folder (or empty) takes the item's stem
    // without extension; a relative one lies in the item's folder, which
    // becomes the owning location's path when the item has none. Missing
    // parent folders are made. The item's own file, by whatever spelling or
    // link, is refused. The bytes go to a hidden file beside the target that
    // replaces it only when complete, so a failed copy loses neither the
    // source nor an existing target; the copy keeps the source's creation
    // time. Gives why the copy failed, in the system's words; empty when it
    // succeeded.
    static std::string SaveAs(LocationItem& item, const std::string& target);
};

} // namespace vtx
