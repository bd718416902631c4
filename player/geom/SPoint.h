#pragma once

// A point or vector in twips, and the lengths and angles of the geometry.

#include <cstdint>

namespace coreplayer {

struct SPOINT {
    int32_t x = 0;
    int32_t y = 0;

    // |x| + |y| − (min(|x|, |y|) >> 1).
    static int32_t octagonalLength(const SPOINT& v);
    static int32_t octagonalDistance(const SPOINT& p, const SPOINT& q);
    // Table-driven Euclidean length; wraps for vectors beyond about 1.5e9.
    static int32_t approxLength(const SPOINT& v);
    static int32_t approxDistance(const SPOINT& p, const SPOINT& q);
    // 16.16 degrees of p − q.
    static int32_t angleTo(const SPOINT& p, const SPOINT& q);
    static void pointAtAngle(SPOINT& out, int32_t length, int32_t angle, const SPOINT& origin);
    // Scales v in place to the length; a zero vector stays.
    static void setLength(SPOINT& v, int32_t length);
};

} // namespace coreplayer
