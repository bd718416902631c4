/*
 * Runs cubics and quadratics in 16.16 fixed point through the splitting, raising and flattening
 * routines and checks what comes out. RecordingSink gathers the emitted elements, so a test can
 * look at their number, kind and end points after the call. Hand-picked curves pin counts,
 * rounding and saturation, while random ones are compared line by line with PlainFlattening, a
 * direct recursive statement of the flattening rule.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "player/text/fontengine/scaler/CurveConversion.h"

namespace fontengine {
namespace curve_conversion_test {

// Pixels to 16.16, truncated towards zero: 10.2 gives 668467. Values from 32768 up do not fit.
constexpr int32_t px(double v) { return int32_t(v * 65536); }

// A sink that keeps what it is sent.
struct RecordingSink : OutlineSink {
    std::vector<PathElement> elements;

    // One function fills all four handler slots, so elements of different kinds land in one list
    // in the order sent and are told apart by their type. The downcast holds because only
    // RecordingSink installs these handlers.
    static int32_t record(OutlineSink* sink, const PathElement& e)
    {
        static_cast<RecordingSink*>(sink)->elements.push_back(e);
        // Nonzero tells the sender to go on.
        return 1;
    }
    RecordingSink() { handlers = &kHandlers; }
    static constexpr OutlineSinkHandlers kHandlers = {record, record, record, record};
};

PathElement cubic(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3)
{
    PathElement e;
    e.type = PathElement::kCubic;
    e.pt0 = {px(x0), px(y0)};
    e.pt1 = {px(x1), px(y1)};
    e.pt2 = {px(x2), px(y2)};
    e.pt3 = {px(x3), px(y3)};
    return e;
}

bool samePoint(FixedPoint16 a, FixedPoint16 b) { return a.x == b.x && a.y == b.y; }

TEST(CurveConversionTest, QuadraticCountsFollowTheDeviation)
{
    // The third differences of the rows are 0, 0.6, 2, 81 and 180000 pixels, expected to give 1,
    // 1, 2, 3 and 15 pieces. The last one is far beyond what 16.16 holds in 32 bits.
    struct Case {
        const char* what;
        PathElement curve;
        size_t quadratics;
    };
    // Third differences: x3 - 3 x2 + 3 x1 - x0.
    const Case cases[] = {
        {"straight", cubic(0, 0, 10, 10, 20, 20, 30, 30), 1},
        {"under a pixel", cubic(0, 0, 10.2, 0, 20, 0, 30, 0), 1},
        {"two pixels", cubic(0, 0, 10, 0, 20, 0, 32, 0), 2},
        {"81 pixels", cubic(0, 0, 27, 0, 0, 0, 0, 0), 3},
        {"beyond the table", cubic(0, 0, 30000, 0, -30000, 0, 0, 0), 15},
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        ASSERT_TRUE(splitCubicToQuadratics(&sink, c.curve)) << c.what;
        ASSERT_EQ(sink.elements.size(), c.quadratics) << c.what;
        // The end is compared bit for bit, because the next element of an outline starts at that
        // very point.
        EXPECT_TRUE(samePoint(sink.elements.back().pt2, c.curve.pt3)) << c.what << ": ends exactly at p3";
        for (const PathElement& e : sink.elements)
            EXPECT_EQ(e.type, PathElement::kQuadratic) << c.what;
    }
}

TEST(CurveConversionTest, ARaisedQuadraticSplitsBackIntoItself)
{
    PathElement quadratic;
    quadratic.type = PathElement::kQuadratic;
    quadratic.pt0 = {px(1), px(2)};
    quadratic.pt1 = {px(7), px(12)};
    quadratic.pt2 = {px(13), px(2)};
    // In x the control point 7 moves a third of the way to each end: 7 - 6/3 = 5 and 7 + 6/3 = 9.
    const PathElement raised = raiseQuadraticToCubic(quadratic);
    EXPECT_EQ(raised.pt1.x, px(5));
    EXPECT_EQ(raised.pt2.x, px(9));
    RecordingSink sink;
    ASSERT_TRUE(splitCubicToQuadratics(&sink, raised));
    ASSERT_EQ(sink.elements.size(), 1u);
    // The tolerance is 2/65536 pixel. The y leg of 10 pixels is 655360 units, which three does not
    // divide, so rounding may keep the control point from coming back exactly.
    EXPECT_NEAR(sink.elements[0].pt1.x, quadratic.pt1.x, 2);
    EXPECT_NEAR(sink.elements[0].pt1.y, quadratic.pt1.y, 2);
}

// Each raised control point lies a third of the way from the quadratic's
// control point to an end: (|leg| + 1) / 3 towards it, the leg saturated to
// 32 bits first.
TEST(CurveConversionTest, RaisingTakesAThirdOfEachLeg)
{
    struct Case {
        const char* what;
        int32_t control, end, third;
    };
    // For example, from -10 to 20 the leg is 30, (30 + 1) / 3 is 10, and the result is 0. From -1
    // to INT32_MAX the leg of 2^31 is cut to 2^31 - 1, whose third is 715827882, so the result is
    // 715827881.
    const Case cases[] = {
        {"rounds up from two thirds", 0, 2, 1},
        {"rounds down from one third", 0, 4, 1},
        {"the same either way", 0, -2, -1},
        {"from a negative control point", -10, 20, 0},
        {"no leg", 7, 7, 7},
        {"the longest leg that fits", 0, INT32_MAX, 715827882},
        {"the longest leg that fits backwards", 0, INT32_MIN, -715827883},
        {"a leg past 32 bits saturates", INT32_MIN, INT32_MAX, INT32_MIN + 715827882},
        {"and backwards", INT32_MAX, INT32_MIN, INT32_MAX - 715827883},
        {"one unit past the limit", -1, INT32_MAX, 715827881},
    };
    for (const Case& c : cases) {
        PathElement quadratic;
        quadratic.type = PathElement::kQuadratic;
        // One curve tests both legs: c.end is the x of the start, seen in pt1.x, and the y of the
        // end, seen in pt2.y.
        quadratic.pt0 = {c.end, 0};
        quadratic.pt1 = {c.control, c.control};
        quadratic.pt2 = {0, c.end};
        const PathElement raised = raiseQuadraticToCubic(quadratic);
        EXPECT_EQ(raised.pt1.x, c.third) << c.what;
        EXPECT_EQ(raised.pt2.y, c.third) << c.what;
        EXPECT_TRUE(samePoint(raised.pt0, quadratic.pt0) && samePoint(raised.pt3, quadratic.pt2)) << c.what;
    }
}

TEST(CurveConversionTest, FlatteningStartsAndEndsExactly)
{
    struct Case {
        const char* what;
        PathElement curve;
        size_t minLines, maxLines;
    };
    // The upper bound of 32 is five halvings' worth of lines, 2^5, for a curve small enough to
    // need no halving in 16.16.
    const Case cases[] = {
        {"straight", cubic(0.3, 0.7, 10.3, 10.7, 20.3, 20.7, 30.3, 30.7), 1, 1},
        {"bent", cubic(0.1, 0.1, 0.1, 40.1, 40.1, 40.1, 40.1, 0.1), 4, 32},
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        ASSERT_TRUE(flattenCubic(&sink, c.curve, 0)) << c.what;
        ASSERT_GE(sink.elements.size(), c.minLines) << c.what;
        ASSERT_LE(sink.elements.size(), c.maxLines) << c.what;
        EXPECT_TRUE(samePoint(sink.elements.front().pt0, c.curve.pt0)) << c.what;
        EXPECT_TRUE(samePoint(sink.elements.back().pt1, c.curve.pt3)) << c.what;
        // Each line must start where the one before ended, or the outline would have gaps.
        for (size_t i = 1; i < sink.elements.size(); ++i)
            EXPECT_TRUE(samePoint(sink.elements[i].pt0, sink.elements[i - 1].pt1)) << c.what << " line " << i;
    }
}

TEST(CurveConversionTest, AWideCurveIsHalvedInSixteenSixteenFirst)
{
    // 300 pixels wide: two halvings bring every piece under 127 pixels, and
    // the halving points stay exact 16.16 values among the line ends.
    const PathElement wide = cubic(0.5, 0.25, 100.5, 200.25, 200.5, -100.75, 300.5, 100.25);
    RecordingSink sink;
    ASSERT_TRUE(flattenCubic(&sink, wide, 0));
    // Every average is rounded down on its own, and the order matters for an exact match: 3, 0, 1,
    // 2 gives 0 here, while (a + 3b + 3c + d) >> 3 would give 1. The sums are 64-bit because two
    // 32-bit coordinates can overflow.
    const auto mid = [](int32_t a, int32_t b, int32_t c, int32_t d) {
        const int64_t ab = (int64_t(a) + b) >> 1, bc = (int64_t(b) + c) >> 1, cd = (int64_t(c) + d) >> 1;
        return int32_t((((ab + bc) >> 1) + ((bc + cd) >> 1)) >> 1);
    };
    // Here this comes to (150.5, 49.875).
    const FixedPoint16 half = {mid(wide.pt0.x, wide.pt1.x, wide.pt2.x, wide.pt3.x),
                               mid(wide.pt0.y, wide.pt1.y, wide.pt2.y, wide.pt3.y)};
    EXPECT_TRUE(std::any_of(sink.elements.begin(), sink.elements.end(),
                            [&](const PathElement& e) { return samePoint(e.pt1, half); }));
    for (const PathElement& e : sink.elements)
        EXPECT_EQ(e.type, PathElement::kLine);
    EXPECT_TRUE(samePoint(sink.elements.back().pt1, wide.pt3));
}

// The flattening rule written plainly: halve in 16.16 until both sides are
// under 127 pixels, then work in 1/256 pixel from the control box's corner,
// halving (at most five times) until both axes run one way with the inner
// points within 150/256 pixel of the chord's thirds.
struct PlainFlattening {
    // Only line ends are kept; a line starts at the previous end, the first one at the curve's
    // start.
    std::vector<FixedPoint16> ends;

    // Equal neighbours pass, so a control point lying on an end does not by itself force a
    // halving.
    static bool monotone(int64_t a, int64_t b, int64_t c, int64_t d)
    {
        return (a <= b && b <= c && c <= d) || (a >= b && b >= c && c >= d);
    }
    // Coordinates alternate x, y. Both sides are scaled by three to avoid division, so the limit
    // of 150 applies to three times an inner point's offset: with a span of 300, p1 may lie 150
    // from p0 (|300 - 450| = 150) but not 151. Absolute values suffice because the monotone test
    // has already fixed the direction.
    static bool flat(const int64_t (&c)[8])
    {
        for (int axis = 0; axis < 2; ++axis) {
            const int64_t p0 = c[axis], p1 = c[2 + axis], p2 = c[4 + axis], p3 = c[6 + axis];
            const int64_t span = std::llabs(p3 - p0);
            if (!monotone(p0, p1, p2, p3) || std::llabs(span - 3 * std::llabs(p1 - p0)) > 150 ||
                std::llabs(2 * span - 3 * std::llabs(p2 - p0)) > 150)
                return false;
        }
        return true;
    }
    // De Casteljau's halving with every average rounded down. Both halves receive the same m, so
    // they meet exactly.
    static void halve(const int64_t (&c)[8], int64_t (&first)[8], int64_t (&second)[8])
    {
        for (int axis = 0; axis < 2; ++axis) {
            const int64_t a = (c[axis] + c[2 + axis]) >> 1, b = (c[2 + axis] + c[4 + axis]) >> 1;
            const int64_t d = (c[4 + axis] + c[6 + axis]) >> 1, e = (a + b) >> 1, f = (b + d) >> 1;
            const int64_t m = (e + f) >> 1;
            const int64_t firstAxis[4] = {c[axis], a, e, m}, secondAxis[4] = {m, f, d, c[6 + axis]};
            for (int i = 0; i < 4; ++i) {
                first[2 * i + axis] = firstAxis[i];
                second[2 * i + axis] = secondAxis[i];
            }
        }
    }
    // Emits line ends in curve order, first half before second. Only the piece that finishes the
    // whole curve carries last, and it pushes nothing: its end, rebuilt from 1/256 pixel units,
    // would have lost its low eight bits, so flatten pushes the exact one instead.
    void small(const int64_t (&c)[8], int halvings, int64_t minX, int64_t minY, bool last)
    {
        if (halvings < 5 && !flat(c)) {
            int64_t first[8], second[8];
            halve(c, first, second);
            small(first, halvings + 1, minX, minY, false);
            small(second, halvings + 1, minX, minY, last);
        } else if (!last) {
            ends.push_back({int32_t(minX + 256 * c[6]), int32_t(minY + 256 * c[7])});
        }
    }
    bool flatten(const int64_t (&c)[8], int depth)
    {
        // Giving up leaves the ends already pushed in place, and the && below then skips the
        // second half. The comparison with the real routine covers both the result and those
        // partial lines.
        if (depth > 10)
            return false;
        const int64_t minX = std::min({c[0], c[2], c[4], c[6]}), minY = std::min({c[1], c[3], c[5], c[7]});
        const int64_t maxX = std::max({c[0], c[2], c[4], c[6]}), maxY = std::max({c[1], c[3], c[5], c[7]});
        // 0x7F0000 is 127 pixels in 16.16, which keeps the local coordinates below 127 * 256 =
        // 32512.
        if (maxX - minX < 0x7F0000 && maxY - minY < 0x7F0000) {
            int64_t local[8];
            // Offsets from the box corner are never negative, so the shift simply drops the low
            // bits: 0x1FF becomes 1.
            for (int i = 0; i < 8; ++i)
                local[i] = (c[i] - (i % 2 ? minY : minX)) >> 8;
            small(local, 0, minX, minY, true);
            ends.push_back({int32_t(c[6]), int32_t(c[7])});
            return true;
        }
        int64_t first[8], second[8];
        halve(c, first, second);
        return flatten(first, depth + 1) && flatten(second, depth + 1);
    }
};

TEST(CurveConversionTest, FlatteningFollowsThePlainRule)
{
    // Random cubics of each reach around a random origin; every other one
    // shares a control point with an end, where flatness tests meet zero steps.
    struct Case {
        const char* what;
        int64_t reach;
        int64_t origin;
    };
    const Case cases[] = {
        {"under a pixel", 0xC000, 0x100000},
        {"a few pixels", 0x60000, 0x7FFFFF},
        {"glyph sized", 0x400000, 0x10000000},
        {"wider than 127 pixels", 0x2000000, 0x10000000},
        {"near the 16.16 limits", 0x7FFFFFFF, 0},
    };
    // The fixed seed repeats the same curves on every run, so the curve number in a failure
    // message can be found again.
    std::mt19937_64 random(2024);
    for (const Case& c : cases) {
        for (int n = 0; n < 2000; ++n) {
            // Uniform over -c.origin to c.origin; an origin of 0 gives modulus 1 and so always 0.
            const int64_t origin = int64_t(random() % uint64_t(2 * c.origin + 1)) - c.origin;
            int64_t points[8];
            // The clamp guards the narrowing casts below, should a row combine a large origin with
            // a large reach.
            for (int64_t& v : points)
                v = std::clamp<int64_t>(origin + int64_t(random() % uint64_t(2 * c.reach + 1)) - c.reach, INT32_MIN,
                                        INT32_MAX);
            if (n % 2) {
                points[2] = points[0];
                points[3] = points[1];
            }
            PathElement curve;
            curve.pt0 = {int32_t(points[0]), int32_t(points[1])};
            curve.pt1 = {int32_t(points[2]), int32_t(points[3])};
            curve.pt2 = {int32_t(points[4]), int32_t(points[5])};
            curve.pt3 = {int32_t(points[6]), int32_t(points[7])};
            PlainFlattening plain;
            RecordingSink sink;
            // Return values are compared rather than required to be true, since a huge curve may
            // exceed the depth limit in both.
            ASSERT_EQ(flattenCubic(&sink, curve, 0), int32_t(plain.flatten(points, 0))) << c.what;
            ASSERT_EQ(sink.elements.size(), plain.ends.size()) << c.what << " curve " << n;
            for (size_t i = 0; i < plain.ends.size(); ++i)
                ASSERT_TRUE(samePoint(sink.elements[i].pt1, plain.ends[i])) << c.what << " curve " << n << " line " << i;
        }
    }
}

} // namespace curve_conversion_test
} // namespace fontengine
