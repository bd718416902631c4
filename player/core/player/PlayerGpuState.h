#pragma once

// The player's side of the GPU: the drawing side of the main display list's
// GPU renderer, borrowed from whoever makes that renderer (null while the
// player draws in software); whether the GPU failed (the player's
// reportGpuFailure takes the fallback once); the objects that keep GPU
// resources of their own; and whether a script asked a display object for a
// bitmap cache or filters, after which the renderer's caches have work.

#include "player/core/player/GpuListeners.h"

namespace coreplayer {

class GpuDrawing;

struct PlayerGpuState {
    GpuDrawing* drawing = nullptr;
    bool failed = false;
    GpuListeners listeners;
    bool cachesInUse = false;
};

} // namespace coreplayer
