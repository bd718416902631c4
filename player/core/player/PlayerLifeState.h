#pragma once

// Where the player is in its life: whether its guarded construction steps
// ran (the page heap may refuse them), whether it is tearing down, aborting
// (CorePlayer::setAborting also moves its worker on), torn down or asked to
// tear down, resetting, whether the quit waits for the timers running their
// callbacks and whether it was sent, and how deeply ticks nest. The steps are
// the player's (CorePlayerLifecycle.cpp, CorePlayerQuit.cpp).

#include <cstdint>

namespace coreplayer {

struct PlayerLifeState {
    bool constructed = false;
    bool tearingDown = false;
    bool aborting = false;
    bool tornDown = false;
    bool teardownRequested = false;
    bool resetting = false;
    bool quitSuppressed = false;
    bool quitSent = false;
    int32_t doPlayDepth = 0;
};

} // namespace coreplayer
