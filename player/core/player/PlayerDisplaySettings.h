#pragma once

// The display settings the platform events and the application descriptor
// leave on the player: the render mode and the depth and stencil request as
// read from the descriptor (each with whether it was read), whether ticks
// work while the application runs in the background, whether the main movie
// started and a display refresh waits, the part of the stage full screen
// shows (empty, not set, until the stage sets one, and again for every main
// movie), the view pixel size as it stood when a view last made its display
// context (width in the low 32 bits, height in the high ones; 0 before any),
// and the application's idle mode (0 normal, 1 the device kept awake). The
// operations that read them are the player's (CorePlayerEvents.cpp).

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

struct PlayerDisplaySettings {
    int32_t renderMode = 0;
    bool renderModeKnown = false;
    bool depthAndStencil = false;
    bool depthAndStencilKnown = false;
    bool executeInBackground = false;
    bool movieStarted = false;
    bool displayRefreshPending = false;
    SRECT fullScreenSourceRect;
    uint64_t recordedViewPixelSize = 0;
    int32_t systemIdleMode = 0;
};

} // namespace coreplayer
