/*
 * Fills the call table from the functions linked into this program and sets the RandR extension
 * id.
 */
#include "platform/screen/RandrScreen.h"

namespace platform::screen {

RandrApi linkedRandrApi()
{
    RandrApi api;
#define BRIMFALL_RANDR_LINK(name) api.name = &::name;
    BRIMFALL_RANDR_CALLS(BRIMFALL_RANDR_LINK)
#undef BRIMFALL_RANDR_LINK
    api.extension = &xcb_randr_id;
    return api;
}

} // namespace platform::screen
