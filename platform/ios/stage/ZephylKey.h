#pragma once

// The key record the stage's key sources build is the player's key state.

#include "player/core/player/ZephylKey.h"

namespace vyr {

using coreplayer::keyEventToKeyCode;
using coreplayer::ZephylKey;

} // namespace vyr
