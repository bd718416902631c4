// Paths of script drawings: the command walk as bounds, software edges and
// GPU replay see it, and the edges painted by the scan converter against
// cairo's fill of the same path.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/display/CubicCurve.h"
#include "player/display/DrawingSegmentEmitter.h"
#include "player/display/EdgeBuilder.h"
#include "player/display/LineStroker.h"
#include "player/display/PathBounds.h"
#include "player/display/PathEdges.h"
#include "player/display/PathReplay.h"
#include "player/display/PathStorage.h"
#include "player/display/StrokeBuilder.h"
#include "player/gpu/GpuPathSink.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"

namespace coreplayer {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string pointText(const SPOINT& p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

// Only the two anchors are written, so a test that compares these texts says nothing of where a
// curve's control point lies.
std::string curveText(const CURVE& c)
{
    return (c.isLine ? "line " : "curve ") + pointText(c.anchor1) + " " + pointText(c.anchor2);
}

class RecordingCurves : public CurveSink {
public:
    void addCurve(const CURVE& curve) override { calls.push_back(curveText(curve)); }
    std::vector<std::string> calls;
};

// Notes what reaches the stroker, in order. The flags' values are left out of the text, and the
// fills are kept apart, since their addresses differ from run to run.
class RecordingStroker : public LineStroker {
public:
    void setLineFlags(uint32_t, int32_t) override { calls.push_back("flags"); }
    void setLineStyle(int32_t width, RColor* fill) override
    {
        calls.push_back("style " + std::to_string(width));
        fills.push_back(fill);
    }
    void addSegment(const CURVE& segment) override { calls.push_back(curveText(segment)); }
    void finishStroke() override { calls.push_back("finish"); }
    std::vector<std::string> calls;
    std::vector<RColor*> fills;
};

// Writes down the calls a GPU path would get. finishPath makes no mesh and leaves no entry, so the
// lists cannot tell whether it was called.
class RecordingPathSink : public GpuPathSink {
public:
    void beginPath(bool, bool) override { calls.push_back("begin"); }
    std::unique_ptr<GpuMeshHolder> finishPath() override { return nullptr; }
    // The winding rule is written only when it is even-odd: "fill 1" is the non-zero rule.
    void setFill(int32_t index, bool evenOdd) override
    {
        calls.push_back("fill " + std::to_string(index) + (evenOdd ? " evenodd" : ""));
    }
    void setStroke(int32_t index) override { calls.push_back("line " + std::to_string(index)); }
    void moveTo(int32_t x, int32_t y) override { calls.push_back("moveTo " + pointText(SPOINT{x, y})); }
    void lineTo(int32_t x, int32_t y) override { calls.push_back("lineTo " + pointText(SPOINT{x, y})); }
    void curveTo(int32_t cx, int32_t cy, int32_t x, int32_t y) override
    {
        calls.push_back("curveTo " + pointText(SPOINT{cx, cy}) + " " + pointText(SPOINT{x, y}));
    }
    std::vector<std::string> calls;
};

// A storage holding one path, and the range over all of it.
struct StoredPath {
    // The storage hands out room for the given number of items and sets the range to it. Each
    // pointer is filled before the next append is made, so neither has to outlive a growing
    // storage.
    StoredPath(const std::vector<int32_t>& commands, const std::vector<float>& coordinates) : storage(nullptr)
    {
        int32_t* c = storage.appendCommands(uint32_t(commands.size()), range.commandStart, range.commandEnd);
        std::copy(commands.begin(), commands.end(), c);
        float* xy = storage.appendData(uint32_t(coordinates.size()), range.dataStart, range.dataEnd);
        std::copy(coordinates.begin(), coordinates.end(), xy);
    }
    PathStorage storage;
    PathRange range;
};

// Device units are path units here, unless a test scales them.
struct EdgeRun {
    RecordingCurves fill;
    RecordingStroker stroker;
    SPOINT last;
    SPOINT secondLast;

    // The stroker is always attached, with a width of 3, which is the "style 3" of the expected
    // calls. withFill set to false leaves the fill target null, and only the stroke is walked.
    void draw(const StoredPath& path, int32_t version = 13, bool withFill = true)
    {
        PathEdgeSettings settings;
        MATRIX::setScaleFloat(settings.matrix, 1, 1);
        settings.swfVersion = version;
        settings.antialiasFactor = 4;
        PathEdgeTargets targets;
        targets.fill = withFill ? &fill : nullptr;
        targets.stroker = &stroker;
        targets.strokeWidth = 3;
        drawPathEdges(path.storage, path.range, settings, targets, last, secondLast);
    }
};

// The pen starts at the origin. replayPath leaves beginPath to its caller: the sink would record
// it, yet the expected lists start with a move or what follows from it.
std::vector<std::string> replayed(const StoredPath& path, int32_t version, const PathReplayStyle& style)
{
    RecordingPathSink sink;
    SPOINT last;
    replayPath(path.storage, sink, path.range, version, style, last);
    return sink.calls;
}

// ---- The command walk ------------------------------------------------------------

TEST(PathCommandWalk, EndsAtAnUnknownCommandAtMissingPairsAndWhenTheCoordinatesRunOut)
{
    struct Case {
        const char* what;
        StoredPath path;
        std::vector<std::string> stroked;
    };
    // A no-op takes no coordinates, and commands 4 and 5 take two pairs of which the first is
    // ignored. In the last case (9, 9) is skipped twice, which leaves a move to (0, 0) and a line
    // to (10, 0). The third case has one pair left where a curve needs two.
    const Case cases[] = {
        {"command 7 ends the path", {{1, 2, 7, 2}, {0, 0, 10, 0, 10, 10}}, {"style 3", "line 0,0 10,0", "finish"}},
        {"a negative command ends it too", {{1, 2, -1, 2}, {0, 0, 10, 0, 10, 10}}, {"style 3", "line 0,0 10,0", "finish"}},
        {"a curve without its end pair ends before it",
         {{1, 2, 3}, {0, 0, 10, 0, 20, 20}},
         {"style 3", "line 0,0 10,0", "finish"}},
        {"the walk stops once the coordinates are used up",
         {{1, 2, 0, 2}, {0, 0, 10, 0}},
         {"style 3", "line 0,0 10,0", "finish"}},
        {"no-ops and wide commands", {{0, 4, 5}, {9, 9, 0, 0, 9, 9, 10, 0}}, {"style 3", "line 0,0 10,0", "finish"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EdgeRun run;
        run.draw(c.path, 13, false);
        EXPECT_EQ(run.stroker.calls, c.stroked);
        // The pen stays at the end of the last complete command. The pair (10, 10) that is still
        // stored in the first two cases does not move it.
        EXPECT_EQ(pointText(run.last), "10,0");
    }
}

// Older movies do not draw cubics; their three pairs are skipped with them
// so that the line after one reads its own pair, in every consumer alike.
TEST(PathCommandWalk, BeforeVersion13ACubicIsSkippedWithItsPairs)
{
    // The cubic runs from (0, 0) to (7, 7). Version 12 steps over its six numbers without moving
    // the pen, so the line starts at (0, 0); version 13 draws it, and the line starts at (7, 7).
    const StoredPath path({1, 6, 2}, {0, 0, 5, 5, 6, 6, 7, 7, 40, 0});
    EdgeRun old;
    old.draw(path, 12);
    EXPECT_THAT(old.stroker.calls, ElementsAre("style 3", "line 0,0 40,0", "finish"));
    EXPECT_THAT(old.fill.calls, IsEmpty()) << "one line is no fill";

    EdgeRun current;
    current.draw(path, 13);
    ASSERT_GE(current.stroker.calls.size(), 4u);
    EXPECT_EQ(current.stroker.calls[1].substr(0, 5), "curve");
    // The last call is the finish, so the line is the one before it. How many pieces the cubic is
    // split into is left open.
    EXPECT_EQ(current.stroker.calls[current.stroker.calls.size() - 2], "line 7,7 40,0");

    // A single line cannot be filled, so the fill is switched off by index 0. The stroke's own
    // index does not appear: the replay takes the stroke as already set.
    EXPECT_THAT(replayed(path, 12, PathReplayStyle{0, 1, false}),
                ElementsAre("moveTo 0,0", "fill 0 evenodd", "lineTo 40,0"));

    SRECT fill, stroke;
    SPOINT pen;
    pathBounds(path.storage, path.range, 12, 0, 0, fill, stroke, pen);
    EXPECT_EQ(fill.xmax, 40);
    // A ymax of 0 shows that the cubic skipped for version 12 does not reach the bounds either;
    // its points would have raised them.
    EXPECT_EQ(fill.ymax, 0);
}

// ---- Bounds ------------------------------------------------------------------------

TEST(PathBounds, StrokeBoundsWidenByHalfTheWidthOrByTheMitersReach)
{
    const StoredPath path({1, 2}, {100, 100, 300, 200});
    // With a half width of 20, the three cases fit 20 * (1 + miter / 256): a miter of 0 widens by
    // 20, 256 by 40 and 768 by 80.
    for (auto [miter, widening] : {std::pair{768, 80}, {0, 20}, {256, 40}}) {
        SCOPED_TRACE(miter);
        SRECT fill, stroke;
        // The pen starts away from the path. Since the path opens with a move, (7, 7) must not
        // enter the bounds.
        SPOINT pen{7, 7};
        pathBounds(path.storage, path.range, 13, 40, miter, fill, stroke, pen);
        EXPECT_EQ(fill.xmin, 100);
        EXPECT_EQ(fill.ymax, 200);
        EXPECT_EQ(stroke.xmin, 100 - widening);
        EXPECT_EQ(stroke.ymin, 100 - widening);
        EXPECT_EQ(stroke.xmax, 300 + widening);
        EXPECT_EQ(stroke.ymax, 200 + widening);
        EXPECT_EQ(pointText(pen), "300,200");
    }
    // Half of an odd width is rounded up, so the bounds are not too small.
    EXPECT_EQ(strokeHalfWidth(41, 0), 21);
}

TEST(PathBounds, CurvesTakeTheirExtremesAndMovesOnlyMoveThePen)
{
    // From the pen (0, 0): a quadratic bulging to y = 50, a move, and a
    // cubic whose controls reach past its bounds.
    const StoredPath path({3, 1, 6}, {50, 100, 100, 0, 1000, 1000, 1000, 1300, 1300, 1300, 1300, 1000});
    SRECT fill, stroke;
    SPOINT pen;
    pathBounds(path.storage, path.range, 13, 10, 0, fill, stroke, pen);
    // The quadratic peaks midway at y = 50. The cubic peaks midway too, at (1000 + 3 * 1300 + 3 *
    // 1300 + 1000) / 8 = 1225, below its controls at 1300.
    EXPECT_EQ(fill.xmin, 0);
    EXPECT_EQ(fill.ymin, 0);
    EXPECT_EQ(fill.xmax, 1300);
    EXPECT_EQ(fill.ymax, 1225);
    EXPECT_EQ(pointText(pen), "1300,1000");

    const StoredPath curve({3}, {50, 100, 100, 0});
    SPOINT origin;
    pathBounds(curve.storage, curve.range, 13, 10, 0, fill, stroke, origin);
    EXPECT_EQ(fill.ymax, 50);
    // The stroke adds half of 10 to the curve's real peak, 50 + 5 = 55, and not to its control
    // point at 100.
    EXPECT_EQ(stroke.ymax, 55);
    EXPECT_EQ(stroke.xmin, -5);
}

TEST(PathBounds, AStrokeWideningPastTheIntegerRangeAddsNothing)
{
    const StoredPath path({2, 2}, {0, 0, 2147483000.0f, 0});
    SRECT fill, stroke;
    // The first line runs from this pen to (0, 0) and gives the stroke -1010 to 1000. The second
    // ends close to 2147483647, and 1000 more would overflow, so that segment is left out of the
    // stroke's bounds altogether.
    SPOINT pen{-10, 0};
    pathBounds(path.storage, path.range, 13, 2000, 0, fill, stroke, pen);
    EXPECT_EQ(stroke.xmin, -10 - 1000);
    EXPECT_EQ(stroke.xmax, 1000);
}

TEST(PathBounds, TriangleBoundsTakeEveryRoundedVertexAndWidenForTheStroke)
{
    const StoredPath path({}, {1.4f, 2.6f, -10, 4, 7, 20.5f, 99});
    SRECT fill, stroke;
    // Seven numbers make three vertices, and the odd 99 at the end is ignored. 2.6 rounds to 3,
    // while 20.5 goes to 20, not 21. The widening is 20 * (1 + 768 / 256) = 80, so the stroke runs
    // from -90 to 100.
    triangleBounds(path.storage, 0, 7, 40, 768, fill, stroke);
    EXPECT_EQ(fill.xmin, -10);
    EXPECT_EQ(fill.ymin, 3);
    EXPECT_EQ(fill.xmax, 7);
    EXPECT_EQ(fill.ymax, 20);
    EXPECT_EQ(stroke.xmin, -90);
    EXPECT_EQ(stroke.ymax, 100);
}

// ---- Software edges ----------------------------------------------------------------

TEST(PathEdges, ASubpathOfOneSegmentIsStrokedButNotFilled)
{
    const StoredPath path({1, 2, 1, 2, 2}, {0, 0, 10, 0, 20, 20, 30, 20, 30, 30});
    EdgeRun run;
    run.draw(path);
    // Each subpath is a stroke of its own, with its own style and finish. The lone line is stroked
    // but never reaches the fill, and the second subpath gets the line back to (20, 20) in the
    // fill only.
    EXPECT_THAT(run.stroker.calls, ElementsAre("style 3", "line 0,0 10,0", "finish", "style 3", "line 20,20 30,20",
                                               "line 30,20 30,30", "finish"));
    EXPECT_THAT(run.fill.calls, ElementsAre("line 20,20 30,20", "line 30,20 30,30", "line 30,30 20,20"));
}

TEST(PathEdges, AnOpenTriangleIsClosedForTheFillAloneAClosedOneIsNot)
{
    EdgeRun closed;
    closed.draw(StoredPath({1, 2, 2, 2}, {0, 0, 10, 0, 10, 10, 0, 0}));
    // The path already ends on its start, so no closing line is added. The fill gets the same
    // three lines as for the open path below.
    EXPECT_THAT(closed.fill.calls, ElementsAre("line 0,0 10,0", "line 10,0 10,10", "line 10,10 0,0"));

    EdgeRun open;
    open.draw(StoredPath({1, 2, 2}, {0, 0, 10, 0, 10, 10}));
    EXPECT_THAT(open.fill.calls, ElementsAre("line 0,0 10,0", "line 10,0 10,10", "line 10,10 0,0"));
    // The closing line from (10, 10) to (0, 0) is missing here: a stroke of an open path must not
    // show it. The pen also stays at (10, 10), the path's own end.
    EXPECT_THAT(open.stroker.calls, ElementsAre("style 3", "line 0,0 10,0", "line 10,0 10,10", "finish"));
    EXPECT_EQ(pointText(open.last), "10,10");
}

// Halves both coordinates and moves x by 100, so that projected points cannot be mistaken for
// those scaled by the matrix.
class HalfProjection : public PathProjection {
public:
    FloatPoint project(const FloatPoint& p) const override { return FloatPoint{p.x / 2 + 100, p.y / 2}; }
};

TEST(PathEdges, APerspectiveDrawsTheSamePathIntoTheSecondBuilders)
{
    const StoredPath path({1, 2, 3}, {0, 0, 40, 0, 40, 40, 0, 40});
    RecordingCurves fill, secondFill;
    RecordingStroker stroker, secondStroker;
    PathEdgeSettings settings;
    MATRIX::setScaleFloat(settings.matrix, 2, 2);
    HalfProjection projection;
    settings.projection = &projection;
    settings.swfVersion = 13;
    // The first builders get the path through the matrix, the second ones the same path through
    // the projection, with a stroke width of their own: 6 and 2.
    PathEdgeTargets targets{&fill, &stroker, 6, nullptr, &secondFill, &secondStroker, 2};
    SPOINT last, secondLast;
    drawPathEdges(path.storage, path.range, settings, targets, last, secondLast);
    EXPECT_THAT(fill.calls, ElementsAre("line 0,0 80,0", "curve 80,0 0,80", "line 0,80 0,0"));
    // The projection takes the path's own coordinates, not the scaled ones: (40, 0) becomes 40 / 2
    // + 100 = 120. From the scaled (80, 0) it would be 140.
    EXPECT_THAT(secondFill.calls, ElementsAre("line 100,0 120,0", "curve 120,0 100,20", "line 100,20 100,0"));
    EXPECT_THAT(secondStroker.calls, ElementsAre("style 2", "line 100,0 120,0", "curve 120,0 100,20", "finish"));
    EXPECT_EQ(pointText(last), "0,80");
    EXPECT_EQ(pointText(secondLast), "100,20");
}

// ---- Against cairo ---------------------------------------------------------------------

constexpr int32_t kSide = 64;

class PathEdgesPaintTest : public PlayerFixture {};

// cairo's unaliased samples of the path at factor times the size, half a
// sub-pixel lower (the converter samples each sub-row at its top), averaged
// over factor x factor blocks; open subpaths are filled as if closed.
std::vector<int> cairoCoverage(const std::vector<int32_t>& commands, const std::vector<float>& xy, int32_t factor)
{
    const int side = kSide * factor;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, side, side);
    cairo_t* cr = cairo_create(surface);
    // Without antialiasing a sample is either covered or not, as in the converter; partial
    // coverage arises only from counting samples per block.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_tolerance(cr, 0.001);
    // Set before the scale, so that the shift is half a sub-pixel and not half a twip.
    cairo_translate(cr, 0, 0.5);
    // Twips to sub-pixels: at factor 4, the 20 twips of a pixel become four samples.
    cairo_scale(cr, factor / 20.0, factor / 20.0);
    size_t at = 0;
    double x = 0, y = 0;
    bool lone = false;
    for (size_t i = 0; i < commands.size(); ++i) {
        const float* p = xy.data() + at;
        switch (commands[i]) {
        case 1:
            cairo_move_to(cr, p[0], p[1]);
            at += 2;
            break;
        case 2:
            // A lone segment is not filled: drawn as nothing.
            lone = i + 1 >= commands.size() || commands[i + 1] == 1;
            if (!lone)
                cairo_line_to(cr, p[0], p[1]);
            at += 2;
            break;
        case 3:
            cairo_get_current_point(cr, &x, &y);
            // cairo has no quadratic curves. The equal cubic has its controls two thirds of the
            // way from each end to the quadratic's control: from 0 to 60 with the control at 30,
            // they lie at 20 and 40.
            cairo_curve_to(cr, x + 2.0 / 3 * (p[0] - x), y + 2.0 / 3 * (p[1] - y), p[2] + 2.0 / 3 * (p[0] - p[2]),
                           p[3] + 2.0 / 3 * (p[1] - p[3]), p[2], p[3]);
            at += 4;
            break;
        case 6: {
            // The quadratic pieces the drawing is made of: how finely a cubic
            // is split is not what is judged here.
            cairo_get_current_point(cr, &x, &y);
            CubicApproximation pieces;
            MATRIX::setScaleFloat(pieces.measure, factor / 20.0f, factor / 20.0f);
            approximateCubic(CubicCurve{{float(x), float(y)}, {p[0], p[1]}, {p[2], p[3]}, {p[4], p[5]}}, 0, float(factor), pieces);
            for (int32_t k = 0; k < pieces.count; ++k) {
                const QuadraticPiece& q = pieces.pieces[size_t(k)];
                // The current point is read again for each piece, because the piece before has
                // moved it to its anchor.
                cairo_get_current_point(cr, &x, &y);
                cairo_curve_to(cr, x + 2.0 / 3 * (q.control.x - x), y + 2.0 / 3 * (q.control.y - y),
                               q.anchor.x + 2.0 / 3 * (q.control.x - q.anchor.x),
                               q.anchor.y + 2.0 / 3 * (q.control.y - q.anchor.y), q.anchor.x, q.anchor.y);
            }
            at += 6;
            break;
        }
        }
    }
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill(cr);
    // cairo must finish its drawing before the surface's bytes are read directly.
    cairo_surface_flush(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<int> coverage(size_t(kSide) * kSide);
    for (int py = 0; py < kSide; ++py) {
        for (int px = 0; px < kSide; ++px) {
            int covered = 0;
            for (int sy = 0; sy < factor; ++sy)
                for (int sx = 0; sx < factor; ++sx)
                    covered += data[(py * factor + sy) * stride + px * factor + sx] != 0;
            // Counts become 0..255: 8 of the 16 samples at factor 4 give 127.
            coverage[size_t(py * kSide + px)] = covered * 255 / (factor * factor);
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return coverage;
}

// Scan-converts the chain in white onto transparent pixels, so that each pixel's alpha is its
// coverage. The caller keeps the chain and the colour and frees the edges afterwards.
std::vector<int> paintedCoverage(REdge* edges, RColor& white, int32_t factor)
{
    std::vector<uint32_t> pixels(size_t(kSide) * kSide, 0);
    RasterContext context;
    context.beginPaint(nullptr, nullptr, factor);
    context.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), kSide * 4, kSide, kDestinationAlpha32);
    context.setPaintBounds(SRECT{0, kSide, 0, kSide});
    context.resetEdges();
    // The colour is prepared against this context before any edge that uses it is added.
    white.prepare(&context);
    context.addEdges(edges, &white, nullptr, nullptr);
    // Rows are counted in sub-rows, hence the factor.
    context.renderRuns(0, kSide * factor);
    // The context ends with this function, so the colour must not stay prepared for it.
    white.releasePrepared();
    std::vector<int> coverage;
    for (uint32_t p : pixels)
        coverage.push_back(int(p >> 24));
    return coverage;
}

TEST_F(PathEdgesPaintTest, FilledSubpathsPaintAsCairoFillsThem)
{
    // Twips: a wedge left open with a bulging side, a closed square over it,
    // a lone line that fills nothing, and a cubic closed by a line.
    const std::vector<int32_t> commands{1, 2, 3, 1, 2, 2, 2, 2, 1, 2, 1, 6, 2};
    const std::vector<float> xy{200, 200,  1000, 240, 1200, 800, 600, 1100, 400,  400, 800, 400,  800,  800, 400, 800,
                                400, 400,  100,  1200, 1200, 1200, 200,  1160, 400, 900, 800, 1400, 1100, 1160, 200, 1160};
    movie.version = 13;
    for (int32_t factor : {4, 8}) {
        SCOPED_TRACE(factor);
        StoredPath path(commands, xy);
        REdge* chain = nullptr;
        RColor white;
        white.setSolid(nullptr, 255, 255, 255, 255);
        EdgeBuilder builder(player, nullptr, &chain);
        builder.fill0 = &white;
        // cairo fills by the non-zero winding rule unless told otherwise, so the edges need the
        // same rule for the square over the wedge to come out alike.
        builder.edgeStyle = REdge::kNonZero;
        EdgeBuilderSink sink(builder);
        PathEdgeSettings settings;
        MATRIX::setScaleFloat(settings.matrix, factor / 20.0f, factor / 20.0f);
        settings.swfVersion = 13;
        settings.antialiasFactor = factor;
        PathEdgeTargets targets;
        targets.fill = &sink;
        SPOINT last, secondLast;
        drawPathEdges(path.storage, path.range, settings, targets, last, secondLast);
        const std::vector<int> ours = paintedCoverage(chain, white, factor);
        EdgeBuilder::freeEdges(*player, chain);
        const std::vector<int> judged = cairoCoverage(commands, xy, factor);
        int worst = 0;
        int painted = 0;
        for (size_t i = 0; i < ours.size(); ++i) {
            worst = std::max(worst, std::abs(ours[i] - judged[i]));
            painted += ours[i] > 0;
        }
        // Guards against two blank pictures, which would agree perfectly.
        EXPECT_GT(painted, 500);
        // A sub-pixel per sub-row for the curves' chords, one more for
        // rounded points.
        EXPECT_LE(worst, 2 * 255 / factor + 1);
    }
}

// cairo's unaliased round-joined, round-capped stroke of the path in device
// units at factor 4, a subpath ending on its start closed.
std::vector<int> cairoStrokeCoverage(const std::vector<int32_t>& commands, const std::vector<float>& xy, double width)
{
    constexpr int32_t factor = 4;
    const int side = kSide * factor;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, side, side);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_tolerance(cr, 0.01);
    cairo_translate(cr, 0, 0.5);
    cairo_scale(cr, factor / 20.0, factor / 20.0);
    size_t at = 0;
    double startX = 0, startY = 0, x = 0, y = 0;
    // A subpath whose pen is back on its start is closed, so that cairo joins the two ends instead
    // of capping each.
    const auto closeIfBack = [&] {
        if (cairo_has_current_point(cr)) {
            cairo_get_current_point(cr, &x, &y);
            if (x == startX && y == startY)
                cairo_close_path(cr);
        }
    };
    for (int32_t command : commands) {
        const float* p = xy.data() + at;
        if (command == 1) {
            closeIfBack();
            cairo_move_to(cr, p[0], p[1]);
            startX = p[0];
            startY = p[1];
            at += 2;
        } else if (command == 2) {
            cairo_line_to(cr, p[0], p[1]);
            at += 2;
        } else {
            cairo_get_current_point(cr, &x, &y);
            cairo_curve_to(cr, x + 2.0 / 3 * (p[0] - x), y + 2.0 / 3 * (p[1] - y), p[2] + 2.0 / 3 * (p[0] - p[2]),
                           p[3] + 2.0 / 3 * (p[1] - p[3]), p[2], p[3]);
            at += 4;
        }
    }
    // No move follows the last subpath, so it is checked here.
    closeIfBack();
    // cairo transforms points as they are added, but takes the line's width through the matrix in
    // force when stroking. Back at the identity, the width counts in sub-pixels, as the stroker's
    // does.
    cairo_identity_matrix(cr);
    cairo_translate(cr, 0, 0.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, width);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_stroke(cr);
    cairo_surface_flush(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<int> coverage(size_t(kSide) * kSide);
    for (int py = 0; py < kSide; ++py) {
        for (int px = 0; px < kSide; ++px) {
            int covered = 0;
            for (int sy = 0; sy < factor; ++sy)
                for (int sx = 0; sx < factor; ++sx)
                    covered += data[(py * factor + sy) * stride + px * factor + sx] != 0;
            coverage[size_t(py * kSide + px)] = covered * 255 / (factor * factor);
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return coverage;
}

TEST_F(PathEdgesPaintTest, StrokedSubpathsPaintAsCairoStrokesThem)
{
    // Twips: an open polyline ending in a curve (two caps), a triangle back
    // on its start (joined all round) and a lone line; upright and level
    // sides on pixel centres, where one-pixel lines stay.
    const std::vector<int32_t> commands{1, 2, 2, 3, 1, 2, 2, 2, 1, 2};
    const std::vector<float> xy{170, 210, 810, 210, 810, 610,  1010, 1010, 410, 1110, 210,  410,
                                610, 510, 310, 910, 210, 410,  910,  110,  1170, 410};
    constexpr int32_t factor = 4;
    movie.version = 13;
    // Widths are in sub-pixels: at factor 4 these lines are 1, 2.5 and 10 pixels wide.
    for (int32_t width : {4, 10, 40}) {
        SCOPED_TRACE(width);
        StoredPath path(commands, xy);
        REdge* chain = nullptr;
        RColor white;
        white.setSolid(nullptr, 255, 255, 255, 255);
        StrokeBuilder stroker(player, nullptr, &chain, factor);
        // Line flags of 0 are compared with round joins and round caps in cairo.
        stroker.setLineFlags(0, 0);
        PathEdgeSettings settings;
        MATRIX::setScaleFloat(settings.matrix, factor / 20.0f, factor / 20.0f);
        settings.swfVersion = 13;
        settings.antialiasFactor = factor;
        PathEdgeTargets targets;
        // No fill target is set, so the chain holds nothing but stroke outlines.
        targets.stroker = &stroker;
        targets.strokeWidth = width;
        targets.lineFill = &white;
        SPOINT last, secondLast;
        drawPathEdges(path.storage, path.range, settings, targets, last, secondLast);
        const std::vector<int> ours = paintedCoverage(chain, white, factor);
        EdgeBuilder::freeEdges(*player, chain);
        const std::vector<int> judged = cairoStrokeCoverage(commands, xy, width);
        int worst = 0, area = 0;
        int64_t total = 0;
        for (size_t i = 0; i < ours.size(); ++i) {
            const int difference = std::abs(ours[i] - judged[i]);
            worst = std::max(worst, difference);
            total += difference;
            // Counts pixels that either picture touches, so that the empty background does not
            // thin out the mean.
            area += ours[i] || judged[i];
        }
        EXPECT_GT(area, 100);
        EXPECT_LE(worst, 2 * 255 / factor + 1);
        // The limit on a single pixel is wide, at 128. The mean over the touched pixels catches a
        // stroke that is slightly off along its whole length.
        EXPECT_LE(double(total) / area, 32);
    }
}

// ---- GPU replay --------------------------------------------------------------------

TEST(PathReplay, FillFollowsFillabilityAndTheStrokeLeavesTheClosingLine)
{
    // An open triangle, a lone line, then a closed square.
    const StoredPath path({1, 2, 2, 1, 2, 1, 2, 2, 2, 2},
                          {0, 0, 10, 0, 10, 10, 50, 50, 60, 50, 0, 0, 5, 0, 5, 5, 0, 5, 0, 0});
    // For the triangle's closing line the stroke is switched off by index 0 and set back to 2
    // after it, so the fill closes and no line shows. The lone line switches the fill off, and the
    // square, which ends on its start, needs no closing line.
    EXPECT_THAT(replayed(path, 13, PathReplayStyle{3, 2, true}),
                ElementsAre("moveTo 0,0", "fill 3 evenodd", "lineTo 10,0", "lineTo 10,10", "line 0", "lineTo 0,0",
                            "line 2", "moveTo 50,50", "fill 0 evenodd", "lineTo 60,50", "moveTo 0,0", "fill 3 evenodd",
                            "lineTo 5,0", "lineTo 5,5", "lineTo 0,5", "lineTo 0,0"));
}

TEST(PathReplay, WithoutAStrokeUnfilledSegmentsAreDroppedAndTheFillEndsOff)
{
    const StoredPath path({1, 2, 2, 1, 2, 1}, {0, 0, 10, 0, 10, 10, 50, 50, 60, 50, 0, 0});
    // With neither fill nor stroke to show, the lone line leaves only its move. The move at the
    // end adds no second switch-off, as the fill is already off.
    EXPECT_THAT(replayed(path, 13, PathReplayStyle{1, 0, false}),
                ElementsAre("moveTo 0,0", "fill 1", "lineTo 10,0", "lineTo 10,10", "lineTo 0,0", "moveTo 50,50",
                            "fill 0 evenodd", "moveTo 0,0"));

    const StoredPath filledLast({1, 2, 2, 1}, {0, 0, 10, 0, 10, 10, 0, 0});
    // Here the fill is still on when the path ends with a bare move, so it is switched off after
    // it; a style left on would reach whatever is drawn next.
    EXPECT_THAT(replayed(filledLast, 13, PathReplayStyle{1, 0, false}),
                ElementsAre("moveTo 0,0", "fill 1", "lineTo 10,0", "lineTo 10,10", "lineTo 0,0", "moveTo 0,0",
                            "fill 0 evenodd"));
}

TEST(PathReplay, CubicsArriveAsQuadraticPiecesEndingOnTheAnchor)
{
    const StoredPath path({1, 6, 2}, {0, 0, 0, 400, 400, 400, 400, 0, 0, 0});
    const std::vector<std::string> calls = replayed(path, 13, PathReplayStyle{1, 0, false});
    // The move, the fill, at least two curves and the closing line: a single quadratic would be
    // too few for this cubic.
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[1], "fill 1");
    EXPECT_EQ(calls[2].substr(0, 7), "curveTo");
    // The last piece must end exactly on the cubic's anchor (400, 0), whatever the pieces before
    // it rounded to. The six characters compared start with the space, so a longer number ending
    // in 400 does not pass.
    EXPECT_EQ(calls[calls.size() - 2].substr(calls[calls.size() - 2].size() - 6), " 400,0");
    EXPECT_EQ(calls.back(), "lineTo 0,0");
}

} // namespace
} // namespace coreplayer
