/*
 * Runs hand-made drawing command lists through the converter and checks both the calls it makes
 * and the meshes it returns. The converter writes to a sink that logs its calls as text, and a
 * finished batch becomes a mesh holder that carries the sink's segment count and collects the
 * fills and strokes added to it. Records of whole paths and triangles go to an emitter, either one
 * that draws a marker line or the real replay. List coordinates enter in pixels and appear in the
 * log in twips, 20 to the pixel. Some tests call the fill factory or the cubic helpers directly,
 * without a conversion.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/display/CubicCurve.h"
#include "player/display/DrawingGeometryReplay.h"
#include "player/display/GpuDrawingConverter.h"
#include "player/display/GraphicsCommandList.h"
#include "tests/player/display/HeldBitmapData.h"

namespace coreplayer {
namespace {

using ::testing::ElementsAre;

// A mesh holder that keeps what it was given.
class RecordedMesh : public GpuMeshHolder {
public:
    explicit RecordedMesh(int32_t segments) : segments(segments) {}
    // A mesh is empty when its batch drew no segment, and the converter leaves such meshes out of
    // its result. The mesh counts asserted in the tests depend on this.
    bool empty() const override { return segments == 0; }
    // Index and object are pushed together, so fillIndices[i] is the number under which fills[i]
    // was added. Taking over the unique_ptr keeps the fill alive for the checks after the
    // conversion.
    void addFill(int32_t index, std::unique_ptr<GpuFill> fill) override
    {
        fillIndices.push_back(index);
        fills.push_back(std::move(fill));
    }
    // Pairs strokeIndices[i] with strokes[i] in the same way. Numbering begins at 1, since 0 in
    // the sink's log means that no stroke is set.
    void addStroke(int32_t index, std::unique_ptr<GpuStroke> stroke) override
    {
        strokeIndices.push_back(index);
        strokes.push_back(std::move(stroke));
    }

    int32_t segments;
    std::vector<int32_t> fillIndices;
    std::vector<int32_t> strokeIndices;
    std::vector<std::unique_ptr<GpuFill>> fills;
    std::vector<std::unique_ptr<GpuStroke>> strokes;
};

// Every call as text; a batch's mesh is empty when no segment was drawn.
class RecordingSink : public GpuPathSink {
public:
    // The segment count restarts here, so one sink can serve batch after batch while its log runs
    // on through all of them.
    void beginPath(bool closeFills, bool closeStrokes) override
    {
        log("begin " + std::to_string(closeFills) + " " + std::to_string(closeStrokes));
        segments = 0;
    }
    // The count is copied into the mesh now, because the next beginPath sets the sink's own back
    // to 0.
    std::unique_ptr<GpuMeshHolder> finishPath() override
    {
        log("finish");
        return std::make_unique<RecordedMesh>(segments);
    }
    void setFill(int32_t index, bool evenOdd) override
    {
        log("fill " + std::to_string(index) + (evenOdd ? " evenodd" : ""));
    }
    void setStroke(int32_t index) override { log("stroke " + std::to_string(index)); }
    void moveTo(int32_t x, int32_t y) override { log("move " + xy(x, y)); }
    void lineTo(int32_t x, int32_t y) override
    {
        // Lines that the converter adds to close a fill come through here too and count as
        // segments.
        ++segments;
        log("line " + xy(x, y));
    }
    void curveTo(int32_t cx, int32_t cy, int32_t ax, int32_t ay) override
    {
        ++segments;
        log("curve " + xy(cx, cy) + " " + xy(ax, ay));
    }

    static std::string xy(int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); }
    void log(const std::string& call) { calls.push_back(call); }
    // Counts the calls that start with the prefix; rfind from position 0 can match nowhere else. A
    // prefix also takes in longer numbers: "fill 2" would count "fill 20" as well, so it suits
    // tests with few fills.
    int32_t count(const std::string& prefix) const
    {
        int32_t n = 0;
        for (const std::string& call : calls)
            n += call.rfind(prefix, 0) == 0;
        return n;
    }

    std::vector<std::string> calls;
    // Lines and curves since the last beginPath. Moves add nothing, so a batch of moves alone
    // gives an empty mesh.
    int32_t segments = 0;
};

// Draws one marker line per call, to (-1, -1) for a path and (-2, -2) for triangles, so the log
// shows which callback ran and in which batch. The line counts as a segment, which keeps the
// batch's mesh from being empty.
class RecordingEmitter : public DrawingGeometryEmitter {
public:
    void emitPath(const PathStorage&, const uint8_t*, GpuPathSink& sink, const DrawingGeometryStyle&) override
    {
        sink.lineTo(-1, -1);
    }
    void emitTriangles(const PathStorage&, const uint8_t*, GpuPathSink& sink, const DrawingGeometryStyle&) override
    {
        sink.lineTo(-2, -2);
    }
};

// Bitmap fills bind script bitmap data, which lives on a player.
class GpuDrawingConverterTest : public PlayerFixture {
protected:
    void TearDown() override
    {
        // The list is a fixture member and outlives the test body, and its bitmap records still
        // hold references to bitmap data. They are released before the base class takes its
        // fixture down.
        list.clear(nullptr);
        PlayerFixture::TearDown();
    }

    // The log adds up in the shared sink, so a test that compares the whole log has to convert
    // once.
    GpuMeshList convert() { return GpuDrawingConverter::convert(list, sink, emitter); }

    GraphicsCommandList list{10};
    RecordingSink sink;
    RecordingEmitter emitter;
};

// The first fill starts at (0, 0) and its last point is (20, 20), so a line back to (0, 0) closes
// it. That line shifts the sink's position, hence the move to (20, 20), where the list's pen still
// is, before fill 2 is set. Ending the second fill closes it the same way, but there the fill is
// switched off before the move to (60, 20).
TEST_F(GpuDrawingConverterTest, OpenFillIsClosedBeforeEndFillAndBeforeTheNextFill)
{
    list.appendFill(nullptr, 0xff0000, false, 100);
    list.appendMoveTo(nullptr, 0, 0);
    list.appendLineTo(nullptr, 1, 0);
    list.appendLineTo(nullptr, 1, 1);
    list.appendFill(nullptr, 0x00ff00, false, 50);
    list.appendMoveTo(nullptr, 2, 0);
    list.appendLineTo(nullptr, 3, 0);
    list.appendLineTo(nullptr, 3, 1);
    list.appendEndFill(nullptr);
    const GpuMeshList meshes = convert();
    EXPECT_THAT(sink.calls, ElementsAre("begin 1 1", "move 0,0", "fill 1", "move 0,0", "line 20,0", "line 20,20", "line 0,0",
                                        "move 20,20", "fill 2", "move 40,0", "line 60,0", "line 60,20", "line 40,0",
                                        "fill 0 evenodd", "move 60,20", "finish"));
    ASSERT_EQ(meshes.size(), 1u);
    const auto& mesh = static_cast<const RecordedMesh&>(*meshes[0]);
    EXPECT_THAT(mesh.fillIndices, ElementsAre(1, 2));
    EXPECT_EQ(mesh.fills[0]->argb, 0xffff0000u);
    // Alpha is stored as percent times 255. Dividing 12750 by 100 gives 127.5, which is cut to
    // 127, or 0x7f.
    EXPECT_EQ(mesh.fills[1]->argb, 0x7f00ff00u) << "50 percent stored as 12750";
}

// With no end-fill record, the closing line has to come from the end of the conversion. No "fill
// 0" and no move back follow, since the batch finishes right after it.
TEST_F(GpuDrawingConverterTest, FillLeftOpenIsClosedAtTheEnd)
{
    list.appendFill(nullptr, 0, false, 100);
    list.appendMoveTo(nullptr, 0, 0);
    list.appendLineTo(nullptr, 1, 0);
    list.appendLineTo(nullptr, 1, 1);
    convert();
    EXPECT_THAT(sink.calls, ElementsAre("begin 1 1", "move 0,0", "fill 1", "move 0,0", "line 20,0", "line 20,20", "line 0,0", "finish"));
}

// The second "stroke 1" belongs to the move: the style record sets the stroke once, and a move
// under an active stroke sets it again. The NaN thickness means no line, so the stroke becomes 0
// and the move to (40, 0) comes alone.
TEST_F(GpuDrawingConverterTest, NoLineStyleEndsTheStrokeWithoutAnother)
{
    list.appendLineStyle(nullptr, 2, 0x0000ff, false, 0x20 | 0x280, 3 * 256, 100);
    list.appendMoveTo(nullptr, 0, 0);
    list.appendLineTo(nullptr, 1, 0);
    list.appendLineStyle(nullptr, std::numeric_limits<double>::quiet_NaN(), 0, false, 0, 0, 100);
    list.appendMoveTo(nullptr, 2, 0);
    list.appendLineTo(nullptr, 3, 0);
    const GpuMeshList meshes = convert();
    EXPECT_THAT(sink.calls, ElementsAre("begin 1 1", "stroke 1", "stroke 1", "move 0,0", "line 20,0", "stroke 0", "move 40,0",
                                        "line 60,0", "finish"));
    ASSERT_EQ(meshes.size(), 1u);
    const GpuStroke& stroke = *static_cast<const RecordedMesh&>(*meshes[0]).strokes.at(0);
    // 2 pixels are 40 twips, and the miter limit passes through unchanged as 3 * 256 = 768. The
    // flags give a miter joint and square caps at both ends.
    EXPECT_EQ(stroke.width, 40);
    EXPECT_EQ(stroke.miterLimit, 768);
    EXPECT_EQ(stroke.joint, GpuStroke::kMiterJoint);
    EXPECT_EQ(stroke.startCap, GpuStroke::kSquareCap);
    EXPECT_EQ(stroke.endCap, GpuStroke::kSquareCap);
    EXPECT_EQ(stroke.fill.argb, 0xff0000ffu);
}

// Each move starts a separate stroke, and a batch is cut after a bounded number of them. Stroke
// numbering starts again at 1 in the next batch, because a mesh has to carry the strokes it uses.
// The total of 2000 lines shows that no segment is lost or drawn twice at a cut.
TEST_F(GpuDrawingConverterTest, ThousandsOfSeparateStrokesArriveInSeveralMeshes)
{
    list.appendLineStyle(nullptr, 1, 0, false, 0, 0, 100);
    for (int32_t i = 0; i < 2000; ++i) {
        list.appendMoveTo(nullptr, i, 0);
        list.appendLineTo(nullptr, i, 10);
    }
    const GpuMeshList meshes = convert();
    EXPECT_GE(meshes.size(), 4u);
    for (const auto& mesh : meshes) {
        const auto& recorded = static_cast<const RecordedMesh&>(*mesh);
        EXPECT_LE(recorded.segments, GpuDrawingConverter::kMaxStrokeMoves + 2);
        EXPECT_THAT(recorded.strokeIndices, ElementsAre(1)) << "each batch carries the stroke again";
    }
    EXPECT_EQ(sink.count("line"), 2000);
}

// 1200 changes pass the limit of 512 twice, which gives two cuts and a third batch for the rest.
// The fills all draw something, so no batch is dropped as empty.
TEST_F(GpuDrawingConverterTest, ManyFillChangesUnderNoStrokeAreCutIntoBatches)
{
    for (int32_t i = 0; i < 1200; ++i) {
        list.appendFill(nullptr, i, false, 100);
        list.appendMoveTo(nullptr, 0, 0);
        list.appendLineTo(nullptr, 1, 0);
        list.appendLineTo(nullptr, 1, 1);
    }
    const GpuMeshList meshes = convert();
    ASSERT_EQ(meshes.size(), 3u) << "512 fill changes per batch";
    // The first mesh holds one fill more than the limit on changes, so storage sized from that
    // limit needs an extra place.
    EXPECT_EQ(static_cast<const RecordedMesh&>(*meshes[0]).fills.size(), 513u);
}

// The first cubic's control points lie evenly along its chord, so one quadratic is exact: its
// control is (3 * (100 + 200) - 0 - 300) / 4 = 150 pixels, or 3000 twips. The second swings far to
// both sides and reaches the limit of 32 pieces, which is five halvings.
TEST_F(GpuDrawingConverterTest, CubicBecomesOneQuadraticOnItsChordAndUpTo32WhenSharp)
{
    list.appendMoveTo(nullptr, 0, 0);
    list.appendCubicTo(nullptr, 100, 0, 200, 0, 300, 0);
    list.appendCubicTo(nullptr, 300, 30000, 0, -30000, 0, 0);
    convert();
    EXPECT_EQ(sink.count("curve"), 1 + 32);
    // calls[0] is the begin and calls[1] the move, so calls[2] is the first curve.
    EXPECT_EQ(sink.calls[2], "curve 3000,0 6000,0");
    EXPECT_EQ(sink.calls.back(), "finish");
    EXPECT_THAT(sink.calls[sink.calls.size() - 2], ::testing::EndsWith(" 0,0")) << "the last piece ends on the anchor";
}

TEST_F(GpuDrawingConverterTest, GentleCubicSplitsIntoEqualPiecesAtOneDepth)
{
    CubicApproximation pieces;
    MATRIX::setScaleFloat(pieces.measure, 1, 1);
    approximateCubic(CubicCurve{{0, 0}, {0, 100}, {100, 100}, {100, 0}}, 0, 1, pieces);
    // The raised control point strays by a sixth of the third difference
    // (200) over 8^depth: 4.2 at depth 1, 0.52 at depth 2, against 2.
    ASSERT_EQ(pieces.count, 4);
    EXPECT_EQ(pieces.fixedDepth, 2);
    for (int32_t i = 0; i < pieces.count; ++i) {
        // Piece i has to end where the curve itself is at (i + 1) / 4. For the first piece, t =
        // 0.25 gives (15.625, 56.25). Pieces of unequal length in t would miss these points.
        const float t = static_cast<float>(i + 1) / 4;
        const FloatPoint on = cubicPoint(CubicCurve{{0, 0}, {0, 100}, {100, 100}, {100, 0}}, t);
        EXPECT_NEAR(pieces.pieces[static_cast<size_t>(i)].anchor.x, on.x, 1e-3);
        EXPECT_NEAR(pieces.pieces[static_cast<size_t>(i)].anchor.y, on.y, 1e-3);
    }
}

// Five batches are begun and three meshes come back. Path and triangle records don't share a batch
// with ordinary drawing, so the batch before them is finished even with nothing in it, while two
// paths in a row do share one. A new batch sets fill 1 again, as it can't rely on an earlier
// batch's state. The moves that the list puts before such records leave no call in the log.
TEST_F(GpuDrawingConverterTest, PathRecordsGetBatchesOfTheirOwnWithTheFillAndStroke)
{
    const int32_t commands[] = {1, 2};
    const double coordinates[] = {0, 0, 5, 5};
    list.appendFill(nullptr, 0, false, 100);
    list.appendPath(nullptr, commands, 2, coordinates, 4, 0);
    list.appendPath(nullptr, commands, 2, coordinates, 4, 0);
    const double vertices[] = {0, 0, 1, 0, 0, 1};
    list.appendTriangles(nullptr, vertices, 6, nullptr, 0, nullptr, 0, 0);
    // An ordinary line after the triangles needs a batch of its own again, and the fill, still
    // open, is closed there by the line to (0, 0).
    list.appendLineTo(nullptr, 1, 1);
    const GpuMeshList meshes = convert();
    EXPECT_THAT(sink.calls,
                ElementsAre("begin 1 1", "move 0,0", "fill 1", "finish", "begin 1 1", "fill 1", "line -1,-1", "line -1,-1", "finish",
                            "begin 1 1", "fill 1", "finish", "begin 1 1", "fill 1", "line -2,-2", "finish", "begin 1 1", "fill 1",
                            "line 20,20", "line 0,0", "finish"));
    EXPECT_EQ(meshes.size(), 3u) << "batches that drew nothing are dropped";
}

// Path records replayed for real: the fill goes on for the triangle left
// open, whose closing line leaves the stroke, and off for the lone line
// and the move to (0, 0) that ends every stored path.
TEST_F(GpuDrawingConverterTest, PathRecordsReplayWithTheBatchesFillAndStroke)
{
    // Move, line, line, move, line: an open triangle through (100, 0) and (100, 100) twips, then a
    // lone line from (180, 180) to (180, 20).
    const int32_t commands[] = {1, 2, 2, 1, 2};
    const double coordinates[] = {0, 0, 5, 0, 5, 5, 9, 9, 9, 1};
    list.appendFill(nullptr, 0, false, 100);
    list.appendLineStyle(nullptr, 1, 0, false, 0, 0, 100);
    list.appendPath(nullptr, commands, 5, coordinates, 10, 1);
    DrawingGeometryReplay replay(10);
    GpuDrawingConverter::convert(list, sink, replay);
    EXPECT_THAT(sink.calls,
                ElementsAre("begin 1 1", "move 0,0", "fill 1", "stroke 1", "finish", "begin 1 1", "fill 1", "stroke 1",
                            "move 0,0", "fill 1 evenodd", "line 100,0", "line 100,100", "stroke 0", "line 0,0", "stroke 1",
                            "move 180,180", "fill 0 evenodd", "line 180,20", "move 0,0", "finish"));
}

// Each textured triangle's fill joins the batch's fills after the list's
// own, and the batch's mesh takes them all.
TEST_F(GpuDrawingConverterTest, TexturedTrianglesAddTheirFillsToTheBatch)
{
    const test::HeldBitmapData bitmap(*player, 0, 0);
    list.appendBitmapFill(nullptr, *bitmap, MATRIX(), false, false, false);
    // Twelve numbers are six points, so two triangles, and uvs gives each point a texture pair.
    // The list's bitmap fill takes index 1 and the triangles get 2 and 3.
    const double vertices[] = {0, 0, 1, 0, 0, 1, 1, 1, 2, 1, 1, 2};
    const double uvs[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    list.appendTriangles(nullptr, vertices, 12, nullptr, 0, uvs, 12, 0);
    DrawingGeometryReplay replay(10);
    const GpuMeshList meshes = GpuDrawingConverter::convert(list, sink, replay);
    EXPECT_EQ(sink.count("fill 2"), 1);
    EXPECT_EQ(sink.count("fill 3"), 1);
    ASSERT_EQ(meshes.size(), 1u);
    const auto& mesh = static_cast<const RecordedMesh&>(*meshes[0]);
    EXPECT_THAT(mesh.fillIndices, ElementsAre(1, 2, 3));
    // fills[2] was added under index 3, so this is the second triangle's fill.
    EXPECT_TRUE(mesh.fills[2]->perspective);
}

TEST_F(GpuDrawingConverterTest, GradientFillObjectsTakeKindSpreadFocusAndStops)
{
    const uint32_t colors[2] = {0xff0000, 0x0000ff};
    const double alphas[2] = {100, 50};
    const int32_t ratios[2] = {0, 255};
    MATRIX matrix;
    matrix.tx = 7;
    // In these rows the low nine flag bits are the focal position, signed and in 256ths: 128 gives
    // 0.5, and -128 & 0x1ff = 0x180 gives -0.5. 0x200 asks for linear RGB, 0x800 gives reflect and
    // 0x1000 repeat. The 0x1000 row comes out focal although its focal position is 0, while flags
    // of 0 give a plain radial.
    struct Case {
        bool linear;
        uint32_t flags;
        GpuFill::GradientKind kind;
        GpuFill::Spread spread;
        float focal;
        bool linearRgb;
    } cases[] = {
        {true, 0x800, GpuFill::kLinear, GpuFill::kReflect, 0, false},
        {false, 0, GpuFill::kRadial, GpuFill::kPad, 0, false},
        {false, 0x1000, GpuFill::kFocalRadial, GpuFill::kRepeat, 0, false},
        {false, 0x200 | 128, GpuFill::kFocalRadial, GpuFill::kPad, 0.5f, true},
        {false, 0x1ff & -128, GpuFill::kFocalRadial, GpuFill::kPad, -0.5f, false},
    };
    for (const Case& c : cases) {
        GraphicsCommandList one(10);
        one.appendGradientFill(nullptr, c.linear, 2, colors, alphas, ratios, matrix, c.flags, false);
        // makeFill works from a single record, so no sink or batch is involved. Each case has a
        // fresh list, which makes its gradient record 0.
        const std::unique_ptr<GpuFill> fill = GpuDrawingConverter::makeFill(one.record(0));
        EXPECT_EQ(fill->kind, GpuFill::kGradient);
        EXPECT_EQ(fill->gradientKind, c.kind) << c.flags;
        EXPECT_EQ(fill->spread, c.spread) << c.flags;
        EXPECT_EQ(fill->focalRatio, c.focal) << c.flags;
        EXPECT_EQ(fill->linearRgb, c.linearRgb) << c.flags;
        EXPECT_EQ(fill->matrix.tx, 7);
        EXPECT_EQ(fill->stopCount, 2);
        EXPECT_EQ(fill->colors[1], 0x7f0000ffu);
        EXPECT_EQ(fill->ratios[1], 255);
    }
}

TEST_F(GpuDrawingConverterTest, BitmapFillObjectsNameTheirBitmap)
{
    const test::HeldBitmapData bitmap(*player, 0, 0);
    MATRIX matrix;
    matrix.ty = 9;
    for (const bool clamp : {false, true}) {
        GraphicsCommandList one(10);
        // Clamping and smoothing get opposite values in both rounds, so swapping the two on the
        // way to the fill would fail. Repeat is the inverse of clamp.
        one.appendBitmapFill(nullptr, *bitmap, matrix, clamp, !clamp, false);
        const std::unique_ptr<GpuFill> fill = GpuDrawingConverter::makeFill(one.record(0));
        EXPECT_EQ(fill->kind, GpuFill::kBitmap);
        EXPECT_EQ(fill->bitmap, bitmap.get());
        EXPECT_EQ(fill->repeat, !clamp);
        EXPECT_EQ(fill->smooth, !clamp);
        EXPECT_EQ(fill->matrix.ty, 9);
    }
}

// The last argument of the gradient call assigns it to the line. It becomes a new stroke, number
// 2, instead of changing stroke 1, and neither a fill call nor a closing line appears. The move
// then repeats the stroke in force.
TEST_F(GpuDrawingConverterTest, LineGradientFillsTheStrokeInsteadOfOpeningAFill)
{
    const uint32_t colors[2] = {0xff0000, 0x0000ff};
    const double alphas[2] = {100, 100};
    const int32_t ratios[2] = {0, 255};
    list.appendLineStyle(nullptr, 1, 0, false, 0, 0, 100);
    list.appendGradientFill(nullptr, true, 2, colors, alphas, ratios, MATRIX{}, 0, true);
    list.appendMoveTo(nullptr, 0, 0);
    list.appendLineTo(nullptr, 1, 0);
    const GpuMeshList meshes = convert();
    EXPECT_THAT(sink.calls, ElementsAre("begin 1 1", "stroke 1", "stroke 2", "stroke 2", "move 0,0", "line 20,0", "finish"));
    const auto& mesh = static_cast<const RecordedMesh&>(*meshes.at(0));
    EXPECT_EQ(mesh.strokes.at(1)->fill.kind, GpuFill::kGradient);
}

// A no-fill record stores white as its colour, so the converter has to go by the record's flag.
// The old fill is closed and switched off, and after the move back to (20, 0) the last line is
// drawn without a fill. No fill object is made for the record, so the mesh keeps just one.
TEST_F(GpuDrawingConverterTest, NoFillRecordEndsTheFillInsteadOfPaintingWhite)
{
    list.appendFill(nullptr, 0x123456, false, 100);
    list.appendMoveTo(nullptr, 0, 0);
    list.appendLineTo(nullptr, 1, 0);
    list.appendFill(nullptr, -1, true, 100);
    list.appendLineTo(nullptr, 1, 1);
    const GpuMeshList meshes = convert();
    EXPECT_THAT(sink.calls, ElementsAre("begin 1 1", "move 0,0", "fill 1", "move 0,0", "line 20,0", "line 0,0", "fill 0 evenodd",
                                        "move 20,0", "line 20,20", "finish"));
    EXPECT_EQ(static_cast<const RecordedMesh&>(*meshes.at(0)).fills.size(), 1u);
}

TEST(CubicCurve, BoundsReachTheExtremesBetweenTheEnds)
{
    // Rows as make_cubic_bounds.py beside this file prints them: each cubic
    // sampled at 400,001 points, the extremes rounded to the nearest twip.
    struct Case {
        CubicCurve cubic;
        // In the order xmin, xmax, ymin, ymax. In the first row y is 300 * t * (1 - t), which
        // peaks at 75 for t = 1/2, below the control points at 100.
        SRECT expected;
    } cases[] = {
        {{{0, 0}, {0, 100}, {100, 100}, {100, 0}}, SRECT{0, 100, 0, 75}},
        {{{0, 0}, {0, 0}, {0, 0}, {10, 20}}, SRECT{0, 10, 0, 20}},
        // Extremes inside on both axes (-8.5005, 38.5005, -6.1417, 96.1417).
        {{{0, 0}, {120, -40}, {-90, 130}, {30, 90}}, SRECT{-9, 39, -6, 96}},
        {{{0, 0}, {100, 0}, {-100, 100}, {0, 100}}, SRECT{-29, 29, 0, 100}},
        // The derivative's leading term vanishes: one linear root at t = 1/2.
        {{{0, 0}, {40, 0}, {40, 0}, {0, 0}}, SRECT{0, 30, 0, 0}},
    };
    for (const Case& c : cases) {
        FloatRect bounds;
        cubicBounds(c.cubic, bounds);
        // Rounding comes after the extremes are found, so -8.5005 becomes -9 and 38.5005 becomes
        // 39.
        const SRECT rounded = roundedRect(bounds);
        EXPECT_EQ(rounded.xmin, c.expected.xmin);
        EXPECT_EQ(rounded.xmax, c.expected.xmax);
        EXPECT_EQ(rounded.ymin, c.expected.ymin);
        EXPECT_EQ(rounded.ymax, c.expected.ymax);
    }
}

} // namespace
} // namespace coreplayer
