#pragma once

// The shader span generator: the colours a shader fill's program gives
// pixels x0 .. x1 - 1 (at most 256) of row y, four lanes at a time and the
// last one to three pixels with that many lanes.

#include <cstdint>

#include "player/render/bitmap/WidePixel.h"

namespace coreplayer {

struct ShaderFill;

// A fill without an interpreter gives transparent black.
void shaderSpan(const ShaderFill& record, int32_t y, int32_t x0, int32_t x1, WidePixel* out);

} // namespace coreplayer
