#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "player/text/fontengine/scaler/CurveConversion.h"

namespace fontengine {
namespace curve_conversion_test {

constexpr int32_t px(double v) { return int32_t(v * 65536); }

// A sink that keeps what it is sent.
struct RecordingSink : OutlineSink {
    std::vector<PathElement> elements;

    static int32_t record(OutlineSink* sink, const PathElement& e)
    {
        static_cast<RecordingSink*>(sink)->elements.push_back(e);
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
    const PathElement raised = raiseQuadraticToCubic(quadratic);
    EXPECT_EQ(raised.pt1.x, px(5));
    EXPECT_EQ(raised.pt2.x, px(9));
    RecordingSink sink;
    ASSERT_TRUE(splitCubicToQuadratics(&sink, raised));
    ASSERT_EQ(sink.elements.size(), 1u);
    EXPECT_NEAR(sink.elements[0].pt1.x, quadratic.pt1.x, 2);
    EXPECT_NEAR(sink.elements[0].pt1.y, quadratic.pt1.y, 2);
}

TEST(CurveConversionTest, FlatteningStartsAndEndsExactly)
{
    struct Case {
        const char* what;
        PathElement curve;
        size_t minLines, maxLines;
    };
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
    const auto mid = [](int32_t a, int32_t b, int32_t c, int32_t d) {
        const int64_t ab = (int64_t(a) + b) >> 1, bc = (int64_t(b) + c) >> 1, cd = (int64_t(c) + d) >> 1;
        return int32_t((((ab + bc) >> 1) + ((bc + cd) >> 1)) >> 1);
    };
    const FixedPoint16 half = {mid(wide.pt0.x, wide.pt1.x, wide.pt2.x, wide.pt3.x),
                               mid(wide.pt0.y, wide.pt1.y, wide.pt2.y, wide.pt3.y)};
    EXPECT_TRUE(std::any_of(sink.elements.begin(), sink.elements.end(),
                            [&](const PathElement& e) { return samePoint(e.pt1, half); }));
    for (const PathElement& e : sink.elements)
        EXPECT_EQ(e.type, PathElement::kLine);
    EXPECT_TRUE(samePoint(sink.elements.back().pt1, wide.pt3));
}

} // namespace curve_conversion_test
} // namespace fontengine
