// Hit testing a point against edge lists under the three fill rules.

#include <gtest/gtest.h>

#include <vector>

#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"

namespace coreplayer {
namespace {

struct HitSegment {
    int32_t x1, y1, cx, cy, x2, y2;
    bool line;
};

// Closed contours given point to point; each segment becomes a y-monotone
// edge with its direction, horizontal ones are left out.
std::vector<REdge> hitEdges(const std::vector<HitSegment>& segments, RColor* fill0, RColor* fill1, uint8_t rule)
{
    std::vector<REdge> edges;
    for (HitSegment s : segments) {
        if (s.y1 == s.y2)
            continue;
        REdge edge;
        edge.direction = 1;
        if (s.y1 > s.y2) {
            std::swap(s.x1, s.x2);
            std::swap(s.y1, s.y2);
            edge.direction = 255;
        }
        edge.x1 = s.x1;
        edge.y1 = s.y1;
        edge.cx = s.cx;
        edge.cy = s.cy;
        edge.x2 = s.x2;
        edge.y2 = s.y2;
        edge.isLine = s.line;
        edge.fill0 = fill0;
        edge.fill1 = fill1;
        edge.rule = rule;
        edges.push_back(edge);
    }
    for (size_t i = 0; i + 1 < edges.size(); ++i)
        edges[i].next = &edges[i + 1];
    return edges;
}

std::vector<HitSegment> hitPolygon(std::initializer_list<SPOINT> points)
{
    std::vector<SPOINT> p(points);
    std::vector<HitSegment> out;
    for (size_t i = 0; i < p.size(); ++i) {
        const SPOINT a = p[i], b = p[(i + 1) % p.size()];
        out.push_back({a.x, a.y, 0, 0, b.x, b.y, true});
    }
    return out;
}

TEST(REdgeHitTestTest, PointsUnderEachRule)
{
    const auto square = hitPolygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    const auto hole = hitPolygon({{30, 30}, {70, 30}, {70, 70}, {30, 70}});
    const auto holeSameWay = hitPolygon({{30, 30}, {70, 30}, {70, 70}, {30, 70}});
    auto ring = square;
    ring.insert(ring.end(), hole.begin(), hole.end());
    const auto star = hitPolygon({{50, 0}, {80, 100}, {0, 35}, {100, 35}, {20, 100}});
    // A lens between two y-monotone quadratics bulging left and right.
    const std::vector<HitSegment> lens{{50, 0, 0, 50, 50, 100, false}, {50, 100, 100, 50, 50, 0, false}};
    // A curve whose y is quadratic in its parameter: at row 75 it passes
    // x 25, the closing line x 75.
    const std::vector<HitSegment> bowl{{0, 0, 0, 100, 100, 100, false}, {100, 100, 0, 0, 0, 0, true}};
    struct Case {
        const char* what;
        std::vector<HitSegment> segments;
        uint8_t rule;
        SPOINT point;
        bool hit;
    } const cases[] = {
        {"inside a square", square, REdge::kEvenOdd, {50, 50}, true},
        {"right of a square", square, REdge::kEvenOdd, {150, 50}, false},
        {"left of a square", square, REdge::kEvenOdd, {-5, 50}, false},
        {"on the left edge", square, REdge::kEvenOdd, {0, 50}, true},
        {"on the right edge, which ends the span", square, REdge::kEvenOdd, {100, 50}, false},
        {"top row is inside", square, REdge::kEvenOdd, {50, 0}, true},
        {"bottom row is outside", square, REdge::kEvenOdd, {50, 100}, false},
        {"ring, in the band", ring, REdge::kEvenOdd, {10, 50}, true},
        {"ring, in the hole", ring, REdge::kEvenOdd, {50, 50}, false},
        {"star centre, even-odd", star, REdge::kEvenOdd, {50, 50}, false},
        {"star centre, non-zero", star, REdge::kNonZero, {50, 50}, true},
        {"star point, non-zero", star, REdge::kNonZero, {50, 10}, true},
        {"lens middle", lens, REdge::kEvenOdd, {50, 50}, true},
        {"inside the lens near its left bulge", lens, REdge::kEvenOdd, {26, 50}, true},
        {"outside the lens near its left bulge", lens, REdge::kEvenOdd, {24, 50}, false},
        {"outside the lens near its tip", lens, REdge::kEvenOdd, {40, 5}, false},
        {"inside the lens near its tip", lens, REdge::kNonZero, {49, 5}, true},
        {"bowl, right of the curve", bowl, REdge::kEvenOdd, {26, 75}, true},
        {"bowl, left of the curve", bowl, REdge::kEvenOdd, {24, 75}, false},
        {"bowl, right of the line", bowl, REdge::kEvenOdd, {76, 75}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RColor fill;
        const std::vector<REdge> edges = hitEdges(c.segments, &fill, nullptr, c.rule);
        EXPECT_EQ(REdge::hitTest(edges.data(), &fill, c.point), c.hit);
        EXPECT_EQ(fill.insideMark(), 0);
    }
    // Two squares wound the same way: non-zero fills the overlap twice.
    auto twice = square;
    twice.insert(twice.end(), holeSameWay.begin(), holeSameWay.end());
    RColor fill;
    const std::vector<REdge> evenOdd = hitEdges(twice, &fill, nullptr, REdge::kEvenOdd);
    EXPECT_FALSE(REdge::hitTest(evenOdd.data(), &fill, {50, 50}));
    const std::vector<REdge> nonZero = hitEdges(twice, &fill, nullptr, REdge::kNonZero);
    EXPECT_TRUE(REdge::hitTest(nonZero.data(), &fill, {50, 50}));
}

TEST(REdgeHitTestTest, TwoFillEdgesToggleBothSidesAndAnyListedFillCounts)
{
    // A square split by a vertical edge: fill a left of it, fill b right of
    // it, edges toggling both fills of their sides.
    RColor a, b;
    a.setNextInList(&b);
    std::vector<REdge> edges = hitEdges(hitPolygon({{0, 0}, {0, 100}}), &a, nullptr, REdge::kTwoFill);
    std::vector<REdge> middle = hitEdges(hitPolygon({{50, 0}, {50, 100}}), &a, &b, REdge::kTwoFill);
    std::vector<REdge> right = hitEdges(hitPolygon({{100, 0}, {100, 100}}), &b, nullptr, REdge::kTwoFill);
    edges.resize(1);
    edges.push_back(middle[0]);
    edges.push_back(right[0]);
    edges[0].next = &edges[1];
    edges[1].next = &edges[2];
    edges[2].next = nullptr;
    EXPECT_TRUE(REdge::hitTest(edges.data(), &a, {20, 50}));
    EXPECT_TRUE(REdge::hitTest(edges.data(), &a, {70, 50}));
    EXPECT_FALSE(REdge::hitTest(edges.data(), &a, {120, 50}));
    EXPECT_EQ(a.insideMark(), 0);
    EXPECT_EQ(b.insideMark(), 0);
    // Without a fill list there is nothing to be inside of.
    EXPECT_FALSE(REdge::hitTest(edges.data(), nullptr, {120, 50}));
    // A row no edge crosses hits nothing, whatever marks the fills held.
    a.setInsideMark(1);
    EXPECT_FALSE(REdge::hitTest(edges.data(), &a, {20, 500}));
    a.setInsideMark(0);
}

} // namespace
} // namespace coreplayer
