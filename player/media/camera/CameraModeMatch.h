#pragma once

// Chooses the native mode that serves a capture request best: four passes
// alternating between area and frame rate, each narrowing the candidates.

#include "player/media/camera/CameraMode.h"

#include <cstddef>
#include <vector>

namespace coreplayer {

struct CameraModeChoice {
    // Index into the mode list.
    size_t mode = 0;
    // What is captured: the chosen mode cut to the request's aspect ratio,
    // or the request itself when that cut is still wider than asked for.
    CameraSize capture;
};

// The list must not be empty; its excluded flags are overwritten.
CameraModeChoice matchCameraMode(std::vector<CameraMode>& modes, const CameraMode& request);

} // namespace coreplayer
