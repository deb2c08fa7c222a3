#pragma once

#include <string>
#include <vector>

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

    // The same for a recording, whose event file goes with its data file:
    // a target named as a data file (".dat" in any letter case) gets the
    // copy of the item's event file beside it, under that file's extension,
    // and an event file of another recording that lies there goes, so that
    // the copy is never paired with another recording's events. The copies
    // and the removal are made as one change (AtomicFileSet): a failure
    // leaves the files at the target as they were. A failure of the event
    // file names it ("A1.evt: Permission denied").
    static std::string SaveRecordingAs(LocationItem& item, const std::string& target);
    // The files there are that SaveRecordingAs to target would replace or
    // remove: the target and the event file beside it. None for a target
    // that cannot be resolved.
    static std::vector<std::string> RecordingReplaces(LocationItem& item, const std::string& target);
};

} // namespace vtx
