#pragma once

#include "ui/LocationItemAdapter.h"

namespace Tallix {

// Where the details of the explorer's selection are shown. The main window
// implements it; the explorer knows no more of the window than this, so it
// can be built and tested without one.
class DetailsPane {
public:
    virtual ~DetailsPane() = default;

    // Shows the details of item, or of the current location when there is
    // none, and applies the enable rules again.
    virtual void ShowDetails(const vtx::LocationItemAdapterPtr& item) = 0;
    // The rows drawn selected changed while the details stay (a Ctrl-click):
    // the enable rules apply again.
    virtual void SelectionChanged() {}
};

} // namespace Tallix
