/*
 * Draws a tinted, blurred and shifted copy of a source's alpha, outside or inside its shape, and
 * combines it with the source as the record's flags ask. apply finds the area to draw with
 * growBounds, fills an AlphaPlane large enough for the sampling, blurs it in two passes, then
 * samples it per pixel through PlaneSampler and colours the sample with effectColor. spreadOf and
 * ShadowOffset::of feed both the bounds and the plane, so the two agree on how far the effect
 * reaches. Positions are source pixels; ox and oy turn them into destination pixels.
 */
#include "player/render/filters/DropShadowFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "player/core/player/CorePlayer.h"
#include "player/geom/ArgbColor.h"
#include "player/render/filters/BoxBlur.h"
#include "player/render/filters/FilterRecord.h"
#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer {

namespace {

constexpr double kQuarterTurn = 1.57079632;
constexpr double kNoBlurWidth = 1.00001;
constexpr uint32_t kPairMask = 0x00ff00ff;

struct Spread {
    double wx;
    double wy;
    int32_t hx;
    int32_t hy;
};

// A width of 1 means no blur and stays 1 at every scale; width 5 at scale 2 becomes 4 × 2 + 1 = 9.
// With a quality factor of 1 the reach on each side is then (9 + 1) / 2 = 5 pixels.
Spread spreadOf(const FilterRecord& record, double scaleX, double scaleY)
{
    const double wx = (record.blurX - 1.0) * scaleX + 1.0;
    const double wy = (record.blurY - 1.0) * scaleY + 1.0;
    const double factor = blurQualityFactor(record.quality);
    return {wx, wy, int32_t(std::lrint((std::max(wx, 1.0) * factor + 1.0) * 0.5)),
            int32_t(std::lrint((std::max(wy, 1.0) * factor + 1.0) * 0.5))};
}

// E + d × (256 − E's alpha) / 256, two channels per multiply.
uint32_t over(uint32_t e, uint32_t d)
{
    // An alpha of 0 gives k = 256 and keeps d whole; 255 gives k = 1, which drops d, as 255 × 1 /
    // 256 is 0. No channel of the sum exceeds 255 as long as e is premultiplied, its channels
    // being no greater than its alpha.
    const uint32_t k = 256 - (e >> 24);
    // The low pair is shifted down after multiplying. The high pair was shifted down before, so
    // its product already lies in place and needs only the mask.
    return e + ((((d & kPairMask) * k) >> 8) & kPairMask) + ((((d >> 8) & kPairMask) * k) & ~kPairMask);
}

uint32_t wordAt(const uint8_t* row, int32_t x)
{
    uint32_t word;
    std::memcpy(&word, row + int64_t(x) * 4, 4);
    return word;
}

bool contains(const SRECT& r, int32_t x, int32_t y)
{
    return x >= r.xmin && x < r.xmax && y >= r.ymin && y < r.ymax;
}

// The blurred alpha of the source over a rectangle of source pixels; a
// texel beyond it reads 0.
struct AlphaPlane {
    SRECT area;
    int32_t u;
    int32_t v;
    std::vector<uint8_t> alpha;

    uint32_t at(int32_t x, int32_t y) const
    {
        if (!contains(area, x, y))
            return 0;
        return alpha[size_t(y - area.ymin) * size_t(u) + size_t(x - area.xmin)];
    }
};

// Bilinear sampling of the plane at a pixel moved by the offset, in 1/256
// pixel; the weights sum to exactly 256.
class PlaneSampler {
public:
    PlaneSampler(const AlphaPlane& plane, const ShadowOffset& o) : m_plane(plane), m_o(o)
    {
        const uint32_t fx = uint32_t(o.fx);
        const uint32_t fy = uint32_t(o.fy);
        // The last weight is what the other three leave of 256, so it absorbs their rounding: fx =
        // fy = 128 gives 64 each, while fx = fy = 1 gives 0, 0, 254 and 2. Full coverage therefore
        // stays 255.
        m_a = fy * (256 - fx) / 256;
        m_b = (256 - fy) * fx / 256;
        m_c = (256 - fy) * (256 - fx) / 256;
        m_d = 256 - m_a - m_b - m_c;
    }

