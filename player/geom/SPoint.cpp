#include "player/geom/SPoint.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "player/core/util/FixedTrig.h"
#include "player/geom/FixedPoint.h"

namespace coreplayer {

namespace {

int64_t magnitude(int32_t v)
{
    return std::min<int64_t>(std::llabs(int64_t{v}), INT32_MAX);
}

// sqrt(1 + (k/64)²) in 12.20 for k = 0..64, the last entry repeated.
const std::array<int32_t, 66>& lengthTable()
{
    static const std::array<int32_t, 66> table = [] {
        std::array<int32_t, 66> t{};
        for (int k = 0; k <= 64; ++k)
            t[k] = static_cast<int32_t>(std::lround(std::sqrt(1.0 + (k / 64.0) * (k / 64.0)) * 1048576.0));
        t[65] = t[64];
        return t;
    }();
    return table;
}

SPOINT difference(const SPOINT& p, const SPOINT& q)
{
    return SPOINT{static_cast<int32_t>(static_cast<uint32_t>(p.x) - static_cast<uint32_t>(q.x)),
                  static_cast<int32_t>(static_cast<uint32_t>(p.y) - static_cast<uint32_t>(q.y))};
}

} // namespace

int32_t SPOINT::octagonalLength(const SPOINT& v)
{
    const int64_t ax = std::llabs(int64_t{v.x});
    const int64_t ay = std::llabs(int64_t{v.y});
    return static_cast<int32_t>(ax + ay - (std::min(ax, ay) >> 1));
}

int32_t SPOINT::octagonalDistance(const SPOINT& p, const SPOINT& q)
{
    return octagonalLength(difference(p, q));
}

int32_t SPOINT::approxLength(const SPOINT& v)
{
    const int64_t ax = magnitude(v.x);
    const int64_t ay = magnitude(v.y);
    const int32_t larger = static_cast<int32_t>(std::max(ax, ay));
    const int32_t smaller = static_cast<int32_t>(std::min(ax, ay));
    if (larger == 0)
        return 0;
    const int32_t ratio = smaller ? fixedDiv(smaller, larger) : 0;
    const int32_t i = ratio >> 10;
    const int32_t f = ratio & 0x3ff;
    const auto& table = lengthTable();
    const int32_t scale = (f * table[i + 1] + (1024 - f) * table[i]) >> 14;
    return static_cast<int32_t>(static_cast<uint64_t>((int64_t{larger} * scale + 0x8000) >> 16));
}

int32_t SPOINT::approxDistance(const SPOINT& p, const SPOINT& q)
{
    return approxLength(difference(p, q));
}

int32_t SPOINT::angleTo(const SPOINT& p, const SPOINT& q)
{
    const SPOINT d = difference(p, q);
    return fixedAtan2(d.y, d.x, 16, 16);
}

void SPOINT::pointAtAngle(SPOINT& out, int32_t length, int32_t angle, const SPOINT& origin)
{
    out.x = origin.x + fixedMul(fixedCos(angle, 16, 16), length);
    out.y = origin.y + fixedMul(fixedSin(angle, 16, 16), length);
}

void SPOINT::setLength(SPOINT& v, int32_t length)
{
    const float fx = static_cast<float>(v.x);
    const float fy = static_cast<float>(v.y);
    const float d = std::sqrt(fx * fx + fy * fy);
    if (std::isinf(d) || std::isnan(d)) {
        const int32_t e = approxLength(v);
        if (e <= 0)
            return;
        const int32_t f = length ? fixedDiv(length, e) : 0;
        v.x = fixedMul(v.x, f);
        v.y = fixedMul(v.y, f);
    } else if (d > 0) {
        const float k = static_cast<float>(length) / d;
        v.x = static_cast<int32_t>(std::lrintf(fx * k));
        v.y = static_cast<int32_t>(std::lrintf(fy * k));
    }
}

} // namespace coreplayer
