#pragma once

// The platform a benchmark's player runs on: no host behind it, so a player
// it is asked for is a plain core player.

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"

namespace bench {

class BenchGlobals : public coreplayer::PlatformGlobals {
public:
    coreplayer::CorePlayer* createPlatformPlayer(TVgc::GC* gc) override
    {
        return new coreplayer::CorePlayer(this, gc, nullptr);
    }
};

} // namespace bench
