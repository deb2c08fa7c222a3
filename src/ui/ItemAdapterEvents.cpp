/*
 * Provides the single shared events object, created on first use.
 */
#include "ui/ItemAdapterEvents.h"

namespace vtx {

ItemAdapterEvents& ItemAdapterEvents::Instance()
{
    static ItemAdapterEvents events;
    return events;
}

} // namespace vtx
