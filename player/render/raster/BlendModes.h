#pragma once

// The arithmetic of the display objects' blend modes on premultiplied wide
// pixels, one pixel or a span at a time.

#include <cstdint>

#include "player/render/bitmap/WidePixel.h"

namespace coreplayer {

class ShaderInterpreter;

enum BlendMode : int32_t {
    kBlendNormal = 0,
    kBlendLayer = 2,
    kBlendMultiply = 3,
    kBlendScreen = 4,
    kBlendLighten = 5,
    kBlendDarken = 6,
    kBlendDifference = 7,
    kBlendAdd = 8,
    kBlendSubtract = 9,
    kBlendInvert = 10,
    kBlendAlpha = 11,
    kBlendErase = 12,
    kBlendOverlay = 13,
    kBlendHardlight = 14,
    // Runs a shader program; without one the blend is normal.
    kBlendShader = 15,
};

// Blends one source pixel onto the destination; modes outside the table
// are normal, and so is the shader mode without a shader.
void blendPixelWithMode(const WidePixel& source, WidePixel& destination, int32_t mode,
                        ShaderInterpreter* shader = nullptr);
// constantSource: one source pixel over every destination pixel, else a run
// of count.
void blendSpanWithMode(const WidePixel* source, WidePixel* destination, int32_t count, int32_t mode,
                       bool constantSource, ShaderInterpreter* shader = nullptr);
// Source-over of one pixel onto every pixel of the run.
void blendOverConstant(const WidePixel& pixel, WidePixel* run, int32_t count);

void widePixelsFromArgb(WidePixel* out, const uint32_t* argb, int32_t count);
void argbFromWidePixels(uint32_t* out, const WidePixel* pixels, int32_t count);

} // namespace coreplayer
