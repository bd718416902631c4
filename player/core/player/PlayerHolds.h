#pragma once

// What holds the player back from the platform's side: three independent
// reasons to stop its movies (the stage is covered, the application is in
// the background, the system forced a pause), the script's hold count, the
// platform's background refresh, and the counts of network transfers that
// keep the device awake and of sounds that block its idle timer, the two
// counts read and written under wakeLock.

#include <cstdint>

#include "vm/gc/TMutex.h"

namespace coreplayer {

struct PlayerHolds {
    bool offscreen = false;
    bool inBackground = false;
    bool forcedPause = false;
    bool backgroundRefresh = false;
    int32_t holdCount = 0;
    TVgc::TMutex wakeLock;
    int32_t keepAwakeCount = 0;
    int32_t idleBlockCount = 0;
    // Videos that play or wait for a key frame, under wakeLock.
    int32_t activeMediaCount = 0;

    // Raised when release is false, lowered (never below 0) when it is true.
    void setHold(bool release)
    {
        if (!release)
            ++holdCount;
        else if (holdCount > 0)
            --holdCount;
    }
};

} // namespace coreplayer
