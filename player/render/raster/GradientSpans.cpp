/*
 * Fills spans with gradient colours by mapping the first pixel into gradient space and then
 * stepping along the row, so that the matrix is applied once per span. The byte generators turn a
 * position into an index of the 257-word ramp; the float ones spread a real position to 0..1 and
 * blend two ramp entries under a dither. Focal fills, and radial ones in float form, share
 * FocalWalk, which steps a quadratic under a square root. A generator whose ramp is absent returns
 * and leaves the output as it was.
 */
#include "player/render/raster/GradientSpans.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "player/core/player/GradRampHashTable.h"
#include "player/geom/Matrix.h"
#include "player/geom/SPoint.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/RasterContext.h"

namespace coreplayer {

namespace {

constexpr uint8_t kSpreadBits = GradientFill::kSpreadMask;
constexpr uint8_t kReflect = 4;
constexpr uint8_t kRepeat = 8;
// Keeps the focus inside the circle: at 250 / 256 the term 1 - focal * focal is still about 0.046,
// so its reciprocal stays finite.
constexpr int32_t kFocalLimit = 250;
// Ramp positions of a float ramp stop short of its last entry.
constexpr float kLastPosition = 255.99997f;
// The byte radial generator's squared radius in ramp steps stops here,
// which keeps its index below 256.
constexpr int64_t kMaxSquaredIndex = 0xffff;

constexpr uint8_t kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21},
};

int32_t add32(int32_t a, int32_t b)
{
    // Wraps on overflow, where a signed sum would be undefined.
    return int32_t(uint32_t(a) + uint32_t(b));
}

// lrint within the 32-bit range without a call: adding and taking away
// 1.5 x 2^52 leaves the double rounded to an integer by the current
// rounding mode, as lrint rounds. NaN takes the low end, as lrint's answer
// for it does.
int32_t toIndexRange(double position)
{
    constexpr double kRounder = 6755399441055744.0;
    constexpr double kLimit = 2147483647.0;
    // Written as a negation because comparisons with NaN are false, which sends NaN here too. Both
    // limits must be tested before the cast, which is undefined outside the int range.
    if (!(position > -kLimit))
        return INT32_MIN;
    if (position >= kLimit)
        return INT32_MAX;
    // Relies on left-to-right evaluation in double precision: a compiler allowed to reassociate
    // would cancel the two constants and leave plain truncation.
    return int32_t(position + kRounder - kRounder);
}

// The focal radial quantities at the start of a span, forward-differenced
// along the row: the position is G + sqrt(C).
struct FocalWalk {
    // G is the part linear in x and t its step per pixel. C is the quantity under the root, E its
    // next difference and V the constant change of E.
    double G, C, E, t, V;

    FocalWalk(const GradientFill& record, SPOINT g, double focal)
    {
        const double h = 1 / (1 - focal * focal);
        // Per-pixel steps in circle radii: a / 256 gradient units per pixel, over 2^22 units per
        // radius.
        const double A = record.deviceToGradient.a * 0x1p-30;
        const double B = record.deviceToGradient.b * 0x1p-30;
        const double X = g.x * 0x1p-22 - focal;
        const double Y = g.y * 0x1p-22;
        const double o = (A * A + B * B) * h;
        t = A * focal * h;
        G = focal * X * h;
        C = (Y * Y + X * X) * h + G * G;
        // Exactly C at the next pixel minus C at this one, obtained by expanding the squares with
        // X + A, Y + B and G + t.
        E = (Y * B + A * X) * h * 2 + o + 2 * t * G + t * t;
        V = 2 * o + 2 * t * t;
    }

    void step()
    {
        G += t;
        // C has to take E before E is advanced, or the root would run a step ahead of G.
        C += E;
        E += V;
    }
};

WidePixel pixelOf(uint32_t word)
{
    return WidePixel::fromWord(word);
}

template <uint8_t Spread>
int32_t spreadIndex(int32_t t)
{
    // For t = 300, reflect gives 211, repeat 44 and pad 256. Only pad can reach the last entry,
    // 256. Negative t works through its two's complement bits: -1 reflects to 0.
    if constexpr (Spread == kReflect)
        return (t & 0x100 ? t ^ 0xff : t) & 255;
    else if constexpr (Spread == kRepeat)
        return t & 255;
    else
        return std::clamp(t, 0, 256);
}

template <uint8_t Spread>
void linearIndices(const uint32_t* ramp, int32_t gx, int32_t step, int32_t n, WidePixel* out)
{
    for (int32_t i = 0; i < n; ++i) {
        // The gradient square spans -2^22..2^22, which the shift takes to -128..128 and the offset
        // to 0..256.
        out[i] = pixelOf(ramp[spreadIndex<Spread>((gx >> 15) + 128)]);
        gx = add32(gx, step);
    }
}