    // The plane at (x, y) less the offset: where a shadow comes from.
    uint32_t behind(int32_t x, int32_t y) const
    {
        // The shifted pixel is the lower right of the four texels, at x − ix, and takes m_c; with
        // a zero offset m_c is 256 and the pixel itself comes back.
        const int32_t qx = x - m_o.ix - 1;
        const int32_t qy = y - m_o.iy - 1;
        return blend(m_plane.at(qx, qy), m_plane.at(qx + 1, qy), m_plane.at(qx, qy + 1), m_plane.at(qx + 1, qy + 1),
                     m_d, m_a, m_b, m_c);
    }

    // The plane at (x, y) plus the offset, the weights mirrored.
    uint32_t ahead(int32_t x, int32_t y) const
    {
        const int32_t qx = x + m_o.ix;
        const int32_t qy = y + m_o.iy;
        return blend(m_plane.at(qx, qy), m_plane.at(qx + 1, qy), m_plane.at(qx, qy + 1), m_plane.at(qx + 1, qy + 1),
                     m_c, m_b, m_a, m_d);
    }

private:
    static uint32_t blend(uint32_t q00, uint32_t q10, uint32_t q01, uint32_t q11, uint32_t w00, uint32_t w10,
                          uint32_t w01, uint32_t w11)
    {
        if (q00 == q10 && q00 == q01 && q00 == q11)
            return q00;
        return (q00 * w00 + q10 * w10 + q01 * w01 + q11 * w11) >> 8;
    }

    const AlphaPlane& m_plane;
    ShadowOffset m_o;
    uint32_t m_a, m_b, m_c, m_d;
};

// The bevel and gradient kinds never invert the plane and draw over the
// source where their full flag asks it.
bool isBevelLike(int32_t kind)
{
    return kind == FilterRecord::kBevel || kind == FilterRecord::kGradientGlow || kind == FilterRecord::kGradientBevel;
}

} // namespace

ShadowOffset ShadowOffset::of(double distance, double angle, double scaleX, double scaleY)
{
    const double dist = std::isnan(distance) ? 0.0 : distance;
    // The sine of the angle plus a quarter turn is its cosine, and the cosine is its negated sine,
    // which dyw negates again: at scale 1, distance 4 moves the shadow 4 pixels right at angle 0
    // and 4 pixels down at a quarter turn.
    const double turned = std::isnan(angle) ? kQuarterTurn : angle + kQuarterTurn;
    const double x = dist * std::sin(turned) * scaleX;
    const double y = dist * std::cos(turned) * scaleY;
    const double phi = std::atan2(x, y);
    const double r = std::sqrt(x * x + y * y);
    // Adding 65536, 256 pixels in 1/256 steps, makes offsets down to −256 pixels non-negative, so
    // that division and remainder split them downwards: −0.5 gives 65408, hence −1 and a fraction
    // of 128.
    const int32_t dxw = int32_t(std::lrint(r * std::sin(phi) * 256.0 + 65536.0));
    const int32_t dyw = int32_t(std::lrint(65536.0 - r * std::cos(phi) * 256.0));
    return {dxw / 256 - 256, dyw / 256 - 256, dxw % 256, dyw % 256};
}

uint32_t DropShadowFilter::effectColor(int32_t sampled) const
{
    const uint32_t tint = premultiplyArgb(m_record.color | 0xff000000, m_record.color >> 24);
    // Strength counts in 256ths: a sample of 200 at strength 256 stays 200, and at 512 it is
    // capped at 255.
    return premultiplyArgb(tint, std::min<uint32_t>(255, (uint32_t(sampled) * uint32_t(m_record.strength)) >> 8));
}

SRECT DropShadowFilter::growBounds(const FilterRecord& record, const SRECT& limit, const SRECT& source,
                                   int32_t unit, double scaleX, double scaleY)
{
    const Spread spread = spreadOf(record, scaleX, scaleY);
    const ShadowOffset o = ShadowOffset::of(record.distance, record.angle, scaleX, scaleY);
    SRECT out = source;
    if (record.twoSided) {
        const int32_t gx = (spread.hx + std::abs(o.ix)) * unit;
        const int32_t gy = (spread.hy + std::abs(o.iy)) * unit;
        out.xmin -= gx;
        out.xmax += gx;
        out.ymin -= gy;
        out.ymax += gy;
    } else {
        // The min and max keep the source covered: offset 4 with reach 3 leaves the left edge at
        // 0, not 1, and moves the right one by 7.
        out.xmin += std::min(0, o.ix - spread.hx) * unit;
        out.xmax += std::max(0, o.ix + spread.hx) * unit;
        out.ymin += std::min(0, o.iy - spread.hy) * unit;
        out.ymax += std::max(0, o.iy + spread.hy) * unit;
    }
    if (record.inner)
        SRECT::intersect(out, out, limit);
    return out;
}

