#pragma once

// The colour transform of text drawing applied to a 32-bit ARGB colour.

#include <cstdint>

#include "player/geom/ColorTransform.h"

namespace coreplayer {

// Each channel byte becomes (byte x multiplier >> 8) + offset, clamped to
// 0..255; computed in 32 bits, so that a large multiplier with an offset
// cannot wrap round to a small value. Flags 0 leave the colour.
uint32_t applyToArgb(const ColorTransform& transform, uint32_t argb);

} // namespace coreplayer
