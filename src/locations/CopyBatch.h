#pragma once

#include "locations/CopyFailure.h"
#include "locations/LocationItem.h"
#include "platform/TemporarySweep.h"

namespace vtx {

// The files one command copies into a location: Location::Collect copies them
// and makes their items, Location::Place lists those items in one pass when
// the copies are done.
struct CopyBatch {
    // Each target folder's stale temporaries cleared once for the command.
    TemporarySweep sweep;
    // The items of the files copied (or added where they are), in that
    // order, not yet listed.
    ItemList copies;
    CopyFailures failures;
};

} // namespace vtx
