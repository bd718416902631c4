#pragma once

// The per-kind data of gradient, bitmap and shader fills: what their set-ups
// store and what their preparations later derive from it.

#include <cstdint>

#include "player/geom/ColorTransform.h"
#include "player/geom/Matrix.h"
#include "player/render/raster/BitmapSamplers.h"

namespace coreplayer {

class RasterContext;
class SBitmapCore;
class ShaderInterpreter;
class SharedCoreHandle;
struct ColorTransformTable;
struct RampEntry;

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

    int32_t type;
    MATRIX fillMatrix;
    // Device pixels times 256 into the gradient square, filled by display
    // code.
    MATRIX deviceToGradient;
    GradientStops stops;
    // Taken from the painting context's ramp cache while prepared.
    RampEntry* cachedRamp;
    // 257 entries of red, green, blue and alpha, prepared at factors of 8
    // and more.
    float* floatRamp;
    uint8_t mode;
    // 1/256 units.
    int16_t focalPoint;
};

struct BitmapFill {
    static constexpr uint8_t kFillTypeBase = 0x40;
    static constexpr uint8_t kClipped = 1;
    static constexpr uint8_t kNotSmoothed = 2;
    // Mode bits: chosen at preparation.
    static constexpr uint8_t kSmoothing = 1;
    static constexpr uint8_t kCentreOffsets = 2;
    static constexpr uint8_t kAreaAverage = 4;

    uint8_t fillType;
    uint8_t modeBits;
    uint8_t mipCount;
    SBitmapCore* core;
    MATRIX fillMatrix;
    // 16.16 steps of the bitmap per destination pixel (a, b along x; c, d
    // along y) and the bitmap point of destination pixel (0, 0), filled by
    // display code; halved once per mip level at preparation.
    int32_t a, b, c, d, tx, ty;
    // Held while prepared.
    SharedCoreHandle* sharedHandle;
    ColorTransform transform;
    ColorTransformTable* table;
    WideSampler sampler;
    DirectSampler directSampler;
    BitmapSamplerRecord samplerRecord;
    // Added to every mapped start point with the centre offsets.
    int32_t startX, startY;
};

// A textured triangle's planes A x + B y + C (device pixels) for u * t,
// v * t and t, with the largest u and v its samplers may reach: a clipped
// fill's in 16.16 bitmap pixels, a repeated fill's in whole pixels, which
// scale its normalised position.
struct TriangleMapping {
    float u[3];
    float v[3];
    float t[3];
    int64_t maxU, maxV;
    bool normalised;
};

// The bitmap of one textured triangle: the bitmap fill's core, lock and
// sampling with the triangle's own mapping.
struct TriangleBitmapFill {
    BitmapFill bitmap;
    TriangleMapping mapping;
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
