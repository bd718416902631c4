/*
 * Bakes a gradient's stops into a row of 256 premultiplied texels. A stop is unpacked, taken to
 * linear light if asked and colour transformed; neighbouring stops are then interpolated, and each
 * texel is converted back and multiplied by its alpha last. A segment starts one texel after its
 * left stop, so the stops must be taken in order, carrying along the furthest ratio reached. That
 * way each texel is written exactly once, even with no stops or with ratios that go backwards.
 */
#include "player/gpu/renderer/GradientRampTexture.h"

#include <algorithm>

#include "player/geom/ColorTransform.h"
#include "player/gpu/renderer/GpuGradientFill.h"
#include "player/render/raster/GradientRamps.h"

namespace coreplayer {

namespace {

// Red, green, blue, alpha, straight.
struct Texel {
    int32_t c[4];
    bool operator==(const Texel&) const = default;
};

int32_t transformed(int32_t value, const ColorTransform::Pair& pair)
{
    // A multiplier of 256 leaves the value alone. With 128 and an offset of 10, 200 becomes 100 +
    // 10 = 110. The clamp matters because later steps narrow the result to a byte.
    return std::clamp((value * pair.multiplier >> 8) + pair.offset, 0, 255);
}

// Linear-light stops are converted before the transform applies: the
// ramp's interpolation happens in the converted space.
Texel stopTexel(uint32_t argb, bool linearRgb, const ColorTransform& transform)
{
    Texel t{{int32_t(argb >> 16 & 0xff), int32_t(argb >> 8 & 0xff), int32_t(argb & 0xff), int32_t(argb >> 24)}};
    if (linearRgb) {
        for (int32_t k = 0; k < 3; ++k)
            t.c[k] = srgbToLinear(uint8_t(t.c[k]));
    }
    if (transform.flags) {
        t.c[0] = transformed(t.c[0], transform.red);
        t.c[1] = transformed(t.c[1], transform.green);
        t.c[2] = transformed(t.c[2], transform.blue);
        t.c[3] = transformed(t.c[3], transform.alpha);
    }
    return t;
}

void store(Texel t, bool linearRgb, uint8_t* out)
{
    // The way back to sRGB comes before the alpha product, because the curve applies to straight
    // colour. Alpha itself is never converted.
    if (linearRgb) {
        for (int32_t k = 0; k < 3; ++k)
            t.c[k] = linearToSrgb(uint8_t(t.c[k]));
    }
    const int32_t alpha = t.c[3];
    // The shift divides by 256, not 255: 255 at alpha 255 is stored as 254.
    for (int32_t k = 0; k < 3; ++k)
        out[k] = uint8_t(t.c[k] * alpha >> 8);
    out[3] = uint8_t(alpha);
}

// Texels r0 + 1 .. r1 of one segment, in 16.16 steps of 1 / (r1 - r0).
void fillSegment(const Texel& c0, const Texel& c1, int32_t r0, int32_t r1, bool linearRgb, uint8_t* rgba)
{
    // Two stops at one ratio leave no texels between them, which gives a hard edge: with both at
    // 128, texel 128 keeps the first colour and the second begins at 129.
    if (r1 <= r0)
        return;
    const int64_t k = 65536 / (r1 - r0);
    for (int32_t j = r0 + 1; j <= r1; ++j) {
        Texel t = c0;
        // Equal ends are copied, not computed, because the step is rounded down: over 200 texels
        // it is 327, and a flat 255 would come out as 254.
        if (!(c0 == c1)) {
            // Adding 32768 rounds to nearest. From 0 to 255 over 4 texels the step is 16384, and
            // the first texel gets 64 for 63.75.
            for (int32_t n = 0; n < 4; ++n)
                t.c[n] = int32_t((k * (int64_t(c0.c[n]) * (r1 - j) + int64_t(c1.c[n]) * (j - r0)) + 32768) >> 16);
        }
        store(t, linearRgb, rgba + j * 4);
    }
}

} // namespace

GradientRampRecord GradientRampRecord::of(const GpuGradientFill& fill)
{
    GradientRampRecord record;
    record.kind = fill.type;
    record.interpolation = fill.interpolation;
    // The clamp keeps both copies inside the record's 16 entries.
    record.count = std::clamp(fill.count, 0, kMaxStops);
    std::copy_n(fill.ratios, record.count, record.ratios);
    std::copy_n(fill.colors, record.count, record.colors);
    record.hash = fill.rampHash;
    return record;
}

bool GradientRampRecord::sameRamp(const GradientRampRecord& other) const
{
    // The hash takes no part: equality rests on the stops themselves.
    return count == other.count && kind == other.kind && interpolation == other.interpolation &&
           std::equal(ratios, ratios + count, other.ratios) && std::equal(colors, colors + count, other.colors);
}

void buildGradientRampTexture(const GradientRampRecord& gradient, const ColorTransform& transform, uint8_t* rgba)
{
    const int32_t count = std::clamp(gradient.count, 0, GradientRampRecord::kMaxStops);
    const bool linearRgb = gradient.interpolation == GpuGradientFill::kLinearRgb;
    Texel previous = stopTexel(count > 0 ? gradient.colors[0] : 0, linearRgb, transform);
    // Texels up to the first stop take its colour. Without stops the whole row is filled here from
    // colour 0, and the last segment below is empty.
    int32_t ratio = count > 0 ? gradient.ratios[0] : kGradientTextureWidth - 1;
    for (int32_t j = 0; j <= ratio; ++j)
        store(previous, linearRgb, rgba + j * 4);
    for (int32_t i = 1; i < count; ++i) {
        const Texel next = stopTexel(gradient.colors[i], linearRgb, transform);
        fillSegment(previous, next, ratio, gradient.ratios[i], linearRgb, rgba);
        previous = next;
        // The position never moves back. With ratios 0, 200 and 100 the third stop gets no segment
        // of its own, but its colour fills texels 201 to 255.
        ratio = std::max<int32_t>(ratio, gradient.ratios[i]);
    }
    fillSegment(previous, previous, ratio, kGradientTextureWidth - 1, linearRgb, rgba);
}

} // namespace coreplayer
