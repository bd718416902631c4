// The shadow family on Mesa: offsets and margins from angle, distance and
// blur; each composite of the table against per-pixel sums written here
// (quality 0, so the shadow is the shifted alpha itself); the blur inside
// the shadow; ramps of the gradient kinds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "player/geom/ColorTransform.h"
#include "player/gpu/filters/GpuShadowFilter.h"
#include "player/gpu/renderer/GradientRampTexture.h"
#include "tests/player/gpu/filters/FilterFixture.h"

namespace coreplayer {
namespace {

// Channels are nominally 0 to 1 and premultiplied by a; the one straight colour in this file is
// plain in shadowReference, which is multiplied back before it is stored.
struct ShadowColour {
    float r, g, b, a;
};

ShadowColour shadowColourOf(uint32_t premultiplied)
{
    return {float(filterChannel(premultiplied, 16)) / 255.0f, float(filterChannel(premultiplied, 8)) / 255.0f,
            float(filterChannel(premultiplied, 0)) / 255.0f, float(filterChannel(premultiplied, 24)) / 255.0f};
}

// An ARGB colour premultiplied by its alpha, as the composite's constants are.
ShadowColour constantOf(uint32_t argb)
{
    // The record's colours are straight: 0xc0204080 has alpha 192/255 = 0.753, so its red of
    // 32/255 = 0.125 becomes 0.094.
    const float a = float(argb >> 24) / 255.0f;
    return {float(filterChannel(argb, 16)) / 255.0f * a, float(filterChannel(argb, 8)) / 255.0f * a,
            float(filterChannel(argb, 0)) / 255.0f * a, a};
}

uint32_t shadowWord(ShadowColour c)
{
    // The clamp has to come before the shifts: an unclamped 1.2 would round to 306 and carry into
    // the channel above it.
    auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

ShadowColour scaled(ShadowColour c, float k)
{
    return {c.r * k, c.g * k, c.b * k, c.a * k};
}

ShadowColour added(ShadowColour a, ShadowColour b)
{
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

// Transparent around an opaque orange block, one half-covered pixel.
FilterImage shadowTestImage()
{
    // The shape is lopsided in both axes, so a shadow moved the wrong way or a mirrored image
    // cannot match by chance.
    FilterImage image{6, 5, std::vector<uint32_t>(30, 0)};
    for (int32_t y = 1; y < 4; ++y)
        for (int32_t x = 2; x < 4; ++x)
            image.pixels[size_t(y * 6 + x)] = 0xffff8000;
    // This pixel holds alpha 128 and premultiplied red 64, so its straight red is 0.5. It
    // exercises the division by alpha and the partial coverage that fully opaque or empty pixels
    // would hide.
    image.pixels[size_t(1 * 6 + 1)] = 0x80400000;
    return image;
}

// The ramp's colour at u, sampled linearly between texel centres.
ShadowColour rampAt(const GradientRampRecord& ramp, float u)
{
    uint8_t texels[4 * kGradientTextureWidth];
    buildGradientRampTexture(ramp, ColorTransform{}, texels);
    // Texel i has its centre at (i + 0.5) / 256, hence the half texel taken off. u = 0.5 gives
    // 127.5, an even mix of texels 127 and 128; u = 1 gives 255.5, clamped to 255 as an
    // edge-clamped fetch would be.
    const float position = std::clamp(u * 256.0f - 0.5f, 0.0f, 255.0f);
    const int32_t i = int32_t(position);
    // At the last texel the right neighbour would be 256, past the end of the array, so it repeats
    // 255.
    const int32_t j = std::min(i + 1, 255);
    const float f = position - float(i);
    auto channel = [&](int32_t c) {
        return (float(texels[4 * i + c]) * (1 - f) + float(texels[4 * j + c]) * f) / 255.0f;
    };
    return {channel(0), channel(1), channel(2), channel(3)};
}

GradientRampRecord rampOf(const FilterRecord& record)
{
    GradientRampRecord ramp;
    ramp.count = record.gradientCount;
    std::copy(record.gradientRatios.begin(), record.gradientRatios.end(), ramp.ratios);
    std::copy(record.gradientColors.begin(), record.gradientColors.end(), ramp.colors);
    // A record without entries becomes one fully transparent entry, so that every lookup gives a
    // shadow of zero instead of building a ramp from nothing.
    if (ramp.count == 0) {
        ramp.count = 1;
        ramp.ratios[0] = 255;
        ramp.colors[0] = 0;
    }
    return ramp;
}

// What each output pixel should be with no blur: the blurred value is the
// object's alpha (its inverse for inner shadows but the gradient glow's),
// read at the pixel moved back by the offset.
FilterImage shadowReference(const FilterImage& input, const FilterRecord& r, const GpuShadowFilter& filter)
{
    // Margins and offsets are taken from the filter itself, so callers run it on the input first.
    // This reference therefore checks the compositing only;
    // OffsetsAndMarginsFollowAngleDistanceAndBlur checks the geometry against written numbers.
    const GpuShadowFilter::Margins& m = filter.margins();
    const int32_t left = int32_t(m.left);
    const int32_t top = int32_t(m.top);
    // The cast drops any fraction, so the reference holds only for whole-pixel offsets, which the
    // tests choose.
    const int32_t dx = int32_t(filter.offsetX());
    const int32_t dy = int32_t(filter.offsetY());
    const bool inverse = r.inner && r.kind != FilterRecord::kGradientGlow;
    const bool gradient = r.kind == FilterRecord::kGradientGlow || r.kind == FilterRecord::kGradientBevel;
    const bool bevelLike = r.kind == FilterRecord::kBevel || gradient;
    // Strength is 8.8 fixed point: 256 is 1.0 and 384 is 1.5.
    const float strength = float(r.strength) / 256.0f;
    auto object = [&](int32_t x, int32_t y) {
        // Reads outside the image are transparent, which matters both for the margins and for
        // offsets that reach past an edge. With inverse set, value() turns that into 1, so an
        // inner shadow comes in from beyond the border.
        if (x < 0 || y < 0 || x >= input.width || y >= input.height)
            return ShadowColour{0, 0, 0, 0};
        return shadowColourOf(input.at(x, y));
    };
    auto value = [&](int32_t x, int32_t y) {
        const float a = object(x, y).a;
        return inverse ? 1.0f - a : a;
    };
    FilterImage out{left + input.width + int32_t(m.right), top + input.height + int32_t(m.bottom), {}};
    for (int32_t oy = 0; oy < out.height; ++oy) {
        for (int32_t ox = 0; ox < out.width; ++ox) {
            // Output pixel (left, top) is input pixel (0, 0), so x and y are negative inside the
            // left and top margins.
            const int32_t x = ox - left;
            const int32_t y = oy - top;
            ShadowColour shadow;
            if (r.twoSided) {
                // The two reads lie on opposite sides of the pixel, so d is zero where alpha is
                // flat and runs from -strength to strength across edges.
                float d = strength * (value(x - dx, y - dy) - value(x + dx, y + dy));
                if (gradient) {
                    // The signed difference is moved to ramp coordinates: -1 maps to 0, no edge to
                    // 0.5 and +1 to 1, with stronger values clamped to the ends.
                    shadow = rampAt(rampOf(r), std::clamp((r.inner ? d : -d) * 0.5f + 0.5f, 0.0f, 1.0f));
                } else {
                    // An inner bevel reads inverted alpha, which already swaps the sign of the
                    // difference. Negating the outer one makes both equal strength * (alpha ahead
                    // - alpha behind). With offset (2, 1), pixel (1, 2) sees the block at (3, 3)
                    // and nothing at (-1, 1), so d is +1 and it takes the highlight.
                    if (!r.inner)
                        d = -d;
                    // The lit side (d > 0) takes the highlight.
                    shadow = d > 0 ? scaled(constantOf(r.highlightColor), std::min(1.0f, d))
                                   : scaled(constantOf(r.color), std::min(1.0f, -d));
                }
            } else {
                // Strength is applied before the clamp: at 1.5 the half-covered pixel's 0.502
                // becomes 0.753, while opaque pixels stay at 1.
                const float d = std::min(1.0f, value(x - dx, y - dy) * strength);
                shadow = gradient ? rampAt(rampOf(r), d) : scaled(constantOf(r.color), d);
            }
            ShadowColour cur = object(x, y);
            // The order of these branches matters: inner with knockout must be taken before
            // compositeSource is looked at, because the record may have both set, and then the
            // object's own colour must not show.
            if (r.knockout && r.inner) {
                cur = scaled(shadow, cur.a);
            } else if (r.inner && r.compositeSource) {
                const float a = cur.a;
                // The shadow is laid over the straight colour, and the object's alpha is put back
                // afterwards, so the outline never changes. For the half-covered pixel under a
                // full shadow of 0xc0204080, red is 0.5 * 0.247 + 0.094 = 0.218, stored as 0.218 *
                // 0.502, or 28. The zero test avoids dividing by an empty pixel's alpha.
                ShadowColour plain = a == 0 ? ShadowColour{0, 0, 0, a} : ShadowColour{cur.r / a, cur.g / a, cur.b / a, a};
                plain = {plain.r * (1 - shadow.a) + shadow.r, plain.g * (1 - shadow.a) + shadow.g,
                         plain.b * (1 - shadow.a) + shadow.b, a};
                cur = {plain.r * a, plain.g * a, plain.b * a, a};
            } else if (r.inner) {
                cur = scaled(shadow, cur.a);
            } else if (r.knockout) {
                // Knockout normally cuts the object's shape out of the shadow; a bevel drawn on
                // top keeps its shading there and loses only the object.
                cur = bevelLike && r.onTop ? shadow : scaled(shadow, 1 - cur.a);
            } else if (bevelLike) {
                // On top means the shadow over the object; otherwise the object is over the
                // shadow, which then shows only through the uncovered part.
                cur = r.onTop ? added(scaled(cur, 1 - shadow.a), shadow) : added(cur, scaled(shadow, 1 - cur.a));
            } else {
                cur = r.compositeSource ? added(cur, scaled(shadow, 1 - cur.a)) : shadow;
            }
            out.pixels.push_back(shadowWord(cur));
        }
    }
    return out;
}

FilterRecord shadowRecord(int32_t kind, double angle, double distance)
{
    FilterRecord record;
    record.kind = kind;
    record.color = 0xc0204080;
    record.highlightColor = 0xffe0e0ff;
    // Quality 0 leaves the alpha unblurred, as shadowReference expects; tests that want a blur
    // raise both quality and blur themselves.
    record.quality = 0;
    record.blurX = record.blurY = 1;
    record.angle = angle;
    record.distance = distance;
    // Both bevel kinds must be two-sided, since shadowReference picks its difference formula by
    // this flag and not by the kind.
    record.twoSided = kind == FilterRecord::kBevel || kind == FilterRecord::kGradientBevel;
    return record;
}

// Three linear fetches meet each shadow pixel; the rasteriser rounds each
// fetch's weights to 1/256, which next to a transparent pixel shows.
constexpr int32_t kLinearRounding = 4;

class GpuShadowFilterTest : public FilterFixture {};

TEST_F(GpuShadowFilterTest, OffsetsAndMarginsFollowAngleDistanceAndBlur)
{
    struct Case {
        const char* name;
        int32_t kind;
        double angle;
        double distance;
        double blur;
        bool flip;
        float dx, dy, left, top, right, bottom;
    };
    // Blur 5 has radius 2.5, rounded up to 3 pixels on each side. A one-sided offset shifts that:
    // 2 down gives top 3 - 2 = 1 and bottom 3 + 2 = 5, and never less than 0. A two-sided shadow
    // goes both ways, so left and right are both 3 + 2 = 5.
    const double quarter = std::numbers::pi / 2;
    const Case cases[] = {
        {"right, no blur", FilterRecord::kDropShadow, 0, 3, 1, false, 3, 0, 0, 0, 3, 0},
        {"down, radius 2.5", FilterRecord::kDropShadow, quarter, 2, 5, false, 0, 2, 3, 1, 3, 5},
        {"down, rows stored bottom-up", FilterRecord::kDropShadow, quarter, 2, 5, true, 0, -2, 3, 5, 3, 1},
        {"two-sided, left", FilterRecord::kBevel, std::numbers::pi, 2, 5, false, -2, 0, 5, 3, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the run and for every case, because the host is shared by the loop and would
        // keep the previous value.
        host->flip = c.flip;
        FilterRecord record = shadowRecord(c.kind, c.angle, c.distance);
        record.blurX = record.blurY = c.blur;
        record.quality = 1;
        GpuShadowFilter filter(*host, record);
        host->run(filter, shadowTestImage());
        // The comparison is exact, so the residue of 2 * cos(pi / 2), about 1e-16, must not
        // survive in the offset.
        EXPECT_EQ(filter.offsetX(), c.dx);
        EXPECT_EQ(filter.offsetY(), c.dy);
        EXPECT_EQ(filter.margins().left, c.left);
        EXPECT_EQ(filter.margins().top, c.top);
        EXPECT_EQ(filter.margins().right, c.right);
        EXPECT_EQ(filter.margins().bottom, c.bottom);
    }
}

TEST_F(GpuShadowFilterTest, EachCompositeOfTheTable)
{
    // An angle of atan2(1, 2) at distance sqrt(5) is an offset of (2, 1): whole pixels, and
    // different in x and y so that swapped axes would show.
    const double downRight = std::atan2(1.0, 2.0);
    const double distance = std::sqrt(5.0);
    struct Case {
        const char* name;
        int32_t kind;
        bool inner, knockout, compositeSource, onTop;
        int32_t strength;
    };
    const Case cases[] = {
        {"drop shadow", FilterRecord::kDropShadow, false, false, true, false, 256},
        {"drop shadow alone", FilterRecord::kDropShadow, false, false, false, false, 256},
        {"drop shadow knocked out", FilterRecord::kDropShadow, false, true, true, false, 512},
        {"inner drop shadow", FilterRecord::kDropShadow, true, false, true, false, 256},
        {"inner shadow masked by alpha", FilterRecord::kDropShadow, true, false, false, false, 256},
        {"knocked-out inner shadow", FilterRecord::kDropShadow, true, true, true, false, 256},
        {"glow", FilterRecord::kGlow, false, false, true, false, 384},
        {"bevel", FilterRecord::kBevel, false, false, true, false, 256},
        {"bevel on top", FilterRecord::kBevel, false, false, true, true, 256},
        {"inner bevel", FilterRecord::kBevel, true, false, true, false, 256},
        {"bevel knocked out on top", FilterRecord::kBevel, false, true, true, true, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilterRecord record = shadowRecord(c.kind, c.kind == FilterRecord::kGlow ? 0 : downRight,
                                           c.kind == FilterRecord::kGlow ? 0 : distance);
        record.inner = c.inner;
        record.knockout = c.knockout;
        record.compositeSource = c.compositeSource;
        record.onTop = c.onTop;
        record.strength = c.strength;
        GpuShadowFilter filter(*host, record);
        const FilterImage input = shadowTestImage();
        const FilterTestHost::Result result = host->run(filter, input);
        // The result must begin one left margin before the object, the same origin shadowReference
        // assumes.
        EXPECT_EQ(result.output.x0, -filter.margins().left);
        EXPECT_LE(largestDifference(result.image, shadowReference(input, record, filter)), kLinearRounding);
    }
}

TEST_F(GpuShadowFilterTest, GradientsRampTheShadow)
{
    FilterRecord glow = shadowRecord(FilterRecord::kGradientGlow, 0, 0);
    glow.gradientCount = 2;
    glow.gradientRatios[0] = 0;
    glow.gradientRatios[1] = 255;
    glow.gradientColors[0] = 0x00000000;
    glow.gradientColors[1] = 0xff00c000;
    FilterRecord empty = shadowRecord(FilterRecord::kGradientGlow, 0, 0);
    FilterRecord bevel = shadowRecord(FilterRecord::kGradientBevel, 0, 2);
    bevel.gradientCount = 3;
    // The middle stop is transparent, so flat areas, which look up 0.5, stay almost untouched
    // while the two kinds of edge go towards white and black.
    bevel.gradientRatios = {0, 128, 255};
    bevel.gradientColors = {0xffffffff, 0x00000000, 0xff000000};
    struct Case {
        const char* name;
        FilterRecord* record;
    };
    const Case cases[] = {{"two entries", &glow}, {"no entries: transparent black", &empty}, {"bevel", &bevel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpuShadowFilter filter(*host, *c.record);
        const FilterImage input = shadowTestImage();
        const FilterTestHost::Result result = host->run(filter, input);
        EXPECT_LE(largestDifference(result.image, shadowReference(input, *c.record, filter)), kLinearRounding);
    }
    // Without entries the glow adds nothing to the object.
    GpuShadowFilter filter(*host, empty);
    // With neither distance nor blur there are no margins, so the output can be compared with the
    // input directly.
    EXPECT_LE(largestDifference(host->run(filter, shadowTestImage()).image, shadowTestImage()), 1);
}

TEST_F(GpuShadowFilterTest, TheShadowIsTheBlurredAlpha)
{
    FilterRecord record = shadowRecord(FilterRecord::kDropShadow, 0, 0);
    // Opaque black without the source leaves the blurred alpha as the only thing in the output, so
    // the input with its colour bits masked off is enough for the reference.
    record.color = 0xff000000;
    record.compositeSource = false;
    record.quality = 1;
    record.blurX = record.blurY = 5;
    GpuShadowFilter filter(*host, record);
    const FilterImage input = shadowTestImage();
    FilterImage alpha = input;
    for (uint32_t& pixel : alpha.pixels)
        pixel &= 0xff000000;
    const FilterTestHost::Result result = host->run(filter, input);
    EXPECT_LE(largestDifference(result.image, filterSeparableBlur(alpha, filterBoxWeights(2.5f), 3)), 3);
}

TEST_F(GpuShadowFilterTest, AnEmptyInputDrawsNothing)
{
    // The distance of 4 would ask for a margin even around nothing; a width of 0 must stop the
    // filter before it draws one.
    FilterRecord record = shadowRecord(FilterRecord::kDropShadow, 0, 4);
    GpuShadowFilter filter(*host, record);
    host->run(filter, FilterImage{0, 3, {}});
    EXPECT_EQ(host->targetsDrawn, 0);
}

} // namespace
} // namespace coreplayer
