// A drawing list replayed into edges and fills: where fills open and close,
// which colours strokes, paths and triangles get, and what masks, clip
// layers and scale-9 grids make of it. Under the identity matrix device
// units are twips; points are tested against the built edges.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/display/DisplayList.h"
#include "player/display/DrawingEdgeReplay.h"
#include "player/display/EdgeBuilder.h"
#include "player/display/GraphicsCommandList.h"
#include "player/display/Scale9Mapping.h"
#include "player/display/ShapeEdgeWalk.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "tests/player/display/HeldBitmapData.h"
#include "tests/player/display/TestMatrices.h"

namespace coreplayer {
namespace {

// Twips in a pixel. The tests give points in pixels, so (8, 2) is tested at 160, 40.
constexpr int32_t kReplayPx = 20;
constexpr int32_t kEvenOddCode = 1;
constexpr int32_t kNonZeroCode = 2;

// Owns the two chains that a replay builds, edges and fills. They come back as bare heads, so the
// fixture frees them itself, before each new replay and at the end.
class DrawingEdgeReplayTest : public PlayerFixture {
protected:
    void TearDown() override
    {
        // The edges are given back through the player, so this has to come before the base class
        // teardown.
        releaseBuilt();
        list.clear(nullptr);
        PlayerFixture::TearDown();
    }
    void releaseBuilt()
    {
        EdgeBuilder::freeEdges(*player, edges);
        while (RColor* fill = fills) {
            fills = fill->nextInList();
            delete fill;
        }
    }

    // The list replayed afresh under the identity matrix.
    void replay(const GraphicsCommandList& list, const std::function<void(DrawingEdgeReplay::Settings&)>& adjust = {})
    {
        // New edges are put in front of whatever the head holds, so the old chain must go first or
        // its hits would count for the new drawing.
        releaseBuilt();
        DrawingEdgeReplay::Settings settings;
        MATRIX::setIdentity(settings.matrix, player);
        settings.swfVersion = 10;
        if (adjust)
            adjust(settings);
        DrawingEdgeReplay(player, &edges, &fills, settings).replay(list);
    }
    bool hits(double x, double y) const
    {
        return REdge::hitTest(edges, fills, SPOINT{int32_t(std::lround(x * kReplayPx)), int32_t(std::lround(y * kReplayPx))});
    }
    int32_t fillCount() const
    {
        int32_t n = 0;
        for (const RColor* fill = fills; fill; fill = fill->nextInList())
            ++n;
        return n;
    }
    // The colours that edges really use, each counted once. fillCount counts the chain instead,
    // which also holds colours without an edge, such as that of a line style with nothing drawn.
    std::set<const RColor*> edgeFills() const
    {
        std::set<const RColor*> used;
        for (const REdge* edge = edges; edge; edge = edge->next)
            used.insert(edge->fill0);
        return used;
    }
    // Draws three sides only; the fourth is left to the open fill, which closes the subpath back
    // to its start.
    static void square(GraphicsCommandList& list, double x0, double y0, double x1, double y1)
    {
        list.appendMoveTo(nullptr, x0, y0);
        list.appendLineTo(nullptr, x1, y0);
        list.appendLineTo(nullptr, x1, y1);
        list.appendLineTo(nullptr, x0, y1);
    }

