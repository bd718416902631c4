#pragma once

// The shell's platform globals: the player core's part, and the factory
// that makes the shell's player.

#include "player/core/player/PlatformGlobals.h"

namespace vyr {

class CTGlobals : public coreplayer::PlatformGlobals {
public:
    // Makes the core's globals factory answer a CTGlobals.
    static void install();

    coreplayer::CorePlayer* createPlatformPlayer(TVgc::GC* gc) override;
};

} // namespace vyr
