#pragma once

// The shader blend: a program blends a source run onto a destination run,
// reading the destination as its background (slot 1) and the source as its
// foreground (slot 2), and writing the destination (slot 0).

#include <cstdint>

#include "player/render/bitmap/WidePixel.h"

namespace coreplayer {

class ShaderInterpreter;

// constantSource: one source pixel under every destination pixel.
void runShaderBlend(ShaderInterpreter& shader, const WidePixel* source, WidePixel* destination, int32_t count,
                    bool constantSource);

} // namespace coreplayer
