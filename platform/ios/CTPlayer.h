#pragma once

// The shell's player, a main player of the core.

#include "player/core/player/CorePlayer.h"

namespace vyr {

class CTGlobals;

class CTPlayer : public coreplayer::CorePlayer {
public:
    CTPlayer(CTGlobals* globals, TVgc::GC* gc);
};

} // namespace vyr
