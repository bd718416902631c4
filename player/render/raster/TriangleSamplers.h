#pragma once

// The samplers of textured triangles: u * t, v * t and t are planes over
// the destination's pixels, so every pixel divides by its own t and picks
// its bitmap point in perspective. Repeated fills address a normalised
// position (1/65536 of the bitmap, wrapping), clipped fills a clamped one
// in 16.16 pixels. Positions and addresses are 64-bit, so that bitmaps of
// any size are sampled whole.

#include <cstdint>

#include "player/render/bitmap/WidePixel.h"

namespace coreplayer {

struct TriangleMapping;

// A vertex in device pixels.
struct TrianglePoint {
    double x = 0;
    double y = 0;
};

// A vertex's texture values: u * t, v * t and t.
struct TriangleTexel {
    double u = 0;
    double v = 0;
    double t = 1;
};

// The plane A x + B y + C through the three values at the three points; a
// triangle without area keeps the first value everywhere.
void trianglePlane(const TrianglePoint points[3], double v0, double v1, double v2, double out[3]);

// The planes of one triangle for a bitmap of the size, which evaluated at a
// pixel's top-left corner give what the samplers divide.
void triangleMapping(const TrianglePoint points[3], const TriangleTexel texels[3], int32_t width, int32_t height,
                     bool repeated, TriangleMapping& out);

// U, V, W at the current pixel and their steps along the row.
struct TriangleSpanState {
    float u = 0, v = 0, w = 0;
    float du = 0, dv = 0, dw = 0;
    int64_t maxU = 0, maxV = 0;
    bool normalised = false;
};

void triangleRowStart(const TriangleMapping& mapping, TriangleSpanState& state, int32_t rowY, int32_t firstX);

// A locked bitmap as the samplers read it. Reads stay inside
// [dataBegin, dataEnd); a pixel that would lie outside ends the span with
// the rest of the run transparent black.
struct TriangleTexture {
    const uint8_t* pixels = nullptr;
    int64_t rowBytes = 0;
    int32_t width = 0;
    const uint8_t* dataBegin = nullptr;
    const uint8_t* dataEnd = nullptr;
    // Premultiplied words of an 8-bit bitmap's indices.
    const uint32_t* palette = nullptr;
};

// count pixels from the state's position, which is left advanced.
void triangleSpan32(TriangleSpanState& state, const TriangleTexture& texture, int32_t count, WidePixel* out,
                    bool smooth);
void triangleSpan16(TriangleSpanState& state, const TriangleTexture& texture, int32_t count, WidePixel* out);
void triangleSpanIndexed(TriangleSpanState& state, const TriangleTexture& texture, int32_t count, WidePixel* out);

} // namespace coreplayer
