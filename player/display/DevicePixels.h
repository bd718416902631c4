#pragma once

// Device rectangles (pixels times the anti-aliasing factor) as the pixels
// the GPU's scissors and layers take.

#include <cstdint>

#include "player/geom/SRect.h"
#include "player/gpu/GpuDrawing.h"

namespace coreplayer {

// A scissor that limits nothing.
inline constexpr SRECT kUnlimitedPixels{0, GpuDrawing::kUnlimitedScissor, 0, GpuDrawing::kUnlimitedScissor};

// The pixels the rectangle touches, rounding outwards; an empty rectangle
// stays empty.
SRECT devicePixels(SRECT rect, int32_t factor);

} // namespace coreplayer
