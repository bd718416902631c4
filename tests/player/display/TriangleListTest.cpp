// Triangle lists drawn in software: which triangles reach the edge builder
// and the stroker, with which fills, and what the list's fill is afterwards.

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/display/EdgeBuilder.h"
#include "player/display/LineStroker.h"
#include "player/display/PathEdges.h"
#include "player/display/PathStorage.h"
#include "player/display/StrokeBuilder.h"
#include "player/display/TriangleList.h"
#include "player/display/TriangleListDrawing.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"

namespace coreplayer {
namespace {

// Draws triangle lists in software through drawTriangleList and looks at the result in three ways:
// the sides a recording stroker received, the fills that the built REdge chain points at, and
// finished pixels. The fixture stores a list, draws it with listFill as its fill, and leaves edges
// in chain and fills in the owner, so both can be read afterwards. Strokes pile up over successive
// draws until a test clears them. The two pixel tests bypass draw, run the edges through a
// RasterContext of their own, and compare with a formula or with cairo.
std::string triangleSide(const CURVE& c)
{
    return std::to_string(c.anchor1.x) + "," + std::to_string(c.anchor1.y) + ">" + std::to_string(c.anchor2.x) + ","
           + std::to_string(c.anchor2.y);
}

// Each stroke as its sides, with the width it was started with.
class TriangleStrokes : public LineStroker {
public:
    void setLineFlags(uint32_t, int32_t) override {}
    // Starts a new entry, which the segment and finish calls then extend through strokes.back(),
    // so it has to come first for each stroke.
    void setLineStyle(int32_t width, RColor*) override { strokes.push_back(std::to_string(width) + ":"); }
    void addSegment(const CURVE& segment) override { strokes.back() += " " + triangleSide(segment); }
    void finishStroke() override { strokes.back() += " ."; }
    std::vector<std::string> strokes;
};

// Untextured triangles get solid copies of the list's colour.
class TestTriangleOwner : public TriangleFillOwner {
public:
    ~TestTriangleOwner() override
    {
        while (chain) {
            RColor* next = chain->nextInList();
            delete chain;
            chain = next;
        }
    }
    RasterContext* rasterContext() override { return context; }
    // Ignores the fill it is given and hands out one fixed colour, so tests tell copies apart by
    // address. A copy goes to the front of the chain, newest first, and takes the counter's value
    // as its depth key before the counter moves on.
    RColor* copyFill(RColor&) override
    {
        auto* fill = new RColor;
        fill->setSolid(nullptr, 10, 20, 30, 255);
        fill->setNextInList(chain);
        chain = fill;
        fill->setDepthKey(counter++);
        ++copies;
        return fill;
    }
    RColor*& fillChain() override { return chain; }
    int32_t& ordinal() override { return counter; }

    RasterContext* context = nullptr;
    RColor* chain = nullptr;
    int32_t counter = 0;
    int32_t copies = 0;
};

class TriangleListTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        listFill.setSolid(nullptr, 200, 100, 50, 255);
        context.beginPaint(nullptr, nullptr, 4);
        // Rows of 64 bytes hold 16 pixels of 4 bytes, and 16 rows of them fill the 256 words of
        // destination.
        context.attachDestination(reinterpret_cast<uint8_t*>(destination.data()), 64, 16, kDestinationAlpha32);
        owner.context = &context;
    }

    void TearDown() override
    {
        // Edges are freed through the player, so this comes before the base class tears its part
        // down.
        EdgeBuilder::freeEdges(*player, chain);
        PlayerFixture::TearDown();
    }

    // Vertices and indices as the drawing API stores them (twips), texture
    // values as given.
    TriangleRange store(const std::vector<float>& vertices, const std::vector<int32_t>& indices = {},
                        const std::vector<float>& uvt = {}, int32_t culling = 0)
    {
        TriangleRange range;
        range.culling = culling;
        std::memcpy(storage.appendData(uint32_t(vertices.size()), range.vertexFirst, range.vertexEnd),
                    vertices.data(), vertices.size() * sizeof(float));
        if (!indices.empty()) {
            std::memcpy(storage.appendCommands(uint32_t(indices.size()), range.indexFirst, range.indexEnd),
                        indices.data(), indices.size() * sizeof(int32_t));
        }
        if (!uvt.empty()) {
            std::memcpy(storage.appendExtra(uint32_t(uvt.size()), range.uvtFirst, range.uvtEnd), uvt.data(),
                        uvt.size() * sizeof(float));
        }
        return range;
    }

