#include "player/text/fontengine/scaler/CurveConversion.h"

#include <algorithm>
#include <cstdlib>

#include "player/text/fontengine/font/FixedPoint.h"

namespace fontengine {
namespace {

constexpr int32_t kOne = 0x10000;

// Quadratic counts by whole-pixel deviation: 1 up to one pixel, then 10 k^3.
constexpr int64_t kDeviationSteps[] = {1,     80,    270,   640,   1250,  2160,  3430, 5120,
                                       7290,  10000, 13310, 17280, 21970, 27440, 65535};
constexpr int32_t kMaxQuadratics = 15;

constexpr int32_t kMaxDepth = 10;
constexpr int32_t kWideSpan = 0x7F0000;   // 127 pixels
constexpr int32_t kMaxSmallHalvings = 5;
constexpr int32_t kFlatTolerance = 150;  // 1/256 pixel

int32_t clampTo32(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// 16.16 product on 64-bit operands, rounded as fixedMul16 rounds.
int64_t mul16(int64_t a, int64_t b)
{
    return (a * b + 0x8000) >> 16;
}

int32_t quadraticCount(const PathElement& c)
{
    const int64_t dx = int64_t(c.pt3.x) - 3 * int64_t(c.pt2.x) + 3 * int64_t(c.pt1.x) - c.pt0.x;
    const int64_t dy = int64_t(c.pt3.y) - 3 * int64_t(c.pt2.y) + 3 * int64_t(c.pt1.y) - c.pt0.y;
    const int64_t deviation = (std::max(std::llabs(dx), std::llabs(dy)) + 0xFFFF) >> 16;
    for (int32_t i = 0; i < kMaxQuadratics; ++i) {
        if (kDeviationSteps[i] >= deviation)
            return i + 1;
    }
    return kMaxQuadratics;
}

// One axis of the cubic in power form: B(t) = p0 + c1 t + c2 t^2 + c3 t^3.
struct PowerForm {
    int64_t p0, c1, c2, c3;

    PowerForm(int32_t a, int32_t b, int32_t c, int32_t d)
        : p0(a), c1(3 * (int64_t(b) - a)), c2(3 * (int64_t(a) - 2 * int64_t(b) + c)),
          c3(int64_t(d) - 3 * int64_t(c) + 3 * int64_t(b) - a)
    {
    }
    int64_t halfPoint(int64_t t) const { return (p0 + mul16(mul16(mul16(c3, t) + c2, t) + c1, t)) / 2; }
    int64_t quarterTangent(int64_t t, int64_t step) const
    {
        return mul16(mul16(mul16(3 * c3, t) + 2 * c2, t) + c1, step) / 4;
    }
};

// Both axes of a curve go through the same arithmetic, so its halving and
// flatness test take a few vector operations each, without branches.
using curveconversion::PointPair;
using curveconversion::UnsignedPointPair;

// A cubic as its points p0, p1 and p2, p3.
struct CurvePoints {
    PointPair p01, p23;
};

[[gnu::always_inline]] inline PointPair innerPoints(const CurvePoints& c)
{
    return __builtin_shufflevector(c.p01, c.p23, 2, 3, 4, 5);
}

[[gnu::always_inline]] inline PointPair swapPoints(PointPair p)
{
    return __builtin_shufflevector(p, p, 2, 3, 0, 1);
}

// floor((a + b) / 2) without overflow.
[[gnu::always_inline]] inline PointPair floorAverage(PointPair a, PointPair b)
{
    return (a & b) + ((a ^ b) >> 1);
}

[[gnu::always_inline]] inline PointPair lower(PointPair a, PointPair b)
{
    return a < b ? a : b;
}

[[gnu::always_inline]] inline PointPair higher(PointPair a, PointPair b)
{
    return a > b ? a : b;
}

// Halves a cubic: the curve becomes its first half.
[[gnu::always_inline]] inline void splitInPlace(CurvePoints& c, CurvePoints& second)
{
    const PointPair p12 = innerPoints(c);
    const PointPair ab = floorAverage(c.p01, p12);
    const PointPair bd = floorAverage(p12, c.p23);
    const PointPair ef = floorAverage(ab, bd);
    const PointPair m = floorAverage(ef, swapPoints(ef));
    second.p01 = __builtin_shufflevector(m, ef, 0, 1, 6, 7);
    second.p23 = __builtin_shufflevector(bd, c.p23, 2, 3, 6, 7);
    c.p01 = __builtin_shufflevector(c.p01, ab, 0, 1, 4, 5);
    c.p23 = __builtin_shufflevector(ef, m, 0, 1, 4, 5);
}

// Flat when on both axes the points run one way and the inner ones lie
// within the tolerance of the chord's thirds. On an axis that runs one way,
// |span - 3 |p1 - p0|| is |p3 - 3 p1 + 2 p0| and |2 span - 3 |p2 - p0|| is
// |2 p3 - 3 p2 + p0|, whichever the way; with steps d1, d2, d3 between the
// points they are |d2 + d3 - 2 d1| and |2 d3 - d1 - d2|. Each condition is a
// value whose sign bit is clear when it holds (coordinates under 2^15 cannot
// overflow it), so one sign test decides them all.
[[gnu::always_inline]] inline bool isFlat(const CurvePoints& c)
{
    const PointPair p12 = innerPoints(c);
    const PointPair d12 = p12 - c.p01, d23 = c.p23 - p12;
    const PointPair someFall = d12 | d23, someRise = -d12 | -d23;
    const PointPair turns = (someFall | swapPoints(someFall)) & (someRise | swapPoints(someRise));
    const PointPair sums = d12 + d23;
    const PointPair thirds =
        __builtin_shufflevector(sums, d23 + d23, 2, 3, 6, 7) - __builtin_shufflevector(d12 + d12, sums, 0, 1, 4, 5);
    const PointPair failed = turns | (kFlatTolerance - thirds) | (kFlatTolerance + thirds);
    const PointPair folded = failed | swapPoints(failed);
    return (folded[0] | folded[1]) >= 0;
}

// A curve under 127 pixels, in 1/256 pixel from its control box's corner
// low, halved at most five times: the first halves are taken at once, the
// second ones wait on a stack. The first line starts at the exact p0, the
// last ends at the exact p3.
int32_t flattenSmall(OutlineSink* sink, const CurvePoints& c, PointPair low)
{
    CurvePoints waiting[kMaxSmallHalvings];
    int32_t waitingHalvings[kMaxSmallHalvings];
    int pending = 0;
    CurvePoints curve = {(c.p01 - low) >> 8, (c.p23 - low) >> 8};
    int32_t halvings = 0;
    const auto lineTo = sink->handlers->lineTo;
    PathElement line;
    line.type = PathElement::kLine;
    line.pt0 = {c.p01[0], c.p01[1]};
    for (;;) {
        if (halvings < kMaxSmallHalvings && !isFlat(curve)) {
            ++halvings;
            splitInPlace(curve, waiting[pending]);
            waitingHalvings[pending++] = halvings;
            continue;
        }
        const PointPair end = pending == 0 ? c.p23 : low + (curve.p23 << 8);
        line.pt1 = {end[2], end[3]};
        if (!lineTo(sink, line))
            return 0;
        if (pending == 0)
            return 1;
        line.pt0 = line.pt1;
        --pending;
        curve = waiting[pending];
        halvings = waitingHalvings[pending];
    }
}

int32_t flattenPoints(OutlineSink* sink, const CurvePoints& curve, int32_t depth)
{
    if (depth > kMaxDepth)
        return 0;
    const PointPair low2 = lower(curve.p01, curve.p23), high2 = higher(curve.p01, curve.p23);
    const PointPair low = lower(low2, swapPoints(low2)), high = higher(high2, swapPoints(high2));
    // The difference as unsigned is exact: high is never below low.
    const UnsignedPointPair span = UnsignedPointPair(high) - UnsignedPointPair(low);
    if (span[0] < uint32_t(kWideSpan) && span[1] < uint32_t(kWideSpan))
        return flattenSmall(sink, curve, low);
    CurvePoints first = curve, second;
    splitInPlace(first, second);
    return flattenPoints(sink, first, depth + 1) && flattenPoints(sink, second, depth + 1);
}

} // namespace

int32_t splitCubicToQuadratics(OutlineSink* sink, const PathElement& cubic)
{
    const int32_t n = quadraticCount(cubic);
    const int64_t step = fixedDiv16(kOne, n << 16);
    const PowerForm x(cubic.pt0.x, cubic.pt1.x, cubic.pt2.x, cubic.pt3.x);
    const PowerForm y(cubic.pt0.y, cubic.pt1.y, cubic.pt2.y, cubic.pt3.y);
    int64_t hx = x.p0 / 2, hy = y.p0 / 2;
    int64_t tx = x.quarterTangent(0, step), ty = y.quarterTangent(0, step);
    int64_t t = 0;
    PathElement quadratic;
    quadratic.type = PathElement::kQuadratic;
    quadratic.pt0 = cubic.pt0;
    for (int32_t k = 1; k <= n; ++k) {
        t += step;
        const int64_t nextHx = x.halfPoint(t), nextHy = y.halfPoint(t);
        const int64_t nextTx = x.quarterTangent(t, step), nextTy = y.quarterTangent(t, step);
        quadratic.pt1 = {clampTo32(hx + tx + nextHx - nextTx), clampTo32(hy + ty + nextHy - nextTy)};
        quadratic.pt2 = k == n ? cubic.pt3 : FixedPoint16{clampTo32(2 * nextHx), clampTo32(2 * nextHy)};
        if (!sink->handlers->quadTo(sink, quadratic))
            return 0;
        hx = nextHx;
        hy = nextHy;
        tx = nextTx;
        ty = nextTy;
    }
    return 1;
}

int32_t curveconversion::flattenCubicCoordinates(OutlineSink* sink, const int32_t (&c)[8], int32_t depth)
{
    return flattenPoints(sink, {PointPair{c[0], c[1], c[2], c[3]}, PointPair{c[4], c[5], c[6], c[7]}}, depth);
}

} // namespace fontengine
