#pragma once

// The platform a benchmark's player runs on: no host behind it, so a player
// it is asked for is a plain core player.

#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/RootMovieInfo.h"

namespace bench {

class BenchGlobals : public coreplayer::PlatformGlobals {
public:
    coreplayer::CorePlayer* constructPlatformPlayer(TVgc::GC* gc) override
    {
        return new coreplayer::CorePlayer(this, gc, nullptr);
    }
};

// The root movie of a player whose shapes are built by the newest rules.
class Version13Movie : public coreplayer::RootMovieInfo {
public:
    int32_t swfVersion() const override { return 13; }
    bool namesUndefinedAsText() const override { return false; }
};

} // namespace bench