    // Draws with the identity matrix, so stored coordinates reach the strokers unchanged. The
    // second builder and stroker are connected only when there is a projection, and their width of
    // 5 against 3 shows in the recorded text which outline a stroke belongs to.
    void draw(const TriangleRange& range, const PathProjection* projection = nullptr)
    {
        EdgeBuilder builder(player, nullptr, &chain);
        builder.fill0 = &listFill;
        TriangleTargets targets;
        targets.fill = &builder;
        targets.stroker = &strokes;
        targets.strokeWidth = 3;
        EdgeBuilder second(player, nullptr, &secondChain);
        second.fill0 = &listFill;
        if (projection) {
            targets.secondFill = &second;
            targets.secondStroker = &secondStrokes;
            targets.secondStrokeWidth = 5;
        }
        drawTriangleList(storage, range, MATRIX{}, projection, targets, owner);
        EXPECT_EQ(builder.fill0, &listFill) << "the list's fill is the builder's again";
        EXPECT_EQ(second.fill0, &listFill);
        EdgeBuilder::freeEdges(*player, secondChain);
    }

    // Compares pointers, not colours: the edges of one triangle share a fill and collapse to one
    // entry, while two copies of equal colour stay two.
    std::set<const RColor*> edgeFills() const
    {
        std::set<const RColor*> fills;
        for (const REdge* edge = chain; edge; edge = edge->next)
            fills.insert(edge->fill0);
        return fills;
    }

    std::vector<uint32_t> destination = std::vector<uint32_t>(256, 0);
    RasterContext context;
    PathStorage storage{nullptr};
    RColor listFill;
    TestTriangleOwner owner;
    TriangleStrokes strokes;
    TriangleStrokes secondStrokes;
    REdge* chain = nullptr;
    REdge* secondChain = nullptr;
};

TEST_F(TriangleListTest, SevenVerticesWithoutIndicesDrawTwoTriangles)
{
    draw(store({0, 0, 40, 0, 0, 40, 80, 0, 120, 0, 80, 40, 200, 200}));
    EXPECT_EQ(strokes.strokes, (std::vector<std::string>{"3: 0,0>40,0 40,0>0,40 0,40>0,0 .",
                                                         "3: 80,0>120,0 120,0>80,40 80,40>80,0 ."}));
    EXPECT_EQ(owner.copies, 2);
    EXPECT_EQ(edgeFills().size(), 2u) << "each triangle fills with its own copy";
    EXPECT_EQ(edgeFills().count(&listFill), 0u);
}

TEST_F(TriangleListTest, AnIndexNamingNoVertexEndsTheList)
{
    const std::vector<float> square{0, 0, 40, 0, 40, 40, 0, 40};
    // The last three indices are valid, but the list has ended at the third triangle, so they draw
    // nothing.
    draw(store(square, {0, 1, 2, 0, 2, 3, 0, 4, 1, 1, 2, 3}));
    ASSERT_EQ(strokes.strokes.size(), 2u) << "index 4 of 4 vertices stops the list there";
    EXPECT_EQ(strokes.strokes[1], "3: 0,0>40,40 40,40>0,40 0,40>0,0 .");
    strokes.strokes.clear();
    draw(store(square, {0, 1, -1, 0, 2, 3}));
    EXPECT_TRUE(strokes.strokes.empty()) << "nor does a negative index";
}

TEST_F(TriangleListTest, CullingKeepsTrianglesTurningOneWay)
{
    // (0,0), (0,1), (1,1) turns -1 under the cross product, (0,0), (1,0),
    // (1,1) turns 1.
    const std::vector<float> vertices{0, 0, 0, 20, 20, 20, 0, 0, 20, 0, 20, 20};
    const std::string first = "3: 0,0>0,20 0,20>20,20 20,20>0,0 .";
    const std::string second = "3: 0,0>20,0 20,0>20,20 20,20>0,0 .";
    const struct {
        int32_t culling;
        std::vector<std::string> drawn;
    } cases[] = {{1, {first}}, {-1, {second}}, {0, {first, second}}};
    // From the first corner, (0,20) and (20,20) give 0 * 20 - 20 * 20 = -400, which culling 1
    // keeps; (20,0) and (20,20) give 400, which -1 keeps. Culling 0 drops neither.
    for (const auto& c : cases) {
        strokes.strokes.clear();
        draw(store(vertices, {}, {}, c.culling));
        EXPECT_EQ(strokes.strokes, c.drawn) << c.culling;
    }
}