// An exact root every other block of 16 pixels, Newton steps from the last
// root in between. A root of 0 (the focal point itself) cannot be refined.
template <uint8_t Spread>
void focalIndices(const uint32_t* ramp, FocalWalk walk, int32_t n, WidePixel* out)
{
    double D = std::sqrt(std::max(walk.C, 0.0));
    for (int32_t i = 0; i < n; ++i) {
        const int32_t left = n - i;
        // Blocks are counted from the span's end. With n = 40, pixels 0 to 8 refine the root taken
        // before the loop, 9 to 24 take exact roots and 25 to 39 refine again.
        if ((left & 16) || D == 0) {
            D = std::sqrt(std::max(walk.C, 0.0));
        } else {
            D = (D + walk.C / D) / 2;
            D = (D + walk.C / D) / 2;
        }
        out[i] = pixelOf(ramp[spreadIndex<Spread>(toIndexRange((walk.G + D) * 256))]);
        walk.step();
    }
}

} // namespace

int32_t spreadGradientIndex(int32_t t, uint8_t mode)
{
    // Has to agree with spreadIndex: linearGradientSpan uses this for a flat span and the template
    // for the others.
    switch (mode & kSpreadBits) {
    case kReflect:
        return (t & 0x100 ? t ^ 0xff : t) & 255;
    case kRepeat:
        return t & 255;
    default:
        return std::clamp(t, 0, 256);
    }
}

double gradientSpreadFloat(uint8_t mode, double s)
{
    switch (mode & kSpreadBits) {
    case kReflect: {
        // Reflection is symmetric about 0, so the sign can go. Then 1.25 lies in an odd period and
        // gives 0.75.
        s = std::fabs(s);
        const double whole = std::floor(s);
        const double w = s - whole;
        return std::fmod(whole, 2) != 0 ? 1 - w : w;
    }
    case kRepeat:
        // The floor also lifts negative positions: -0.25 becomes 0.75.
        return s - std::floor(s);
    default:
        return std::clamp(s, 0.0, 1.0);
    }
}

float gradientDither(int32_t x, int32_t y)
{
    // Indexed by device pixel and not by offset in the span, so that neighbouring spans continue
    // one pattern.
    return kBayer8[y & 7][x & 7] / 64.0f;
}

SPOINT gradientPoint(const GradientFill& record, int32_t x, int32_t y)
{
    SPOINT out;
    // Shifted as unsigned, because shifting a negative signed value left is undefined before
    // C++20.
    MATRIX::transformPoint(record.deviceToGradient, SPOINT{int32_t(uint32_t(x) << 8), int32_t(uint32_t(y) << 8)},
                           out);
    return out;
}

double gradientFocus(const GradientFill& record)
{
    if (record.type != GradientFill::kFocalRadial)
        return 0;
    return std::clamp<int32_t>(record.focalPoint, -kFocalLimit, kFocalLimit) / 256.0;
}

double focalRampPosition(const GradientFill& record, SPOINT g)
{
    // The single-point form of FocalWalk, 0 at the focus and 1 on the circle. With focus 0.5 and
    // the edge point (1, 0), X is 0.5, E 4/3 and G 1/3, and the root of 4/9 plus 1/3 gives 1.
    const double D = gradientFocus(record);
    const double E = 1 / (1 - D * D);
    const double X = g.x * 0x1p-22 - D;
    const double Y = g.y * 0x1p-22;
    const double G = D * X * E;
    return std::sqrt((Y * Y + X * X) * E + G * G) + G;
}

WidePixel floatRampPixel(const float* ramp, double s, float dither)
{
    // A position lost to overflow reads the first entry.
    if (!(s >= 0))
        s = 0;
    // Every term is at least 0 from here: truncation is the floor.
    const double u = s >= 1 ? double(kLastPosition) : s * 256;
    const int32_t k = std::min(int32_t(u), 255);
    const float w = float(u - k);
    const float* e0 = ramp + k * 4;
    const float* e1 = e0 + 4;
    uint16_t channel[4];
    for (int32_t c = 0; c < 4; ++c)
        channel[c] = uint16_t(int32_t(dither + e0[c] + w * (e1[c] - e0[c])) & 255);
    // The ramp premultiplies by (alpha + 1) / 256, which leaves a colour up
    // to a level above its alpha once dithered; composited over a light
    // background such a channel sums past 255 and wraps.
    for (int32_t c = 0; c < 3; ++c)
        channel[c] = std::min(channel[c], channel[3]);
    return WidePixel{channel[2], channel[1], channel[0], channel[3]};
}


