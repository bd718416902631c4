#pragma once

// The player's side of its input: the input mode the platform took, whether
// the primary touch also reaches the player as the mouse, the Mouse class's
// cursor kind, the last key the view received with its state bits, the
// hand-offs between the view's input events, the gestures the device
// recognises by their event names (none until the platform made the list),
// the press the shell handed to the view while it waits for the release, and
// whether script read the mouse position in an object's space. Mouse, touch
// and dragging themselves are PointerInput's.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "player/core/player/ViewInputState.h"
#include "player/core/player/ZephylKey.h"

namespace coreplayer {

struct PlayerInputState {
    // Bit 0 touch points, bit 1 gestures.
    int32_t inputMode = 0;
    bool mouseEmulation = true;
    int32_t mouseCursorKind = 0;
    ZephylKey keyState;
    ViewInputState viewInput;
    std::optional<std::vector<std::string>> supportedGestures;
    bool deferredPress = false;
    bool mousePositionQueried = false;
};

} // namespace coreplayer
