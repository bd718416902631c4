#pragma once

// One edge of a shape on the GPU path: a straight segment or a quadratic
// curve in integer twips, with the integer curve arithmetic the sweep and
// the flattening need. An edge's index in its mesh's edge array is its
// identity everywhere.

#include <cstdint>

namespace coreplayer {

struct GpuPointF {
    float x;
    float y;
};

struct GpuVector {
    int32_t dx;
    int32_t dy;
};

struct GpuEdge {
    enum Flags : uint16_t {
        kStraight = 0x01,
        kStroked = 0x02,
        // The anchors were swapped: the path's own start is (x1, y1).
        kReversed = 0x04,
        kOpensSubpath = 0x08,
        kEndsSubpath = 0x10,
        // Counts -1 under the non-zero rule; toggled with kReversed.
        kNegativeWinding = 0x20,
    };
    // 8 levels of halving: 256 points at most, 512 vertices when stroked.
    static constexpr int kFlattenDepth = 7;
    static constexpr int kMaxFlattenedPoints = 256;
    // A curve becomes at most this many monotone pieces.
    static constexpr int kMaxMonotonePieces = 16;
    static constexpr int kMaxIntersections = 4;

    int32_t x0 = 0, y0 = 0;
    int32_t x1 = 0, y1 = 0;
    // Repeats the first anchor on a straight edge.
    int32_t cx = 0, cy = 0;
    uint16_t flags = 0;
    uint16_t pointCount = 0;
    uint32_t firstVertex = 0;

    static GpuEdge line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t flags = 0);
    static GpuEdge curve(int32_t x0, int32_t y0, int32_t cx, int32_t cy, int32_t x1, int32_t y1, uint16_t flags = 0);

    bool straight() const { return flags & kStraight; }
    bool reversed() const { return flags & kReversed; }

    void orient();
    bool isStraight() const;
    // Sets or clears kStraight from isStraight.
    void updateStraight();
    GpuVector startDirection() const;

    // t is 16.16, 1..0xffff: this edge keeps [0, t], second receives [t, 1].
    void split(int32_t t, bool wide, GpuEdge& second);
    bool splitAtXExtremum(bool wide, GpuEdge& second);
    bool splitAtYExtremum(bool wide, GpuEdge& second);
    // Oriented, monotone in x and y, anchors apart, in path order; returns
    // their number.
    int monotonePieces(bool wide, GpuEdge* pieces) const;

    int32_t yAtX(int32_t x) const;
    float yAtXFloat(int32_t x) const;
    int32_t yAtXWithTangent(int32_t x, GpuVector& tangent) const;
    GpuPointF pointAt(float t) const;

    // Returns the points written (and as many normals); at depth
    // kFlattenDepth there are at most kMaxFlattenedPoints. tolerance is the
    // square of the distance a chord may keep from the curve.
    int flatten(GpuPointF* points, int depth, float tolerance) const;
    int flattenWithNormals(GpuPointF* points, GpuPointF* normals, int depth, float tolerance) const;

    // Crossings of two oriented monotone edges of the same array, the same
    // whichever is given first.
    static int intersect(const GpuEdge& a, const GpuEdge& b, GpuPointF* points);

    bool operator==(const GpuEdge&) const = default;
};

} // namespace coreplayer