bool DropShadowFilter::apply(PlatformBitmap& source, const SRECT& sourceRect, PlatformBitmap& destination,
                             const SRECT& destinationRect, const SRECT& limit, double scaleX, double scaleY) const
{
    if (destination.format() != kPlatformPremultiplied32 || &source == &destination)
        return false;
    const uint32_t sourceFormat = source.format();
    if (sourceFormat != kPlatformOpaque32 && sourceFormat != kPlatformPremultiplied32)
        return false;
    const FilterRecord& r = m_record;
    const Spread spread = spreadOf(r, scaleX, scaleY);
    const ShadowOffset o = ShadowOffset::of(r.distance, r.angle, scaleX, scaleY);
    const int32_t ox = destinationRect.xmin - sourceRect.xmin;
    const int32_t oy = destinationRect.ymin - sourceRect.ymin;

    // Where the effect is drawn, in source pixels, and the source pixels it
    // reads, both within the surfaces.
    SRECT readable;
    SRECT::intersect(readable, sourceRect, limit);
    SRECT::intersect(readable, readable, SRECT{0, source.width(), 0, source.height()});
    SRECT drawn = growBounds(m_record, limit, sourceRect, 1, scaleX, scaleY);
    SRECT::intersect(drawn, drawn,
                     SRECT{-ox, destination.width() - ox, -oy, destination.height() - oy});
    if (drawn.isEmpty())
        return true;

    // The plane covers every texel a drawn pixel samples, on one side or on
    // both, the blur's reach around them and one more for the bilinear step.
    const int32_t tx = spread.hx + 1;
    const int32_t ty = spread.hy + 1;
    // One-sided kinds sample behind the pixel, two-sided ones on both sides.
    const int32_t lowX = r.twoSided ? -std::abs(o.ix) : -o.ix;
    const int32_t highX = r.twoSided ? std::abs(o.ix) + 1 : -o.ix;
    const int32_t lowY = r.twoSided ? -std::abs(o.iy) : -o.iy;
    const int32_t highY = r.twoSided ? std::abs(o.iy) + 1 : -o.iy;
    AlphaPlane plane;
    // One-sided with offset 4, hx 3 and drawn columns 0 to 10, this spans 0 − 4 − 1 − 4 = −9 to 10
    // − 4 + 4 = 10, or 19 texels. The sums are done in 64 bits and refused when they leave the
    // 32-bit range.
    const int64_t xmin = int64_t(drawn.xmin) + lowX - 1 - tx;
    const int64_t xmax = int64_t(drawn.xmax) + highX + tx;
    const int64_t ymin = int64_t(drawn.ymin) + lowY - 1 - ty;
    const int64_t ymax = int64_t(drawn.ymax) + highY + ty;
    if (xmin < INT32_MIN || ymin < INT32_MIN || xmax > INT32_MAX || ymax > INT32_MAX)
        return false;
    plane.area = SRECT{int32_t(xmin), int32_t(xmax), int32_t(ymin), int32_t(ymax)};
    plane.u = int32_t(xmax - xmin);
    plane.v = int32_t(ymax - ymin);
    if (!m_player.isBitmapSizeAllowed(plane.u, plane.v))
        return false;

    const bool bevelLike = isBevelLike(r.kind);
    // An inner shadow falls in from outside the shape, so its plane holds 255 minus alpha, and
    // everything off the source starts out as 255.
    const bool inverted = r.inner && !bevelLike;
    plane.alpha.assign(size_t(plane.u) * size_t(plane.v), inverted ? 0xff : 0);
    SRECT read;
    SRECT::intersect(read, readable, plane.area);
    if (!source.lock(readable.isEmpty() ? nullptr : &readable))
        return false;
    // The readable part of a source row, addressed once per row; an opaque
    // source's alpha byte means nothing: it reads as 255.
    const uint32_t opaqueBits = sourceFormat == kPlatformOpaque32 ? 0xff000000 : 0;
    auto sourceRow = [&](int32_t y) { return source.mappedAddress(readable.xmin, y); };
    auto sourceWord = [&](const uint8_t* row, int32_t x) { return wordAt(row, x - readable.xmin) | opaqueBits; };
    if (!read.isEmpty()) {
        for (int32_t y = read.ymin; y < read.ymax; ++y) {
            const uint8_t* row = sourceRow(y);
            for (int32_t x = read.xmin; x < read.xmax; ++x) {
                const uint8_t a = uint8_t(sourceWord(row, x) >> 24);
                plane.alpha[size_t(y - plane.area.ymin) * size_t(plane.u) + size_t(x - plane.area.xmin)] =
                    inverted ? uint8_t(255 - a) : a;
            }
        }
    }
    // Each pass blurs along one axis and writes its result transposed, so the two run together:
    // the second blurs the other axis and turns the plane upright again. An axis without blur is
    // passed a width of 1.
    if (spread.wx > kNoBlurWidth || spread.wy > kNoBlurWidth) {
        std::vector<uint8_t> transposed(plane.alpha.size());
        boxBlurPass8(plane.alpha.data(), plane.u, transposed.data(), plane.v, uint32_t(plane.u), uint32_t(plane.v),
                     uint32_t(std::max(r.quality, 0)), std::max(spread.wx, 1.0));
        boxBlurPass8(transposed.data(), plane.v, plane.alpha.data(), plane.u, uint32_t(plane.v), uint32_t(plane.u),
                     uint32_t(std::max(r.quality, 0)), std::max(spread.wy, 1.0));
    }

    if (!destination.lock(nullptr)) {
        source.unlock(true);
        return false;
    }
    const bool full = bevelLike && r.onTop;
    const bool drawSourceAfter = !r.knockout && !r.inner && r.compositeSource && !full;
    // Drawn over the source, which is first copied where the effect lands.
    const bool overSource = r.compositeSource && !r.knockout;
    const PlaneSampler sampler(plane, o);
    for (int32_t y = drawn.ymin; y < drawn.ymax; ++y) {
        uint8_t* out = destination.mappedAddress(0, y + oy);
        const uint8_t* row = y >= readable.ymin && y < readable.ymax ? sourceRow(y) : nullptr;
        // Samples lie between −255 and 255, so this value forces effectColor for the first pixel
        // of a row; afterwards a run of equal samples reuses the colour.
        int32_t lastSample = INT32_MIN;
        uint32_t effect = 0;
        for (int32_t x = drawn.xmin; x < drawn.xmax; ++x) {
            const int32_t sampled = r.twoSided ? int32_t(sampler.ahead(x, y)) - int32_t(sampler.behind(x, y))
                                               : int32_t(sampler.behind(x, y));
            if (sampled != lastSample) {
                lastSample = sampled;
                effect = effectColor(sampled);
            }
            const bool inside = row && x >= readable.xmin && x < readable.xmax;
            const uint32_t s = inside ? sourceWord(row, x) : 0;
            uint32_t word;
            // Inner effects stay within the source's alpha. Without the source, the effect is
            // scaled by that alpha; over an opaque source it is laid directly; otherwise the
            // source is unpremultiplied, covered, and scaled by its alpha again, so soft edges
            // stay soft.
            if (r.inner) {
                if (!inside)
                    word = 0;
                else if (!r.compositeSource || r.knockout)
                    word = premultiplyArgb(effect, s >> 24);
                else if ((s >> 24) == 0xff)
                    word = over(effect, s);
                else
                    word = premultiplyArgb(over(effect, unpremultiplyArgb(s) | 0xff000000), s >> 24);
            } else if (full && inside) {
                word = r.knockout ? effect : over(effect, overSource ? s : wordAt(out, x + ox));
            } else if (r.knockout && inside) {
                // Knocking out leaves the effect only where the source is clear: an alpha of 255
                // scales it to 0.
                word = premultiplyArgb(effect, 255 - (s >> 24));
            } else {
                word = effect;
            }
            if (drawSourceAfter && inside)
                word = over(s, word);
            std::memcpy(out + int64_t(x + ox) * 4, &word, 4);
        }
    }
    destination.unlock(false);
    source.unlock(true);
    return true;
}

} // namespace coreplayer