void linearGradientSpan(RColor& fill, int32_t x0, int32_t x1, WidePixel* out)
{
    const GradientFill& record = *fill.gradient();
    if (!record.cachedRamp)
        return;
    const uint32_t* ramp = record.cachedRamp->ramp;
    const int32_t n = x1 - x0;
    const SPOINT g = gradientPoint(record, x0, fill.context()->row().rowY);
    const int32_t a = record.deviceToGradient.a;
    // The step a >> 8 is 0 in this range, so one index serves the whole span. Small negative
    // values shift to -1 and do move.
    if (a >= 0 && a < 256) {
        std::fill_n(out, n, pixelOf(ramp[spreadGradientIndex((g.x >> 15) + 128, record.mode)]));
        return;
    }
    switch (record.mode & kSpreadBits) {
    case kReflect:
        linearIndices<kReflect>(ramp, g.x, a >> 8, n, out);
        break;
    case kRepeat:
        linearIndices<kRepeat>(ramp, g.x, a >> 8, n, out);
        break;
    default:
        linearIndices<0>(ramp, g.x, a >> 8, n, out);
        break;
    }
}

// An integer square root walked from the previous pixel's, extrapolated.
void radialGradientSpan(RColor& fill, int32_t x0, int32_t x1, WidePixel* out)
{
    const GradientFill& record = *fill.gradient();
    if (!record.cachedRamp)
        return;
    const uint32_t* ramp = record.cachedRamp->ramp;
    SPOINT g = gradientPoint(record, x0, fill.context()->row().rowY);
    const int32_t stepX = record.deviceToGradient.a >> 8;
    const int32_t stepY = record.deviceToGradient.b >> 8;
    // Just a first guess; the loops below correct it.
    int32_t previous = std::min(SPOINT::approxLength(g) >> 14, 256);
    int32_t change = 0;
    for (int32_t i = 0; i < x1 - x0; ++i) {
        // A radius of 2^22 becomes 256 ramp steps. The squares can pass 32 bits, hence the wide
        // type.
        const int64_t px = g.x >> 14;
        const int64_t py = g.y >> 14;
        const int64_t q = std::min(px * px + py * py, kMaxSquaredIndex);
        int32_t k = std::clamp(previous + change, 0, 256);
        // Climbing until k * k reaches q and then falling until it no longer exceeds q ends on the
        // floor of the root from any guess: for q = 50, a guess of 5 climbs to 8 and falls to 7.
        // The extrapolated change only keeps the loops short.
        while (int64_t(k) * k < q)
            ++k;
        while (int64_t(k) * k > q)
            --k;
        out[i] = pixelOf(ramp[k]);
        change = k - previous;
        previous = k;
        g.x = add32(g.x, stepX);
        g.y = add32(g.y, stepY);
    }
}

void focalGradientSpan(RColor& fill, int32_t x0, int32_t x1, WidePixel* out)
{
    const GradientFill& record = *fill.gradient();
    if (!record.cachedRamp)
        return;
    const uint32_t* ramp = record.cachedRamp->ramp;
    const FocalWalk walk(record, gradientPoint(record, x0, fill.context()->row().rowY), gradientFocus(record));
    switch (record.mode & kSpreadBits) {
    case kReflect:
        focalIndices<kReflect>(ramp, walk, x1 - x0, out);
        break;
    case kRepeat:
        focalIndices<kRepeat>(ramp, walk, x1 - x0, out);
        break;
    default:
        focalIndices<0>(ramp, walk, x1 - x0, out);
        break;
    }
}

void linearGradientSpanFloat(RColor& fill, int32_t x0, int32_t x1, WidePixel* out)
{
    const GradientFill& record = *fill.gradient();
    if (!record.floatRamp)
        return;
    const int32_t y = fill.context()->row().rowY;
    int32_t gx = gradientPoint(record, x0, y).x;
    const int32_t step = record.deviceToGradient.a >> 8;
    for (int32_t x = x0; x < x1; ++x) {
        // Maps -2^22..2^22 to 0..1.
        const double s = gradientSpreadFloat(record.mode, gx * 0x1p-23 + 0.5);
        out[x - x0] = floatRampPixel(record.floatRamp, s, gradientDither(x, y));
        gx = add32(gx, step);
    }
}

void radialGradientSpanFloat(RColor& fill, int32_t x0, int32_t x1, WidePixel* out)
{
    const GradientFill& record = *fill.gradient();
    if (!record.floatRamp)
        return;
    const int32_t y = fill.context()->row().rowY;
    FocalWalk walk(record, gradientPoint(record, x0, y), gradientFocus(record));
    for (int32_t x = x0; x < x1; ++x) {
        // Radial fills have focus 0, so G stays 0 and this is the distance from the centre.
        // Accumulated rounding can push C slightly below 0 near the focus, where the root would be
        // NaN.
        const double s = gradientSpreadFloat(record.mode, walk.G + std::sqrt(std::max(walk.C, 0.0)));
        out[x - x0] = floatRampPixel(record.floatRamp, s, gradientDither(x, y));
        walk.step();
    }
}

} // namespace coreplayer
