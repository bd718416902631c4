#pragma once

// The shader span generator: the colours a shader fill's program gives
// pixels x0 .. x1 - 1 (at most 256) of row y, four lanes at a time and the
// last one to three pixels with that many lanes.

#include <cstdint>

#include "player/render/bitmap/WidePixel.h"

namespace coreplayer {

class ShaderInterpreter;
struct ShaderFill;

// Runs the record's program through the given instance of it (the record's
// own, or the painting part's); without one, transparent black.
void shaderSpan(const ShaderFill& record, ShaderInterpreter* interpreter, int32_t y, int32_t x0, int32_t x1,
                WidePixel* out);

} // namespace coreplayer
