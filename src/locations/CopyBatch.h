#pragma once

#include "locations/CopyFailure.h"
#include "locations/LocationItem.h"
#include "platform/FileDescriptor.h"
#include "platform/TemporarySweep.h"

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace vtx {

// The files one command copies into a location: Location::Collect copies them
// and makes their items, Location::Flush puts the copies on disk, and
// Location::Place lists those items in one pass when that is done.
struct CopyBatch {
    // A file the command copied, and where from.
    struct Copied {
        std::string source;
        std::string target;
        // The file that names the copy in a failure: an event file's data
        // file, as the recording is known by it.
        std::string recording;
    };

    // Each target folder's stale temporaries cleared once for the command.
    TemporarySweep sweep;
    // The items of the files copied (or added where they are), in that
    // order, not yet listed.
    ItemList copies;
    CopyFailures failures;
    // The files copied and not yet known to be on disk, each data file
    // before its event file.
    std::vector<Copied> written;
    // A folder open on each file system the command writes to, opened before
    // its first copy there: a sync through it tells of every write error the
    // file system met since.
    std::vector<std::pair<dev_t, FileDescriptor>> disks;
    // The folder of the last copy, whose file system is among the disks.
    std::string lastFolder;
    // When set, asked before each file (a data file with its event file) is
    // copied: false stops the command there, so no file is cut short; the
    // files copied before stay and are listed.
    std::function<bool(const std::string& source)> proceed;
    // When set and it turns true, the file being copied stops between two
    // blocks and is not left behind (a data file copied without its event
    // file goes again); as the command was cancelled, it is no failure.
    const std::atomic<bool>* cancel = nullptr;
};

} // namespace vtx
