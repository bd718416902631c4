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

// Halves a cubic, the second half left in the curve's own place: each axis
// is read whole before it is written.
void splitInPlace(int32_t (&c)[8], int32_t (&first)[8])
{
    for (int axis = 0; axis < 2; ++axis) {
        const int64_t p0 = c[axis], p1 = c[2 + axis], p2 = c[4 + axis], p3 = c[6 + axis];
        const int64_t a = (p0 + p1) >> 1, b = (p1 + p2) >> 1, d = (p2 + p3) >> 1;
        const int64_t e = (a + b) >> 1, f = (b + d) >> 1;
        const int64_t m = (e + f) >> 1;
        first[axis] = int32_t(p0);
        first[2 + axis] = int32_t(a);
        first[4 + axis] = int32_t(e);
        first[6 + axis] = int32_t(m);
        c[axis] = int32_t(m);
        c[2 + axis] = int32_t(f);
        c[4 + axis] = int32_t(d);
    }
}

bool monotone(int32_t a, int32_t b, int32_t c, int32_t d)
{
    return (a <= b && b <= c && c <= d) || (a >= b && b >= c && c >= d);
}

bool isFlat(const int32_t (&c)[8])
{
    for (int axis = 0; axis < 2; ++axis) {
        const int32_t p0 = c[axis], p1 = c[2 + axis], p2 = c[4 + axis], p3 = c[6 + axis];
        if (!monotone(p0, p1, p2, p3))
            return false;
        const int32_t span = std::abs(p3 - p0);
        if (std::abs(span - 3 * std::abs(p1 - p0)) > kFlatTolerance ||
            std::abs(2 * span - 3 * std::abs(p2 - p0)) > kFlatTolerance)
            return false;
    }
    return true;
}

struct Extent {
    int32_t low;
    int32_t span;
};

[[gnu::always_inline]] inline Extent extentOf(const int32_t (&c)[8], int axis)
{
    const int32_t low = std::min({c[axis], c[2 + axis], c[4 + axis], c[6 + axis]});
    const int32_t high = std::max({c[axis], c[2 + axis], c[4 + axis], c[6 + axis]});
    return {low, int32_t(std::min<int64_t>(int64_t(high) - low, INT32_MAX))};
}

// A curve under 127 pixels, in 1/256 pixel from its control box's corner, on
// a stack of at most six curves. The first line starts at the exact p0, the
// last ends at the exact p3.
int32_t flattenSmall(OutlineSink* sink, const int32_t (&c)[8], int32_t minX, int32_t minY)
{
    constexpr int kStackSize = kMaxSmallHalvings + 1;
    int32_t stack[kStackSize][8];
    int32_t halvings[kStackSize];
    for (int i = 0; i < 8; ++i)
        stack[0][i] = (c[i] - (i % 2 ? minY : minX)) >> 8;
    halvings[0] = 0;
    int top = 0;
    PathElement line;
    line.type = PathElement::kLine;
    line.pt0 = {c[0], c[1]};
    while (top >= 0) {
        int32_t(&curve)[8] = stack[top];
        if (halvings[top] >= kMaxSmallHalvings || isFlat(curve)) {
            line.pt1 = top == 0 ? FixedPoint16{c[6], c[7]} : FixedPoint16{minX + 256 * curve[6], minY + 256 * curve[7]};
            if (!sink->handlers->lineTo(sink, line))
                return 0;
            line.pt0 = line.pt1;
            --top;
            continue;
        }
        const int32_t level = halvings[top] + 1;
        splitInPlace(curve, stack[top + 1]);
        halvings[top] = level;
        ++top;
        halvings[top] = level;
    }
    return 1;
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

int32_t curveconversion::flattenCubicCoordinates(OutlineSink* sink, const int32_t (&curve)[8], int32_t depth)
{
    if (depth > kMaxDepth)
        return 0;
    const Extent x = extentOf(curve, 0), y = extentOf(curve, 1);
    if (x.span < kWideSpan && y.span < kWideSpan)
        return flattenSmall(sink, curve, x.low, y.low);
    int32_t first[8], second[8];
    for (int i = 0; i < 8; ++i)
        second[i] = curve[i];
    splitInPlace(second, first);
    return flattenCubicCoordinates(sink, first, depth + 1) && flattenCubicCoordinates(sink, second, depth + 1);
}

} // namespace fontengine
