#pragma once

#include "locations/CardRead.h"

#include <memory>
#include <vector>

namespace vtx {

class Config;

// What the window needs of a location whose card it reads off its own
// thread: a read begun here, run anywhere (CardRead::Run) and taken in here,
// and the settings whose unsaved changes went with a card.
class CardReading {
public:
    virtual ~CardReading() = default;

    // A read of the card in the drive; empty without a card.
    virtual std::shared_ptr<CardRead> BeginRead(CardRead::Settings settings) = 0;
    // Takes in what read found; false when nothing of it was taken.
    virtual bool EndRead(CardRead& read) = 0;
    // True when the card in the drive now was not wholly read yet.
    virtual bool NeedsRead() = 0;
    // The settings records with unsaved changes dropped with their card since
    // the last call, oldest first; the call empties the list.
    virtual std::vector<std::shared_ptr<Config>> TakeLostSettings() = 0;
};

} // namespace vtx
