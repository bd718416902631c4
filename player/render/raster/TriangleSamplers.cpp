/*
 * Paints spans of a textured triangle by evaluating three planes and dividing at each pixel.
 * triangleMapping fits the planes once for a triangle, triangleRowStart evaluates them at a row's
 * first pixel, and a span function then steps the state along the row and turns the quotients into
 * pixel indices. The mapping fixes whether positions wrap or clamp, and its scale and maxima have
 * to match that choice. Texture reads go through one bounds check, and the first read outside
 * clears the rest of the run.
 */
#include "player/render/raster/TriangleSamplers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "player/render/raster/FillRecords.h"
#include "player/render/raster/RasterTables.h"

namespace coreplayer {

namespace {

constexpr int64_t kUnit = 65536;
// Just under half, so an exact midpoint rounds down to the lower pixel.
constexpr int64_t kHalf = 0x7fff;

void scaledPlane(const TrianglePoint p[3], double v0, double v1, double v2, double scale, float out[3])
{
    double plane[3];
    trianglePlane(p, v0, v1, v2, plane);
    for (int32_t i = 0; i < 3; ++i)
        out[i] = float(plane[i] * scale);
}

// One coordinate of a sample: the pixel and the weight of the next one.
struct Axis {
    int64_t index;
    uint32_t fraction;
};

// Wrapping takes the low 16 bits, which also brings negative positions into range, and spreads
// them over 0 to max pixels: with max 3, 0x8000 gives (98304 + 32767) >> 16 = 1. The clamped form
// is already in 16.16 pixels and is just rounded.
Axis nearestAxis(int64_t value, int64_t max, bool normalised)
{
    if (normalised)
        return {(max * (value & 0xffff) + kHalf) >> 16, 0};
    return {(std::clamp<int64_t>(value, 0, max) + kHalf) >> 16, 0};
}

// Does not round, since the remainder becomes the weight: with max 3, the wrapped position 0x8000
// gives 98304, which is index 1 and fraction 128, midway to pixel 2.
Axis smoothAxis(int64_t value, int64_t max, bool normalised)
{
    const int64_t position = normalised ? max * (value & 0xffff) : std::clamp<int64_t>(value, 0, max);
    return {position >> 16, uint32_t(position >> 8 & 0xff)};
}

// Where the span stands: the bitmap point of the current pixel, then one
// step along the row.
struct Sample {
    int64_t u;
    int64_t v;
};

Sample nextSample(TriangleSpanState& s)
{
    const float reciprocal = 1.0f / s.w;
    const Sample sample{llrintf(s.u * reciprocal), llrintf(s.v * reciprocal)};
    s.u += s.du;
    s.v += s.dv;
    s.w += s.dw;
    return sample;
}

const uint8_t* pixelAt(const TriangleTexture& t, int64_t row, int64_t column, int32_t bytes)
{
    // Compares offsets, not pointers, so no out-of-range address is formed. dataBegin - pixels may
    // be negative, which lets rows run upwards with a negative rowBytes.
    const int64_t offset = row * t.rowBytes + column * bytes;
    if (offset < t.dataBegin - t.pixels || offset + bytes > t.dataEnd - t.pixels)
        return nullptr;
    return t.pixels + offset;
}

uint32_t word32(const uint8_t* at)
{
    uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

uint32_t word555(const uint8_t* at)
{
    uint16_t pixel;
    std::memcpy(&pixel, at, sizeof pixel);
    const RasterTables& tables = rasterTables();
    return tables.expand5To8Red[pixel >> 10 & 31] | tables.expand5To8Green[pixel >> 5 & 31]
           | tables.expand5To8[pixel & 31];
}

uint16_t lerpChannel(int32_t p00, int32_t p01, int32_t p10, int32_t p11, int32_t fx, int32_t fy)
{
    // Both rows gain 8 fraction bits here and 8 more below: 0 and 255 at fx 128 give 32640, then
    // 8355840 >> 16 = 127 with fy 0. Weights stop at 255, so the result stays between its inputs.
    const int32_t top = p00 * 256 + fx * (p01 - p00);
    const int32_t bottom = p10 * 256 + fx * (p11 - p10);
    return uint16_t((top * 256 + fy * (bottom - top)) >> 16);
}

WidePixel lerpPixel(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, int32_t fx, int32_t fy)
{
    WidePixel out;
    uint16_t* channels[4] = {&out.blue, &out.green, &out.red, &out.alpha};
    for (int32_t shift = 0; shift < 32; shift += 8) {
        const auto channel = [shift](uint32_t word) { return int32_t(word >> shift & 0xff); };
        *channels[shift / 8] = lerpChannel(channel(p00), channel(p01), channel(p10), channel(p11), fx, fy);
    }
    return out;
}

// The right neighbour of the last column is that column again: its weight
// is 0 there, and the read stays inside the row.
bool smoothPixel(const TriangleTexture& t, const Axis& column, const Axis& row, WidePixel& out)
{
    const int64_t right = column.index + 1 < t.width ? column.index + 1 : column.index;
    const uint8_t* p00 = pixelAt(t, row.index, column.index, 4);
    const uint8_t* p01 = pixelAt(t, row.index, right, 4);
    // With two rows or more, maxV keeps row.index at height - 2 or less, so the row below exists.
    const uint8_t* p10 = pixelAt(t, row.index + 1, column.index, 4);
    const uint8_t* p11 = pixelAt(t, row.index + 1, right, 4);
    if (!p00 || !p01 || !p10 || !p11)
        return false;
    out = lerpPixel(word32(p00), word32(p01), word32(p10), word32(p11), int32_t(column.fraction),
                    int32_t(row.fraction));
    return true;
}

// Samples nearest through read (the pixel's address to its word).
template <int32_t Bytes, typename Read>
void nearestSpan(TriangleSpanState& s, const TriangleTexture& t, int32_t count, WidePixel* out, Read read)
{
    for (int32_t i = 0; i < count; ++i) {
        const Sample sample = nextSample(s);
        const Axis column = nearestAxis(sample.u, s.maxU, s.normalised);
        const Axis row = nearestAxis(sample.v, s.maxV, s.normalised);
        const uint8_t* at = pixelAt(t, row.index, column.index, Bytes);
        if (!at) {
            std::fill(out + i, out + count, WidePixel{});
            return;
        }
        out[i] = WidePixel::fromWord(read(at));
    }
}

} // namespace

void trianglePlane(const TrianglePoint p[3], double v0, double v1, double v2, double out[3])
{
    const double dx1 = p[1].x - p[0].x, dy1 = p[1].y - p[0].y;
    const double dx2 = p[2].x - p[0].x, dy2 = p[2].y - p[0].y;
    // Twice the signed area; its sign cancels in the quotients, so either winding works. Points
    // (0,0), (4,0), (0,2) with values 0, 8, 2 give area 8 and the plane 2x + y.
    const double area = dx1 * dy2 - dy1 * dx2;
    out[0] = out[1] = 0;
    if (area != 0) {
        out[0] = (dy2 * (v1 - v0) - dy1 * (v2 - v0)) / area;
        out[1] = (dx1 * (v2 - v0) - dx2 * (v1 - v0)) / area;
    }
    out[2] = v0 - out[0] * p[0].x - out[1] * p[0].y;
}

void triangleMapping(const TrianglePoint points[3], const TriangleTexel texels[3], int32_t width, int32_t height,
                     bool repeated, TriangleMapping& out)
{
    // Clipped fills map 1.0 to the last pixel, so width 4 scales by 196608; a size below 2 scales
    // by 1, which makes its maximum 0.
    const auto scaleOf = [repeated](int32_t size) -> int64_t {
        if (repeated)
            return kUnit;
        return size >= 2 ? int64_t(size - 1) * kUnit : 1;
    };
    const int64_t scaleU = scaleOf(width);
    const int64_t scaleV = scaleOf(height);
    scaledPlane(points, texels[0].u, texels[1].u, texels[2].u, double(scaleU), out.u);
    scaledPlane(points, texels[0].v, texels[1].v, texels[2].v, double(scaleV), out.v);
    scaledPlane(points, texels[0].t, texels[1].t, texels[2].t, 1, out.t);
    out.normalised = repeated;
    if (repeated) {
        out.maxU = width >= 2 ? width - 1 : 0;
        out.maxV = height >= 2 ? height - 1 : 0;
    } else {
        // One less than the last pixel's position, so a smooth sample still has a right neighbour:
        // 196607 >> 16 = 2 for width 4, while nearest rounding still reaches 3.
        out.maxU = scaleU - 1;
        out.maxV = scaleV - 1;
    }
}

void triangleRowStart(const TriangleMapping& m, TriangleSpanState& s, int32_t rowY, int32_t firstX)
{
    const float x = float(firstX);
    const float y = float(rowY);
    // Evaluated afresh for each row, so the rounding of the steps within a row does not carry into
    // the next.
    s.u = m.u[2] + m.u[0] * x + m.u[1] * y;
    s.v = m.v[2] + m.v[0] * x + m.v[1] * y;
    s.w = m.t[2] + m.t[0] * x + m.t[1] * y;
    s.du = m.u[0];
    s.dv = m.v[0];
    s.dw = m.t[0];
    s.maxU = m.maxU;
    s.maxV = m.maxV;
    s.normalised = m.normalised;
}

void triangleSpan32(TriangleSpanState& s, const TriangleTexture& t, int32_t count, WidePixel* out, bool smooth)
{
    if (!smooth) {
        nearestSpan<4>(s, t, count, out, word32);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const Sample sample = nextSample(s);
        if (!smoothPixel(t, smoothAxis(sample.u, s.maxU, s.normalised), smoothAxis(sample.v, s.maxV, s.normalised),
                         out[i])) {
            std::fill(out + i, out + count, WidePixel{});
            return;
        }
    }
}

void triangleSpan16(TriangleSpanState& s, const TriangleTexture& t, int32_t count, WidePixel* out)
{
    nearestSpan<2>(s, t, count, out, word555);
}

void triangleSpanIndexed(TriangleSpanState& s, const TriangleTexture& t, int32_t count, WidePixel* out)
{
    nearestSpan<1>(s, t, count, out, [&t](const uint8_t* at) { return t.palette[*at]; });
}

} // namespace coreplayer
