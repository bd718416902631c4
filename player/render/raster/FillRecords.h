#pragma once

// The per-kind data of gradient, bitmap and shader fills: what their set-ups
// store and what their preparations later derive from it.

#include <cstdint>

#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"

namespace coreplayer {

class CorePlayer;
class RasterContext;
class SBitmapCore;
class ShaderInterpreter;
struct ColorTransformTable;
struct SharedGradientRamp;

// Up to 16 stops: ratios 0..255 and straight (not premultiplied) ARGB words.
struct GradientStops {
    static constexpr int32_t kMaxStops = 16;

    uint8_t count = 0;
    uint8_t ratios[19] = {};
    uint32_t colors[kMaxStops] = {};
};

struct GradientFill {
    enum Type : int32_t { kLinear = 16, kRadial = 18, kFocalRadial = 19 };
    // Bits 0-1 of the mode: interpolation; bits 2-3: spread.
    static constexpr uint8_t kLinearRgb = 1;
    static constexpr uint8_t kSpreadMask = 0x0c;

    CorePlayer* player;
    int32_t type;
    MATRIX fillMatrix;
    // Device pixels times 256 into the gradient square, filled by display
    // code.
    MATRIX deviceToGradient;
    GradientStops stops;
    SharedGradientRamp* cachedRamp;
    float* floatRamp;
    uint8_t mode;
    // 1/256 units.
    int16_t focalPoint;
};

struct BitmapFill {
    static constexpr uint8_t kFillTypeBase = 0x40;
    static constexpr uint8_t kClipped = 1;
    static constexpr uint8_t kNotSmoothed = 2;

    uint8_t fillType;
    uint8_t modeBits;
    uint8_t mipCount;
    SBitmapCore* core;
    MATRIX fillMatrix;
    // 16.16 steps of the bitmap per destination pixel, filled by display
    // code.
    int32_t a, b, c, d, tx, ty;
    ColorTransform transform;
    ColorTransformTable* table;
    int32_t startX, startY;
    RasterContext* context;
};

struct ShaderFill {
    MATRIX fillMatrix;
    MATRIX deviceToFill;
    ColorTransform transform;
    ColorTransformTable* table;
    // Not owned: the shader's run context keeps it alive.
    ShaderInterpreter* interpreter;
    int32_t startX, startY;
};

} // namespace coreplayer