TEST_F(TriangleListTest, TextureValuesOfAnotherCountAreIgnored)
{
    SBitmapCore core;
    ASSERT_TRUE(core.createBits(bmArgb32, 4, 4, nullptr, false, true));
    // A bitmap fill makes sure that the count alone, 5 values where 3 vertices need 6 or 9, turns
    // the texture off.
    listFill.setBitmap(nullptr, &core, MATRIX{}, true, false);
    const TriangleRange range = store({0, 0, 40, 0, 0, 40}, {}, {0, 0, 1, 0, 0});
    EXPECT_EQ(TriangleWalk(storage, range).uvtComponents(), 0);
    draw(range);
    EXPECT_EQ(owner.copies, 1) << "drawn as an untextured triangle";
    EXPECT_EQ(strokes.strokes.size(), 1u);
    listFill.releasePrepared();
}

TEST_F(TriangleListTest, TexturedListOverASolidFillDrawsNothing)
{
    // Six values are valid pairs, so the list counts as textured, and listFill is still the solid
    // from SetUp. Neither outline nor interior is drawn, unlike a list whose texture values are
    // ignored.
    draw(store({0, 0, 40, 0, 0, 40}, {}, {0, 0, 1, 0, 0, 1}));
    EXPECT_TRUE(strokes.strokes.empty());
    EXPECT_EQ(chain, nullptr);
    EXPECT_EQ(owner.copies, 0);
}

TEST_F(TriangleListTest, TexturedTrianglesGetTheirOwnMappedBitmapFills)
{
    SBitmapCore core;
    // Unequal sides keep the two limits apart: maxU is 5 - 1 = 4 and maxV is 3 - 1 = 2.
    ASSERT_TRUE(core.createBits(bmArgb32, 5, 3, nullptr, false, true));
    listFill.setBitmap(nullptr, &core, MATRIX{}, false, false);
    // A start other than 0 shows that the keys continue the owner's numbering: 7 and 8 are used
    // and 9 is left for the next.
    owner.counter = 7;
    // Device units at factor 4: the first triangle spans 10 x 10 pixels.
    draw(store({0, 0, 40, 0, 0, 40, 40, 40}, {0, 1, 2, 1, 3, 2}, {0, 0, 2, 1, 0, 1, 0, 1, 1, 1, 1, 1}));
    ASSERT_NE(owner.chain, nullptr);
    const RColor* newest = owner.chain;
    const RColor* oldest = newest->nextInList();
    ASSERT_NE(oldest, nullptr);
    EXPECT_EQ(oldest->nextInList(), nullptr);
    EXPECT_EQ(edgeFills(), (std::set<const RColor*>{newest, oldest}));
    for (const RColor* fill : {newest, oldest}) {
        EXPECT_EQ(fill->kind(), RColor::kTriangleBitmap);
        // The fills come back from drawing already prepared, which is why they are released one by
        // one at the end.
        EXPECT_TRUE(fill->prepared());
    }
    EXPECT_EQ(oldest->depthKey(), 7);
    EXPECT_EQ(newest->depthKey(), 8);
    EXPECT_EQ(owner.counter, 9);
    // u * t runs from 0 to 1 across 10 pixels, with t from 2 to 1: the
    // repeated layout keeps u * t in 1/65536 of the bitmap.
    const TriangleMapping& mapping = oldest->triangleFill()->mapping;
    // Entry 0 is the change per pixel in x and entry 2 the value at the origin. The corners (0,0)
    // and (40,0) are 40 / 4 = 10 pixels apart, u * t climbs by 65536 between them, and t falls
    // from 2 to 1, by 0.1 a pixel.
    EXPECT_FLOAT_EQ(mapping.u[0], 65536.0f / 10);
    EXPECT_FLOAT_EQ(mapping.t[0], -1.0f / 10);
    EXPECT_FLOAT_EQ(mapping.t[2], 2.0f);
    EXPECT_EQ(mapping.maxU, 4);
    EXPECT_EQ(mapping.maxV, 2);
    EXPECT_TRUE(mapping.normalised);
    for (RColor* fill = owner.chain; fill; fill = fill->nextInList())
        fill->releasePrepared();
    listFill.releasePrepared();
}

