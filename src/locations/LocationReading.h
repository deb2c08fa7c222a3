#pragma once

#include "locations/LocationRead.h"

#include <memory>
#include <vector>

namespace vtx {

class Config;

// What the window needs of a location whose lists it reads off its own
// thread: a read begun here, run anywhere (LocationRead::Run) and taken in
// here. Every read keeps to one rule of what it may replace: settings with
// unsaved changes are never dropped (Config::StandsAgainstRead).
class LocationReading {
public:
    virtual ~LocationReading() = default;

    // A read of the location's lists; empty when there is nothing to read
    // (a drive without its card).
    virtual std::shared_ptr<LocationRead> BeginRead(LocationRead::Mode mode) = 0;
    // Takes in what read, begun by this location, found; false when nothing
    // of it was taken.
    virtual bool EndRead(LocationRead& read) = 0;
    // True while the lists the location shows were not wholly read yet.
    virtual bool NeedsRead() = 0;
    // The settings records with unsaved changes that the location dropped
    // since the last call (a drive, with its card), oldest first; the call
    // empties the list.
    virtual std::vector<std::shared_ptr<Config>> TakeLostSettings() { return {}; }
};

} // namespace vtx
