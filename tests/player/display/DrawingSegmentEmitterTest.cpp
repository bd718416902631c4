/*
 * Checks how DrawingSegmentEmitter turns moves, lines, quadratics and cubics of a drawing into
 * device-unit curves for a fill sink and a stroker, and into scale-9 points for a second pair of
 * targets. Most tests use recorders that write each call as text, so that order and coordinates
 * are compared together. The emitter keeps the pen and the subpath's start between calls, so
 * results depend on the moveTo and segments before. The last test sends the curves through a real
 * EdgeBuilder and hit-tests the edges.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/display/DrawingSegmentEmitter.h"
#include "player/display/EdgeBuilder.h"
#include "player/display/LineStroker.h"
#include "player/display/Scale9Mapping.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "tests/player/display/TestMatrices.h"

namespace coreplayer {
namespace {

using ::testing::ElementsAre;

std::string curveText(const CURVE& c)
{
    auto p = [](const SPOINT& s) { return std::to_string(s.x) + "," + std::to_string(s.y); };
    return (c.isLine ? "line " : "curve ") + p(c.anchor1) + " " + p(c.control) + " " + p(c.anchor2);
}

class RecordingCurves : public CurveSink {
public:
    void addCurve(const CURVE& curve) override { curves.push_back(curveText(curve)); }
    std::vector<std::string> curves;
};

// All calls go into one list, so a test also sees that flags and style come before the first
// segment and finish after the last.
class RecordingStroker : public LineStroker {
public:
    void setLineFlags(uint32_t flags, int32_t miterLimit) override
    {
        calls.push_back("flags " + std::to_string(flags) + " " + std::to_string(miterLimit));
    }
    void setLineStyle(int32_t width, RColor*) override { calls.push_back("style " + std::to_string(width)); }
    void addSegment(const CURVE& segment) override { calls.push_back(curveText(segment)); }
    void finishStroke() override { calls.push_back("finish"); }
    std::vector<std::string> calls;
};

MATRIX scaledBy(float sx, float sy, int32_t tx = 0, int32_t ty = 0)
{
    MATRIX m = test::floatMatrix(sx, 0, 0, sy);
    m.tx = tx;
    m.ty = ty;
    return m;
}

TEST(DrawingLineWidth, FollowsTheScaleModeUnlessMappedOrRecorded)
{
    Scale9Mapping mapping;
    // The mapping scales by 2 while the object matrix below scales by 3 and 5, so a width taken
    // from the wrong one shows: 40 * 2 = 80 against 165.
    mapping.init(nullptr, scaledBy(2, 2));
    struct Case {
        const char* what;
        uint32_t flags;
        int32_t width;
        bool mapped;
        bool recording;
        int32_t expected;
        int32_t expectedMapped;
    } cases[] = {
        {"none at factor 4, whatever the scale", 6, 40, false, false, 8, 8},
        {"normal: the diagonal's length over the square root of 2", 0, 40, false, false, 165, 165},
        {"vertical takes the x spread", 2, 40, false, false, 120, 120},
        {"horizontal takes the y spread", 4, 40, false, false, 200, 200},
        {"recorded drawings scale normally", 6, 40, false, true, 165, 165},
        {"scale-9 widths scale normally, mapped through the mapping", 6, 40, true, false, 165, 80},
        {"never below 1", 6, 4, false, false, 1, 1},
        {"zero width", 0, 0, false, false, 1, 1},
    };
    // The scales are 3 across and 5 down. Flags 6 ignore them: 40 twips are 2 pixels, times factor
    // 4 is 8. Flags 0 give sqrt((9 + 25) / 2) = 4.123, times 40 is 165. A width of 4 under flags 6
    // comes to 0.8 and is raised to 1.
    for (const Case& c : cases) {
        int32_t width = 0, mappedWidth = 0;
        DrawingSegmentEmitter::lineWidth(c.mapped ? &mapping : nullptr, c.width, c.flags, scaledBy(3, 5), 4, c.recording, width,
                                         mappedWidth);
        EXPECT_EQ(width, c.expected) << c.what;
        EXPECT_EQ(mappedWidth, c.expectedMapped) << c.what;
    }
}

class DrawingSegmentEmitterTest : public ::testing::Test {
protected:
    DrawingSegmentEmitter emitter(const Scale9Mapping* mapping = nullptr)
    {
        // The matrix takes a drawing point (x, y) to (2x + 100, 2y), which is the key to the
        // coordinates expected below. The mapped targets are supplied even when there is no
        // mapping, so a test can see that they stay unused.
        return DrawingSegmentEmitter(scaledBy(2, 2, 100, 0), mapping, DrawingSegmentEmitter::Targets{&fill, &mappedFill, &stroker, &mappedStroker}, 4);
    }

    RecordingCurves fill;
    RecordingCurves mappedFill;
    RecordingStroker stroker;
    RecordingStroker mappedStroker;
};

TEST_F(DrawingSegmentEmitterTest, SegmentsReachTheFillAndTheStrokeInDeviceUnits)
{
    DrawingSegmentEmitter e = emitter();
    e.setFillActive(true);
    // The flags add up to 41; clearing 0x8 leaves the 33 that the stroker is expected to get.
    e.setLine(DrawingSegmentEmitter::LineStyle{6, 6, 0x20 | 0x8 | 0x1, 768, nullptr});
    e.moveTo(SPOINT{0, 0});
    EXPECT_FALSE(e.emitSegment(nullptr, SPOINT{10, 0}, true, false));
    const SPOINT control{10, 10};
    e.emitSegment(&control, SPOINT{0, 10}, true, false);
    e.closeSubpath();
    e.finishStroke();
    // A line carries its midpoint as control point. The third entry comes from closeSubpath, which
    // runs from the pen at (100, 20) back to the start at (100, 0).
    EXPECT_THAT(fill.curves, ElementsAre("line 100,0 110,0 120,0", "curve 120,0 120,20 100,20", "line 100,20 100,10 100,0"));
    EXPECT_THAT(stroker.calls, ElementsAre("flags 33 768", "style 6", "line 100,0 110,0 120,0", "curve 120,0 120,20 100,20", "finish"))
        << "the reserved flag cleared, the close not stroked";
    EXPECT_TRUE(fill.curves.size() && e.fillReceivedEdges());
    EXPECT_TRUE(mappedFill.curves.empty() && mappedStroker.calls.empty()) << "no mapping";
    EXPECT_EQ(e.pen().x, 100);
}

TEST_F(DrawingSegmentEmitterTest, StrokeStartsWithItsFirstSegmentAndEndsOnce)
{
    DrawingSegmentEmitter e = emitter();
    e.setLine(DrawingSegmentEmitter::LineStyle{1, 1, 0, 0, nullptr});
    // No segment has come yet, so this must not reach the stroker: setLine alone does not begin a
    // stroke.
    e.finishStroke();
    e.moveTo(SPOINT{0, 0});
    // The last argument skips the segment: the stroker gets flags and style but no line, and the
    // pen still moves on to (110, 0), where the next segment starts.
    e.emitSegment(nullptr, SPOINT{5, 0}, true, true);
    e.emitSegment(nullptr, SPOINT{5, 5}, false, false);
    e.endLine();
    e.emitSegment(nullptr, SPOINT{0, 5}, true, false);
    // The first endLine has finished the stroke and dropped the line, so neither the segment in
    // between nor this call adds anything.
    e.endLine();
    EXPECT_THAT(stroker.calls, ElementsAre("flags 0 0", "style 1", "line 110,0 110,5 110,10", "finish"))
        << "skipped segments still start it; a segment that keeps the pen draws from it";
    EXPECT_TRUE(fill.curves.empty()) << "no fill active";
}

TEST_F(DrawingSegmentEmitterTest, MappedTargetsTakeTheScale9Points)
{
    Scale9Mapping mapping;
    mapping.init(nullptr, MATRIX{});
    mapping.grid = SRECT{20, 80, 20, 80};
    // Only points inside the grid go through this cell: (50, 50) becomes 6 * 50 - 100 = 200 across
    // and stays 50 down. The point at x 10 lies left of the grid and keeps its place.
    MATRIX::setScaleFixed(6 << 16, 1 << 16, mapping.cells[4]);
    mapping.cells[4].tx = -100;
    DrawingSegmentEmitter e = emitter(&mapping);
    e.setFillActive(true);
    e.setLine(DrawingSegmentEmitter::LineStyle{2, 3, 0, 0, nullptr});
    e.moveTo(SPOINT{10, 50});
    EXPECT_TRUE(e.emitSegment(nullptr, SPOINT{10, 50}, true, false)) << "ends where the subpath started";
    e.emitSegment(nullptr, SPOINT{50, 50}, true, false);
    // The control point is the middle of the mapped ends, (10 + 200) / 2 = 105. Mapping the plain
    // middle, x 30, would give 80 and bend the line. The segment of no length is passed on as
    // well.
    EXPECT_THAT(mappedFill.curves, ElementsAre("line 10,50 10,50 10,50", "line 10,50 105,50 200,50"));
    EXPECT_THAT(fill.curves, ElementsAre("line 120,100 120,100 120,100", "line 120,100 160,100 200,100"));
    EXPECT_THAT(mappedStroker.calls, ElementsAre("flags 0 0", "style 3", "line 10,50 10,50 10,50", "line 10,50 105,50 200,50"));
    EXPECT_EQ(e.mappedPen().x, 200);
}

TEST_F(DrawingSegmentEmitterTest, CubicsArriveAsQuadraticsFineForTheDevice)
{
    DrawingSegmentEmitter e = emitter();
    e.setFillActive(true);
    e.moveTo(SPOINT{0, 0});
    e.emitCubic(SPOINT{100, 0}, SPOINT{200, 0}, SPOINT{300, 0});
    EXPECT_THAT(fill.curves, ElementsAre("curve 100,0 400,0 700,0")) << "on its chord: one piece";
    fill.curves.clear();
    // Starts at the pen the first cubic left at (300, 0). Its control points swing far to both
    // sides, so one quadratic cannot follow it and 32 are expected.
    e.emitCubic(SPOINT{300, 30000}, SPOINT{0, -30000}, SPOINT{0, 0});
    EXPECT_EQ(fill.curves.size(), 32u);
    // The space in front keeps a longer number that merely ends in 100 from matching. The last
    // piece has to end exactly on the cubic's end point, or the outline would not join up.
    EXPECT_THAT(fill.curves.back(), ::testing::EndsWith(" 100,0"));
    EXPECT_EQ(e.pen().x, 100);
}

class DrawingIntoEdgesTest : public PlayerFixture {
protected:
    void TearDown() override
    {
        // The edges are given back through the player, so this must come before the player itself
        // is torn down.
        EdgeBuilder::freeEdges(*player, chain);
        PlayerFixture::TearDown();
    }

    REdge* chain = nullptr;
    RColor fill;
};

TEST_F(DrawingIntoEdgesTest, ClosedOutlineFillsWhatItEncloses)
{
    EdgeBuilder builder(player, nullptr, &chain);
    builder.fill0 = &fill;
    EdgeBuilderSink edges(builder);
    // No line style is set and there is no mapping, so the other three targets can be null.
    DrawingSegmentEmitter e(scaledBy(2, 2, 100, 0), nullptr, DrawingSegmentEmitter::Targets{&edges, nullptr, nullptr, nullptr}, 4);
    e.setFillActive(true);
    e.moveTo(SPOINT{0, 0});
    e.emitSegment(nullptr, SPOINT{100, 0}, true, false);
    const SPOINT bulge{150, 50};
    e.emitSegment(&bulge, SPOINT{100, 100}, true, false);
    e.emitCubic(SPOINT{60, 140}, SPOINT{40, 60}, SPOINT{0, 100});
    // Adds the left side, from (0, 100) back to (0, 0); the calls above leave the outline open
    // there.
    e.closeSubpath();
    ASSERT_NE(chain, nullptr);
    const struct {
        SPOINT point;
        bool inside;
    } cases[] = {
        // The square is 100..300 across in device units; the quadratic bulges
        // right to 350, the cubic's S bottom reaches 222 near x 246 and
        // rises to 178 near x 154.
        {{200, 100}, true}, {{90, 100}, false}, {{340, 100}, true}, {{380, 100}, false},
        {{246, 215}, true}, {{246, 230}, false}, {{154, 170}, true}, {{154, 185}, false},
    };
    // The points come in pairs on either side of the outline. A straight bottom edge at y 200
    // would put (246, 215) outside and (154, 185) inside, so these two fail if the cubic is
    // reduced to its chord.
    for (const auto& c : cases)
        EXPECT_EQ(REdge::hitTest(chain, &fill, c.point), c.inside) << c.point.x << ", " << c.point.y;
}

} // namespace
} // namespace coreplayer