// A square of two textured triangles painted at factor 4: away from the
// diagonal, where the two triangles share pixels, every pixel shows the
// column and row its u and v (x / 32 and y / 32 across 32 pixels) pick
// from a repeated 4 x 4 bitmap.
TEST_F(TriangleListTest, TexturedSquarePaintsTheBitmapAcrossIt)
{
    constexpr int32_t kSide = 32;
    SBitmapCore core;
    ASSERT_TRUE(core.createBits(bmArgb32, 4, 4, nullptr, false, true));
    core.lockBits();
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            // Each texel names its own place, column in bits 4 to 7 and row in bits 0 to 3: column
            // 3 of row 2 holds 0xff000032.
            const uint32_t word = 0xff000000u | uint32_t(x) << 4 | uint32_t(y);
            std::memcpy(core.pixels() + y * core.rowBytes() + 4 * x, &word, 4);
        }
    }
    core.unlockBits();
    std::vector<uint32_t> pixels(kSide * kSide, 0xffffffffu);
    RasterContext square;
    square.beginPaint(nullptr, nullptr, 4);
    square.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), kSide * 4, kSide, kDestinationAlpha32);
    square.setPaintBounds(SRECT{0, kSide, 0, kSide});
    square.setSwfVersion(10);
    square.resetEdges();
    // The owner has to offer the context that will paint, because the triangle fills are prepared
    // during drawing, before the edges are added.
    owner.context = &square;
    listFill.setBitmap(nullptr, &core, MATRIX{}, false, false);
    {
        EdgeBuilder builder(player, nullptr, &chain);
        builder.fill0 = &listFill;
        builder.edgeStyle = REdge::kEvenOdd;
        TriangleTargets targets;
        targets.fill = &builder;
        // 128 units at factor 4 are the 32 pixels of the side. The two triangles share corners 0
        // and 2, which puts the seam on the diagonal.
        drawTriangleList(storage, store({0, 0, 128, 0, 128, 128, 0, 128}, {0, 1, 2, 0, 2, 3}, {0, 0, 1, 0, 1, 1, 0, 1}),
                         MATRIX{}, nullptr, targets, owner);
    }
    square.addEdges(chain, owner.chain, nullptr, nullptr);
    square.renderRuns(0, kSide * 4);
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            if (std::abs(x - y) <= 1)
                continue;
            // p * 2048 is p / 32 in 1/65536, and the rest rounds three times that to the nearest
            // column, with halves going down. Pixel 5 gives 63487 >> 16 = 0, pixel 6 gives 69631
            // >> 16 = 1, and pixel 16, exactly 1.5, gives 131071 >> 16 = 1.
            const auto index = [](int32_t p) { return uint32_t((3 * (p * 2048) + 0x7fff) >> 16); };
            EXPECT_EQ(pixels[size_t(y * kSide + x)], 0xff000000u | index(x) << 4 | index(y)) << x << ", " << y;
        }
    }
    for (RColor* fill = owner.chain; fill; fill = fill->nextInList())
        fill->releasePrepared();
    listFill.releasePrepared();
}

constexpr int32_t kStrokeSide = 64;
constexpr int32_t kStrokeFactor = 4;