    GraphicsCommandList list{10};
    REdge* edges = nullptr;
    RColor* fills = nullptr;
};

TEST_F(DrawingEdgeReplayTest, FillsCloseBackToWhereTheirSubpathStarted)
{
    struct Case {
        const char* name;
        std::function<void(GraphicsCommandList&)> draw;
        std::vector<std::pair<double, double>> inside, outside;
    };
    // The points lie on both sides of the closing line. A triangle over (0, 0), (10, 0) and (10,
    // 10) closes along its diagonal, so (8, 2) is inside and (2, 8) outside.
    const Case cases[] = {
        {"a fill never ended",
         [](GraphicsCommandList& l) {
             l.appendFill(nullptr, 0xff0000, false, 100);
             l.appendMoveTo(nullptr, 0, 0);
             l.appendLineTo(nullptr, 10, 0);
             l.appendLineTo(nullptr, 10, 10);
         },
         {{8, 2}},
         {{2, 8}, {12, 5}}},
        {"a move inside an open fill closes the subpath before it",
         [](GraphicsCommandList& l) {
             l.appendFill(nullptr, 0xff0000, false, 100);
             l.appendMoveTo(nullptr, 0, 0);
             l.appendLineTo(nullptr, 10, 0);
             l.appendLineTo(nullptr, 10, 10);
             // The move closes the first triangle and draws nothing between the two, so (15, 2) in
             // the gap must not hit.
             l.appendMoveTo(nullptr, 20, 0);
             l.appendLineTo(nullptr, 30, 0);
             l.appendLineTo(nullptr, 30, 10);
             l.appendEndFill(nullptr);
         },
         {{8, 2}, {28, 2}},
         {{15, 2}, {22, 8}}},
        {"a new fill closes the one before and starts at the pen",
         [](GraphicsCommandList& l) {
             l.appendFill(nullptr, 0xff0000, false, 100);
             l.appendMoveTo(nullptr, 0, 0);
             l.appendLineTo(nullptr, 10, 0);
             l.appendLineTo(nullptr, 10, 10);
             // The pen stands at (10, 10), so the second triangle is that point with (20, 10) and
             // (20, 20).
             l.appendFill(nullptr, 0x0000ff, false, 100);
             l.appendLineTo(nullptr, 20, 10);
             l.appendLineTo(nullptr, 20, 20);
         },
         {{8, 2}, {18, 12}},
         {{2, 8}, {12, 18}}},
        {"a no-fill colour opens nothing",
         [](GraphicsCommandList& l) {
             l.appendFill(nullptr, -1, true, 100);
             square(l, 0, 0, 10, 10);
         },
         {},
         {{5, 5}}},
        {"segments before the fill stay out of it",
         [](GraphicsCommandList& l) {
             // If this first line counted as part of the fill, the outline would start at (0, 0)
             // and its closing line from (10, 20) would take in (2, 5). The fill starts at the pen
             // instead, at (0, 10).
             l.appendMoveTo(nullptr, 0, 0);
             l.appendLineTo(nullptr, 0, 10);
             l.appendFill(nullptr, 0xff0000, false, 100);
             l.appendLineTo(nullptr, 10, 10);
             l.appendLineTo(nullptr, 10, 20);
             l.appendEndFill(nullptr);
         },
         {{8, 12}},
         {{2, 5}}},
    };
    for (const Case& c : cases) {
        GraphicsCommandList drawn(10);
        c.draw(drawn);
        replay(drawn);
        for (auto [x, y] : c.inside)
            EXPECT_TRUE(hits(x, y)) << c.name << " at " << x << "," << y;
        for (auto [x, y] : c.outside)
            EXPECT_FALSE(hits(x, y)) << c.name << " at " << x << "," << y;
    }
}

TEST_F(DrawingEdgeReplayTest, LineColoursTakeTheirStyleAlphaAndColourTransform)
{
    list.appendLineStyle(nullptr, 2, 0x336699, false, 0, 0, 100);
    replay(list);
    ASSERT_EQ(fillCount(), 1);
    EXPECT_EQ(fills->blend(), RColor::kOpaque);
    EXPECT_EQ(fills->color().red, 0x33);
    EXPECT_EQ(fills->color().alpha, 255);

    list.clear(nullptr);
    list.appendLineStyle(nullptr, 2, 0x336699, false, 0, 0, 50);
    replay(list);
    ASSERT_EQ(fillCount(), 1);
    EXPECT_EQ(fills->blend(), RColor::kTransparent);
    // Half of 255 is cut down to 127. Blue is then scaled by 128 out of 256: 0x99 is 153, and 153
    // * 128 >> 8 is 76.
    EXPECT_EQ(fills->color().alpha, 127);
    EXPECT_EQ(fills->color().blue, (128 * 0x99) >> 8) << "premultiplied";

    ColorTransform halfRed;
    halfRed.red.multiplier = 128;
    halfRed.flags = 1;
    list.clear(nullptr);
    list.appendLineStyle(nullptr, 2, 0xff0000, false, 0, 0, 100);
    replay(list, [&](DrawingEdgeReplay::Settings& s) { s.colorTransform = &halfRed; });
    // The multiplier of 128 halves a full red: 255 * 128 >> 8 is 127, which is 0x7f.
    EXPECT_EQ(fills->color().red, 0x7f);
}

TEST_F(DrawingEdgeReplayTest, StrokesEndAtANoLineStyleAndStayOutOfMasksAndClipLayers)
{
    list.appendFill(nullptr, 0xff0000, false, 100);
    square(list, 0, 0, 10, 10);
    list.appendEndFill(nullptr);
    // Width 4 reaches 2 to each side of the centre line, so (30, 0.5) falls on the stroke.
    list.appendLineStyle(nullptr, 4, 0x000000, false, 0, 0, 100);
    list.appendMoveTo(nullptr, 20, 0);
    list.appendLineTo(nullptr, 40, 0);
    // A width of NAN turns the line off. The next line is still recorded, but (40, 10) on it must
    // not hit.
    list.appendLineStyle(nullptr, NAN, 0, false, 0, 0, 100);
    list.appendLineTo(nullptr, 40, 20);

    replay(list);
    EXPECT_TRUE(hits(5, 5));
    EXPECT_TRUE(hits(30, 0.5)) << "stroked";
    EXPECT_FALSE(hits(40, 10)) << "after the line went off";
    EXPECT_EQ(fillCount(), 2) << "the fill and the line's colour";

    // Neither the stroke's edges nor its colour may be built, so one of the two fills is left. The
    // clip layer below drops the stroke as well, and turns the remaining fill into a clip colour.
    replay(list, [](DrawingEdgeReplay::Settings& s) { s.fillsOnly = true; });
    EXPECT_TRUE(hits(5, 5));
    EXPECT_FALSE(hits(30, 0.5));
    EXPECT_EQ(fillCount(), 1);

    replay(list, [](DrawingEdgeReplay::Settings& s) { s.clipLayer = true; });
    EXPECT_TRUE(hits(5, 5));
    EXPECT_FALSE(hits(30, 0.5));
    ASSERT_EQ(fillCount(), 1);
    EXPECT_EQ(fills->kind(), RColor::kClip);
}

// Two squares of one direction overlapping from 10 to 20, drawn by drawPath
// after a square drawn by segments under the same fill.
TEST_F(DrawingEdgeReplayTest, PathsFillByTheirWindingWithColoursOfTheirOwn)
{
    // Here 1 is a move and 2 a line, each taking one coordinate pair, so eight commands use
    // sixteen numbers. Neither square has a closing line.
    const int32_t commands[] = {1, 2, 2, 2, 1, 2, 2, 2};
    const double coordinates[] = {0, 0, 20, 0, 20, 20, 0, 20, 10, 10, 30, 10, 30, 30, 10, 30};
    for (const int32_t winding : {kEvenOddCode, kNonZeroCode}) {
        SCOPED_TRACE(winding == kEvenOddCode ? "even-odd" : "non-zero");
        list.clear(nullptr);
        list.appendFill(nullptr, 0xff0000, false, 100);
        square(list, 40, 0, 50, 10);
        list.appendPath(nullptr, commands, 8, coordinates, 16, winding);
        replay(list);
        EXPECT_TRUE(hits(5, 5));
        // (15, 15) lies in both squares, which run in the same direction, so it is enclosed twice.
        // Two is even, so even-odd leaves it out, while non-zero keeps it.
        EXPECT_EQ(hits(15, 15), winding == kNonZeroCode);
        EXPECT_TRUE(hits(45, 5)) << "the segments' square, closed by the path's separator";
        EXPECT_EQ(edgeFills().size(), 2u) << "the path's edges have a colour of their own";
    }

    // A second path of the same rule continues the first with its colours.
    list.clear(nullptr);
    list.appendFill(nullptr, 0xff0000, false, 100);
    list.appendPath(nullptr, commands, 4, coordinates, 8, kEvenOddCode);
    // The offsets of 4 commands and 8 numbers select the second square. Were the two paths filled
    // apart, (15, 15) would hit; as one even-odd fill they cancel there.
    list.appendPath(nullptr, commands + 4, 4, coordinates + 8, 8, kEvenOddCode);
    replay(list);
    EXPECT_EQ(edgeFills().size(), 1u);
    EXPECT_FALSE(hits(15, 15)) << "one even-odd fill over both";
}

TEST_F(DrawingEdgeReplayTest, TrianglesFillEachTriangleApartAndStrokeEachOutline)
{
    // Two triangles with their right angles at (0, 0) and (5, 5). (3, 3) is only in the first, (7,
    // 7) is in both, and (25, 25) lies beyond the long side of each.
    const double vertices[] = {0, 0, 20, 0, 0, 20, 5, 5, 30, 5, 5, 30};
    list.appendFill(nullptr, 0x00ff00, false, 100);
    list.appendTriangles(nullptr, vertices, 12, nullptr, 0, nullptr, 0, 0);
    list.appendLineTo(nullptr, 40, 0);
    list.appendLineTo(nullptr, 40, 10);
    replay(list);
    EXPECT_TRUE(hits(3, 3));
    EXPECT_TRUE(hits(7, 7)) << "overlapping triangles add up instead of cancelling";
    EXPECT_FALSE(hits(25, 25));
    EXPECT_TRUE(hits(39, 5)) << "drawn after the triangles, from the pen they left";
    EXPECT_EQ(edgeFills().size(), 3u) << "a fill per triangle, and the fill drawn after them";

    list.clear(nullptr);
    list.appendLineStyle(nullptr, 2, 0, false, 0, 0, 100);
    // Six numbers take the first triangle only. With no fill open, (10, 0) hits the stroke along
    // its upper side, while (5, 5) within it stays empty.
    list.appendTriangles(nullptr, vertices, 6, nullptr, 0, nullptr, 0, 0);
    replay(list);
    EXPECT_TRUE(hits(10, 0)) << "an outline without a fill";
    EXPECT_FALSE(hits(5, 5));
}

TEST_F(DrawingEdgeReplayTest, GradientFillsAndScale9GridsBuildAsShapesDo)
{
    const uint32_t colors[2] = {0xff0000, 0x0000ff};
    const double alphas[2] = {100, 100};
    const int32_t ratios[2] = {0, 255};
    MATRIX box;
    MATRIX::setIdentity(box, player);
    // true makes this gradient the fill; the later one, with false, paints the line, and the line
    // style's own colour stays in the chain. That gives two gradients and one solid colour.
    list.appendGradientFill(nullptr, true, 2, colors, alphas, ratios, box, 0, false);
    square(list, 0, 0, 10, 10);
    list.appendLineStyle(nullptr, 1, 0, false, 0, 0, 100);
    list.appendGradientFill(nullptr, false, 2, colors, alphas, ratios, box, 0, true);
    list.appendLineTo(nullptr, 0, 0);
    replay(list);
    std::set<uint8_t> kinds;
    for (const RColor* fill = fills; fill; fill = fill->nextInList())
        kinds.insert(fill->kind());
    EXPECT_EQ(kinds, (std::set<uint8_t>{RColor::kGradient, RColor::kSolid}))
        << "the fill, the line's colour and the gradient that fills its strokes";
    EXPECT_EQ(fillCount(), 3);
    EXPECT_TRUE(hits(5, 5));

    Scale9Mapping grid;
    MATRIX identity;
    MATRIX::setIdentity(identity, player);
    grid.init(player, identity);
    replay(list, [&](DrawingEdgeReplay::Settings& s) { s.mapping = &grid; });
    std::set<uint16_t> tags;
    for (const REdge* edge = edges; edge; edge = edge->next)
        tags.insert(edge->tag);
    EXPECT_EQ(tags, (std::set<uint16_t>{ShapeEdgeWalk::kMappedTag, ShapeEdgeWalk::kUnmappedTag}));
}

TEST_F(DrawingEdgeReplayTest, BitmapFillsAndTexturedTrianglesFillWithTheirBitmap)
{
    const test::HeldBitmapData core(*player, 4, 4);
    // The scale of 20 gives each bitmap pixel 20 twips, the size of one pixel in the test's
    // points.
    list.appendBitmapFill(nullptr, *core, test::floatMatrix(20, 0, 0, 20), false, true, false);
    square(list, 0, 0, 10, 10);
    const double vertices[] = {20, 0, 40, 0, 20, 20};
    const double uvt[] = {0, 0, 1, 0, 0, 1};
    list.appendTriangles(nullptr, vertices, 6, nullptr, 0, uvt, 6, 0);
    replay(list);
    EXPECT_TRUE(hits(5, 5));
    EXPECT_TRUE(hits(25, 5));
    std::set<uint8_t> kinds;
    for (const RColor* fill : edgeFills())
        kinds.insert(fill->kind());
    EXPECT_EQ(kinds, (std::set<uint8_t>{RColor::kBitmap, RColor::kTriangleBitmap}));
}

TEST_F(DrawingEdgeReplayTest, ARecordedStrokeIsItsCentreLineTaggedWithItsWidth)
{
    // Width 3 is 60 twips, the tag expected on both edges. No outline is built around the stroke,
    // so two segments give just two edges.
    list.appendLineStyle(nullptr, 3, 0x0000ff, false, 0, 0, 100);
    list.appendMoveTo(nullptr, 0, 0);
    list.appendLineTo(nullptr, 10, 5);
    list.appendCurveTo(nullptr, 15, 0, 20, 5);
    DisplayList* recording = hold(DisplayList::create(player));
    recording->setRecordingDrawing(true);
    replay(list, [&](DrawingEdgeReplay::Settings& s) {
        s.displayList = recording;
        s.recording = true;
    });
    recording->setRecordingDrawing(false);
    // Edges are prepended: the last drawn comes first, each as drawn.
    std::vector<std::string> built;
    for (const REdge* e = edges; e; e = e->next)
        built.push_back(std::to_string(e->x1) + "," + std::to_string(e->y1) + (e->isLine ? " L " : " Q ")
                        + std::to_string(e->x2) + "," + std::to_string(e->y2) + " rule " + std::to_string(e->rule)
                        + " tag " + std::to_string(e->tag) + (e->fill0 == fills ? " line" : " other"));
    // The text holds end points in twips, so (10, 5) reads 200,100. The curve's control point at
    // (15, 0) is not printed and so not checked.
    EXPECT_EQ(built, (std::vector<std::string>{"200,100 Q 400,100 rule 2 tag 60 line",
                                               "0,0 L 200,100 rule 2 tag 60 line"}));
}

} // namespace
} // namespace coreplayer
