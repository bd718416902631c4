#pragma once

// Whether what runs now comes from the user, as the access rules ask: a user
// event being dispatched and the user-initiated requests running (while
// either lasts every context counts as trusted), and event dispatch's two
// user-action states, the first of which lets refusals be traced.

#include <cstdint>

namespace coreplayer {

struct UserActionState {
    bool userEventActive = false;
    int32_t userRequestDepth = 0;
    bool userActionFlag = true;
    bool userActionFlag2 = true;

    void raiseUserRequestDepth() { ++userRequestDepth; }
    // Never below 0.
    void lowerUserRequestDepth() { userRequestDepth = userRequestDepth > 0 ? userRequestDepth - 1 : 0; }
};

} // namespace coreplayer