// cairo's unaliased bevel-joined stroke of the closed triangles (twips),
// at the factor, half a sub-pixel lower, averaged per pixel.
std::vector<int> cairoTriangleStrokes(const std::vector<float>& xy, double width)
{
    const int side = kStrokeSide * kStrokeFactor;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, side, side);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_translate(cr, 0, 0.5);
    cairo_scale(cr, kStrokeFactor / 20.0, kStrokeFactor / 20.0);
    for (size_t i = 0; i + 5 < xy.size(); i += 6) {
        cairo_move_to(cr, xy[i], xy[i + 1]);
        cairo_line_to(cr, xy[i + 2], xy[i + 3]);
        cairo_line_to(cr, xy[i + 4], xy[i + 5]);
        cairo_close_path(cr);
    }
    // The path is already held in device space, so this changes the pen alone: the width counts in
    // sub-pixels, where the old scale would shrink 8 to 1.6.
    cairo_identity_matrix(cr);
    cairo_translate(cr, 0, 0.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
    cairo_set_line_width(cr, width);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_stroke(cr);
    // Drawing must be flushed before the bytes are read directly, and the stride can be larger
    // than the width because cairo pads its rows.
    cairo_surface_flush(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<int> coverage(size_t(kStrokeSide) * kStrokeSide);
    for (int py = 0; py < kStrokeSide; ++py) {
        for (int px = 0; px < kStrokeSide; ++px) {
            int covered = 0;
            for (int sy = 0; sy < kStrokeFactor; ++sy) {
                for (int sx = 0; sx < kStrokeFactor; ++sx)
                    covered += data[(py * kStrokeFactor + sy) * stride + px * kStrokeFactor + sx] != 0;
            }
            coverage[size_t(py * kStrokeSide + px)] = covered * 255 / (kStrokeFactor * kStrokeFactor);
        }
    }
    // The bytes behind data belong to the surface, so it is destroyed only after the coverage is
    // copied out.
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return coverage;
}

// Each triangle's stroke is closed: its first corner is joined like the
// others, with no caps left open there.
TEST_F(TriangleListTest, TriangleStrokesCloseAsCairosClosedStrokes)
{
    const std::vector<float> xy{200, 200, 1000, 300, 400, 1000, 1100, 600, 1200, 1200, 700, 1100};
    RColor white;
    white.setSolid(nullptr, 255, 255, 255, 255);
    // Widths are in sub-pixels, so the strokes are 2 and 10 pixels wide.
    for (int32_t width : {8, 40}) {
        SCOPED_TRACE(width);
        REdge* strokeEdges = nullptr;
        StrokeBuilder stroker(player, nullptr, &strokeEdges, kStrokeFactor);
        // Bevel joins match the cairo stroke. With no caps at either end, an outline left open
        // would miss the wedge at its first corner.
        stroker.setLineFlags(StrokeBuilder::kBevelJoin | StrokeBuilder::kNoCap << StrokeBuilder::kStartCapShift
                                 | StrokeBuilder::kNoCap << StrokeBuilder::kEndCapShift,
                             0);
        TriangleTargets targets;
        targets.stroker = &stroker;
        targets.strokeWidth = width;
        targets.strokeFill = &white;
        MATRIX matrix;
        // Maps twips to sub-pixels at 4 / 20 = 0.2, so 1200 lands on 240 of 256.
        MATRIX::setScaleFloat(matrix, kStrokeFactor / 20.0f, kStrokeFactor / 20.0f);
        drawTriangleList(storage, store(xy), matrix, nullptr, targets, owner);
        std::vector<uint32_t> pixels(size_t(kStrokeSide) * kStrokeSide, 0);
        RasterContext paint;
        paint.beginPaint(nullptr, nullptr, kStrokeFactor);
        paint.attachDestination(reinterpret_cast<uint8_t*>(pixels.data()), kStrokeSide * 4, kStrokeSide,
                                kDestinationAlpha32);
        paint.setPaintBounds(SRECT{0, kStrokeSide, 0, kStrokeSide});
        paint.resetEdges();
        white.prepare(&paint);
        paint.addEdges(strokeEdges, &white, nullptr, nullptr);
        paint.renderRuns(0, kStrokeSide * kStrokeFactor);
        white.releasePrepared();
        // This chain is local, so TearDown, which frees only the fixture's own, would not reach
        // it.
        EdgeBuilder::freeEdges(*player, strokeEdges);
        const std::vector<int> judged = cairoTriangleStrokes(xy, width);
        int worst = 0, area = 0;
        int64_t total = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            // The destination starts clear and the stroke is opaque white, so the top byte, alpha,
            // is the coverage to compare.
            const int ours = int(pixels[i] >> 24);
            const int difference = std::abs(ours - judged[i]);
            worst = std::max(worst, difference);
            total += difference;
            area += ours || judged[i];
        }
        EXPECT_GT(area, 100);
        // The bound is 510 / 4 + 1 = 128, about half a pixel's coverage.
        EXPECT_LE(worst, 2 * 255 / kStrokeFactor + 1);
        EXPECT_LE(double(total) / area, 32);
    }
}

// Projects by doubling, so that the second outline shows where it came from.
class DoublingProjection : public PathProjection {
public:
    FloatPoint project(const FloatPoint& p) const override { return {2 * p.x, 2 * p.y}; }
};

TEST_F(TriangleListTest, AProjectionDrawsTheSecondOutline)
{
    const DoublingProjection projection;
    // The first stroker gets the stored points and the second the projected ones, where 40 has
    // become 80.
    draw(store({0, 0, 40, 0, 0, 40}), &projection);
    EXPECT_EQ(strokes.strokes, std::vector<std::string>{"3: 0,0>40,0 40,0>0,40 0,40>0,0 ."});
    EXPECT_EQ(secondStrokes.strokes, std::vector<std::string>{"5: 0,0>80,0 80,0>0,80 0,80>0,0 ."});
}

} // namespace
} // namespace coreplayer
