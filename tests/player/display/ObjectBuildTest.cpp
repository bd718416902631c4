// Building a node's drawing: kept and reused in software until released,
// rebuilt with colours after a hit test, skipped under a flattening matrix
// from version 8, meshes cached per character and slot for the GPU,
// bitmaps snapped to device pixels, rectangle edges, broken shape records.

#include <gtest/gtest.h>

#include <cstring>

#include "player/display/GraphicsCommandList.h"
#include "player/display/RectangleEdges.h"
#include "player/display/Scale9Mapping.h"
#include "player/display/ShapeEdgeWalk.h"
#include "player/render/bitmap/BitmapFormat.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/REdge.h"
#include "player/swf/ScriptPlayer.h"
#include "tests/player/display/RenderScene.h"
#include "tests/player/swf/TestMovieRoot.h"

namespace coreplayer {
namespace {

using test::RecordingGpuDrawing;

// Builds nodes directly through buildObjectDisplay, without a paint of the whole list, so that the
// edges and fills left on the node can be inspected. Tests that judge pixels call paint instead.
class ObjectBuildTest : public test::RenderScene {
protected:
    // The device matrix with its translation replaced. tx and ty are in device units, not twips:
    // at factor 4, a value of 41 is ten and a quarter pixels.
    RenderTransform transformAt(int32_t tx, int32_t ty)
    {
        RenderTransform t = RenderTransform::identity(player);
        t.matrix = deviceMatrix();
        t.matrix.tx = tx;
        t.matrix.ty = ty;
        return t;
    }
    // Walks the node's chain; a node without a drawing counts 0.
    int32_t edgeCount(const SObject* node) const
    {
        int32_t n = 0;
        for (const REdge* e = node->edges(); e; e = e->next)
            ++n;
        return n;
    }
    // A movie whose root object reports the given version, for characters that must behave as if
    // they came from a movie of another version than the fixture's.
    ScriptPlayer* movieOfVersion(int32_t version)
    {
        ScriptPlayer* movie = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player));
        roots.push_back(std::make_unique<test::TestMovieRoot>(version));
        movie->setRootObject(roots.back().get());
        return movie;
    }

    // Movies are handed plain pointers to these roots. Each root is allocated on its own, so its
    // address stays the same when the vector grows.
    std::vector<std::unique_ptr<test::TestMovieRoot>> roots;
};

TEST_F(ObjectBuildTest, KeptDrawingIsReusedUntilReleasedAndAHitTestDrawingGetsColours)
{
    SObject* node = add(root(), rectShape(SRECT{0, 200, 0, 200}, 0xffff0000), 1);
    // The third argument is the scale-9 mapping, or null; the fourth asks for a hit test's
    // drawing, which has edges but unprepared colours.
    node->buildObjectDisplay(&context, transformAt(0, 0), nullptr, true, false);
    ASSERT_NE(node->edges(), nullptr);
    EXPECT_TRUE(node->hasFlags(SObject::kGeometryOnlyEdges));
    EXPECT_FALSE(node->fills()->prepared()) << "no colours for a hit test";

    // A drawing without colours cannot serve for painting, so it is not reused: this call builds
    // again and clears kGeometryOnlyEdges.
    node->buildObjectDisplay(&context, transformAt(0, 0), nullptr, false, false);
    EXPECT_FALSE(node->hasFlags(SObject::kGeometryOnlyEdges));
    ASSERT_NE(node->fills(), nullptr);
    EXPECT_EQ(node->fills()->context(), &context) << "built again with colours";

    const REdge* kept = node->edges();
    const RColor* keptFills = node->fills();
    // A new matrix alone does not rebuild: the node keeps the same edges and fills although it is
    // asked for at 400. Whoever moves a node must release its drawing first, as is done below, or
    // the old place stays.
    node->buildObjectDisplay(&context, transformAt(400, 0), nullptr, false, false);
    EXPECT_EQ(node->edges(), kept);
    EXPECT_EQ(node->fills(), keptFills);
    EXPECT_EQ(node->edges()->x1 % 400, kept->x1 % 400) << "the kept drawing, not one at the new place";

    node->releaseRenderData();
    EXPECT_EQ(node->edges(), nullptr);
    EXPECT_EQ(node->fills(), nullptr);
    node->buildObjectDisplay(&context, transformAt(400, 0), nullptr, false, false);
    EXPECT_EQ(edgeCount(node), 2) << "two vertical sides";
}

TEST_F(ObjectBuildTest, AFlatteningMatrixBuildsNothingFromVersion8)
{
    struct Case {
        int32_t version;
        bool built;
    } const cases[] = {{7, true}, {8, false}, {10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        SCharacter* shape = rectShape(SRECT{0, 200, 0, 200}, 0xff00ff00);
        // The version that counts is that of the character's own movie, so each case gives its
        // shape another one.
        shape->movie = movieOfVersion(c.version);
        SObject* node = add(root(), shape, 1);
        RenderTransform flat = transformAt(0, 0);
        // With a and b both 0 the determinant a * d - b * c is 0, so the shape collapses to a
        // line. Version 7 still builds fills for it; 8 and 10 leave the node without any.
        flat.matrix.a = 0;
        flat.matrix.b = 0;
        node->buildObjectDisplay(&context, flat, nullptr, false, false);
        EXPECT_EQ(node->fills() != nullptr, c.built);
        node->releaseRenderData();
    }
}

TEST_F(ObjectBuildTest, BrokenShapeRecordsAbortThePlayer)
{
    SCharacter* shape = rectShape(SRECT{0, 200, 0, 200}, 0xffff0000);
    // Only the stated length changes; the bytes stay as they are. The build returns nothing to
    // tell of the failure: it shows in the player's aborting flag, where a caller has to look.
    shape->dataLength = 12;
    SObject* node = add(root(), shape, 1);
    node->buildObjectDisplay(&context, transformAt(0, 0), nullptr, false, false);
    EXPECT_TRUE(player->life().aborting);
}

// With a GPU drawing set, builds go to the renderer and leave nothing on the node. Meshes are
// cached on the character or on the script drawing, and gpu.list holds those that are alive.
class GpuBuildTest : public ObjectBuildTest {
protected:
    void SetUp() override
    {
        ObjectBuildTest::SetUp();
        player->gpu().drawing = &gpu;
    }
    void TearDown() override
    {
        // Cached meshes are released while gpu and its list still exist, before the base fixture
        // takes the characters down.
        for (auto& c : characters)
            c->releaseCachedResources();
        ObjectBuildTest::TearDown();
    }
    RecordingGpuDrawing gpu;
};

TEST_F(GpuBuildTest, OneMeshPerCharacterAndSlotUntilTheRendererDropsIt)
{
    // Both nodes show this one character, so the second build finds the mesh made by the first and
    // only draws it.
    SCharacter* shape = rectShape(SRECT{0, 200, 0, 200}, 0xffff0000);
    SObject* first = add(root(), shape, 1);
    SObject* second = add(root(), shape, 2);
    first->buildObjectDisplay(&context, transformAt(0, 0), nullptr, false, false);
    second->buildObjectDisplay(&context, transformAt(0, 0), nullptr, false, false);
    EXPECT_EQ(gpu.tessellations, 1);
    EXPECT_EQ(first->edges(), nullptr) << "nothing kept on the node";

    // Mask mode looks in another slot of the same character, so a mesh made for drawing does not
    // serve here and a second tessellation follows.
    gpu.maskMode = true;
    first->buildObjectDisplay(&context, transformAt(0, 0), nullptr, false, false);
    gpu.maskMode = false;
    EXPECT_EQ(gpu.tessellations, 2) << "the mask slot has a mesh of its own";
    EXPECT_EQ(gpu.list.count(), 2);

    // The least recently used is the drawing mesh: it leaves its slot.
    ASSERT_TRUE(gpu.list.evictLeastRecent());
    second->buildObjectDisplay(&context, transformAt(0, 0), nullptr, false, false);
    EXPECT_EQ(gpu.tessellations, 3);
    gpu.maskMode = true;
    second->buildObjectDisplay(&context, transformAt(0, 0), nullptr, false, false);
    EXPECT_EQ(gpu.tessellations, 3) << "the mask mesh stays";
    // Meshes are numbered as they are made: 1 for drawing, 2 for the mask, and 3 for drawing after
    // the eviction. The last draw uses 2 again, since the eviction emptied only the drawing slot.
    const std::vector<std::string> expected{"tessellate shape 0", "draw 1 0.000000", "draw 1 0.000000",
                                            "tessellate shape 0", "draw 2 0.000000", "tessellate shape 0",
                                            "draw 3 0.000000", "draw 2 0.000000"};
    EXPECT_EQ(gpu.calls, expected);
}

TEST_F(GpuBuildTest, TransparentShapesAreDrawnOnlyIntoMasksAndAFailedTessellationIsTriedAgain)
{
    SObject* node = add(root(), rectShape(SRECT{0, 200, 0, 200}, 0xffff0000), 1);
    RenderTransform hidden = transformAt(0, 0);
    hidden.colorTransform.flags = 1;
    // An alpha multiplier of 0 leaves nothing to see, so in drawing mode the shape is not even
    // tessellated. In a mask its form still counts, whatever its alpha.
    hidden.colorTransform.alpha.multiplier = 0;
    node->buildObjectDisplay(&context, hidden, nullptr, false, false);
    EXPECT_TRUE(gpu.calls.empty());
    gpu.maskMode = true;
    // A failure leaves the slot empty instead of remembering it, so the next build tessellates
    // again. The failed try takes no mesh number: the draw after it is of mesh 1.
    gpu.failTessellation = true;
    node->buildObjectDisplay(&context, hidden, nullptr, false, false);
    EXPECT_EQ(gpu.calls, std::vector<std::string>{"tessellate shape 0"}) << "nothing drawn";
    gpu.failTessellation = false;
    node->buildObjectDisplay(&context, hidden, nullptr, false, false);
    EXPECT_EQ(gpu.calls.back(), "draw 1 0.000000");
}

TEST_F(GpuBuildTest, ADrawingIsTessellatedOncePerSlotUntilItChangesOrTheRendererDropsIt)
{
    SObject* node = add(root(), record(SCharacter::kSprite, 39, SRECT(), {}), 1);
    GraphicsCommandList* drawing = node->ensureGraphics();
    drawing->appendFill(node, 0xff0000, false, 100);
    drawing->appendLineTo(node, 10, 10);
    // Every build uses the same transform, so whatever is tessellated anew comes from the slot,
    // the change or the eviction, never from a move.
    auto build = [&] { node->buildObjectDisplay(&context, transformAt(0, 0), nullptr, false, false); };
    build();
    build();
    gpu.maskMode = true;
    build();
    gpu.maskMode = false;
    EXPECT_EQ(gpu.list.count(), 2) << "the mask slot has a mesh of its own";
    EXPECT_EQ(node->edges(), nullptr) << "nothing kept on the node";

    // Changing the drawing makes its meshes out of date, so they are dropped at once, in both
    // slots, and not at the next build.
    drawing->appendLineTo(node, 0, 10);
    EXPECT_FALSE(drawing->gpuCopyPresent());
    EXPECT_EQ(gpu.list.count(), 0) << "a change drops both meshes";
    build();
    ASSERT_TRUE(gpu.list.evictLeastRecent());
    EXPECT_FALSE(drawing->gpuCopyPresent()) << "the renderer dropped it";
    // This build tessellates and draws nothing. It accounts for the first of the two neighbouring
    // tessellations near the end of the expected calls; the second, which succeeds, gives mesh 4.
    gpu.failTessellation = true;
    build();
    gpu.failTessellation = false;
    build();
    const std::vector<std::string> expected{"tessellate drawing", "draw 1 0.000000",    "draw 1 0.000000",
                                            "tessellate drawing", "draw 2 0.000000",    "tessellate drawing",
                                            "draw 3 0.000000",    "tessellate drawing", "tessellate drawing",
                                            "draw 4 0.000000"};
    EXPECT_EQ(gpu.calls, expected);
}

TEST_F(GpuBuildTest, MorphsHaveSlotsOfTheirOwnAndDrawAtTheirRatio)
{
    // The recording tessellator reads nothing: any bytes stand for records.
    SCharacter* morph = record(SCharacter::kMorphShape, 84, SRECT{0, 200, 0, 200}, {0, 0, 0, 0});
    // The left bound of -40000 is below -32768, the least that 16 bits hold, so the morph needs
    // wide coordinates.
    morph->edgeBounds = SRECT{-40000, 200, 0, 200};
    SObject* node = add(root(), morph, 1);
    // The ratio is a fraction of 65536: 32768 is drawn as 0.500000.
    node->setMorphRatio(32768);
    node->buildObjectDisplay(&context, transformAt(0, 0), nullptr, false, false);
    const std::vector<std::string> expected{"tessellate morph 3", "draw 1 0.500000"};
    EXPECT_EQ(gpu.calls, expected) << "extended lines, wide coordinates";
    // A morph's drawing mesh goes into slot 2 and leaves slot 0, where a plain shape would look,
    // empty.
    EXPECT_NE(morph->findCachedResource(2), nullptr);
    EXPECT_EQ(morph->findCachedResource(0), nullptr);
}

// A wrapper character shows a bitmap character, which shows the fixture's pixels. The bitmap has
// 10 x 10 pixels and both characters measure 200 twips, so without further scaling one bitmap
// pixel covers one device pixel.
class BitmapBuildTest : public ObjectBuildTest {
protected:
    void SetUp() override
    {
        ObjectBuildTest::SetUp();
        ASSERT_TRUE(core.createBits(bmArgb32, 10, 10, nullptr, false, true));
        bitmap = record(SCharacter::kBitmap, 20, SRECT{0, 200, 0, 200}, {});
        bitmap->bitmapCore = &core;
        wrapper = record(SCharacter::kBitmapWrapper, 255, SRECT{0, 200, 0, 200}, {});
        wrapper->wrappedBitmap = bitmap;
    }
    void TearDown() override
    {
        // The core is a member of the fixture, so the character gives up its pointer before the
        // scene is taken down.
        bitmap->bitmapCore = nullptr;
        ObjectBuildTest::TearDown();
    }
    SBitmapCore core;
    SCharacter* bitmap = nullptr;
    SCharacter* wrapper = nullptr;
};

TEST_F(BitmapBuildTest, OneToOneBitmapsLandOnWholeDevicePixelsWhenSnapping)
{
    // At factor 4 a pixel of the bitmap is four device units: drawn at 41
    // units it is one to one but a quarter pixel off.
    struct Case {
        uint8_t snapping;
        int32_t left;
        int32_t bitmapX;
    } const cases[] = {
        {SCharacter::BitmapHolderParts::kSnapAuto, 40, -(10 << 16)},
        {SCharacter::BitmapHolderParts::kSnapAlways, 40, -(10 << 16)},
        {SCharacter::BitmapHolderParts::kSnapNever, 41, -(41 << 16) / 4},
    };
    // Snapped, the left side moves from 41 to 40 and the fill starts at 40 / 4 = 10 whole pixels.
    // Unsnapped it stays at 41, which is 10.25 pixels, or 671744 in 16.16. The fill's matrix leads
    // from device pixels back to the bitmap, hence the minus sign.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.snapping));
        wrapper->holder.pixelSnapping = c.snapping;
        SObject* node = add(root(), wrapper, 1);
        node->buildObjectDisplay(&context, transformAt(41, 41), nullptr, false, false);
        ASSERT_EQ(edgeCount(node), 2);
        // The chain's order is not relied on: the edge with the smaller x is the left side.
        const REdge* left = node->edges()->x1 < node->edges()->next->x1 ? node->edges() : node->edges()->next;
        EXPECT_EQ(left->x1, c.left);
        EXPECT_EQ(left->y1, c.left);
        ASSERT_NE(node->fills()->bitmapFill(), nullptr);
        EXPECT_EQ(node->fills()->bitmapFill()->tx, c.bitmapX);
        // Compared in whole device pixels, not in units: one step across the device is one bitmap
        // pixel, snapped or not.
        EXPECT_EQ(node->fills()->bitmapFill()->a, MATRIX::kOne);
        node->releaseRenderData();
    }
}

TEST_F(BitmapBuildTest, ABitmapDrawnOneToOneShowsEachPixelOnItsDevicePixel)
{
    core.lockBits();
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 10; ++x) {
            // Red tells the column and green the row, so a shift by a single pixel shows. At (3,
            // 7) the word is 0xff4baf40; the greatest step, 9 * 25 = 225, still fits a byte.
            const uint32_t word = 0xff000000u | uint32_t(x * 25) << 16 | uint32_t(y * 25) << 8 | 0x40;
            // Rows are rowBytes apart, which need not be the 40 bytes that ten pixels take.
            std::memcpy(core.pixels() + int64_t(y) * core.rowBytes() + 4 * x, &word, 4);
        }
    }
    core.unlockBits();
    // The offset is in twips: the bitmap's corner lands on device pixel (8, 12).
    add(root(), wrapper, 1, 8 * 20, 12 * 20);
    paint();
    for (auto [x, y] : {std::pair{0, 0}, {9, 0}, {3, 7}, {9, 9}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_EQ(at(8 + x, 12 + y), 0xff000000u | uint32_t(x * 25) << 16 | uint32_t(y * 25) << 8 | 0x40);
    }
    // One pixel left of the first column, and below it one pixel right of the last (8 + 9 = 17):
    // the background shows at once, without an edge blended in.
    EXPECT_EQ(at(7, 12), 0xffffffffu);
    EXPECT_EQ(at(18, 21), 0xffffffffu);
}

TEST_F(BitmapBuildTest, ScaledBitmapsKeepTheirPlaceAndClipLayersGetAClipColour)
{
    wrapper->holder.pixelSnapping = SCharacter::BitmapHolderParts::kSnapAuto;
    SObject* node = add(root(), wrapper, 1);
    RenderTransform doubled = transformAt(41, 41);
    // Twice the size on both axes: the fill's matrix, which leads back to the bitmap, then steps
    // half a bitmap pixel per device pixel. The tolerance of 2 allows for fixed-point rounding.
    doubled.matrix.a = doubled.matrix.d = 2 * deviceMatrix().a;
    node->buildObjectDisplay(&context, doubled, nullptr, false, false);
    const REdge* e = node->edges();
    EXPECT_EQ(std::min(e->x1, e->next->x1), 41) << "not one to one: no snapping";
    EXPECT_NEAR(node->fills()->bitmapFill()->a, MATRIX::kOne / 2, 2) << "two device pixels per bitmap pixel";

    SObject* clip = add(root(), wrapper, 2);
    // A clip depth turns the node into a clip layer. Its form is all that matters then, so the
    // fill is the clip colour and not the bitmap.
    clip->setClipDepth(5);
    clip->buildObjectDisplay(&context, transformAt(0, 0), nullptr, false, false);
    EXPECT_EQ(clip->fills()->kind(), RColor::kClip);
}

TEST_F(BitmapBuildTest, TheGpuFillsTheCharactersRectangle)
{
    RecordingGpuDrawing gpu;
    player->gpu().drawing = &gpu;
    SObject* node = add(root(), wrapper, 1);
    node->buildObjectDisplay(&context, transformAt(41, 41), nullptr, false, false);
    // When the renderer declines the fill, no rectangle follows it: hence the lone fill at the end
    // of the expected calls.
    gpu.acceptFills = false;
    node->buildObjectDisplay(&context, transformAt(41, 41), nullptr, false, false);
    // gpu is a local of this test, and no GPU fixture detaches it, so the player must let go of it
    // before it goes out of scope.
    player->gpu().drawing = nullptr;
    const std::vector<std::string> expected{"fill 2", "rect 0,0 200,200", "fill 2"};
    EXPECT_EQ(gpu.calls, expected);
    // Snapping moves the matrix from 41 to 40, while the rectangle keeps the character's own
    // 0..200 twips.
    EXPECT_EQ(gpu.lastMatrix.tx, 40) << "snapped";
}

// A DefineShape3 of one 80-twip red line from (100, 0) down to (100, 400).
std::vector<uint8_t> lineShapeBytes()
{
    test::ShapeBits bits;
    // No fill styles, then one line style: 80 twips wide, opaque red.
    bits.u8(0).u8(1).u16(80).u8(255).u8(0).u8(0).u8(255);
    // No bits for fill indices and one bit for line indices.
    bits.ub(4, 0).ub(4, 1);
    // A style change that moves to (100, 0) with 17-bit coordinates and then selects line style 1.
    bits.ub(1, 0).ub(5, ShapeParser::kMoveTo | ShapeParser::kLine).ub(5, 17).sb(17, 100).sb(17, 0).ub(1, 1);
    // A straight edge in its general form. The bit count is stored less 2, so 15 stands for 17
    // bits; the deltas are 0 and 400.
    bits.ub(1, 1).ub(1, 1).ub(4, 15).ub(1, 1).sb(17, 0).sb(17, 400);
    bits.endRecord().align();
    return bits.bytes;
}

TEST_F(ObjectBuildTest, LinesAreStrokedKeepingTheMappedOutlineAndLeftOutOfMasks)
{
    // The bounds take in the stroke: 40 twips either side of x = 100, and a cap of 40 beyond each
    // end of 0..400.
    SCharacter* shape = record(SCharacter::kShape, 32, SRECT{60, 140, -40, 440}, lineShapeBytes());
    SObject* node = add(root(), shape, 1);
    node->buildObjectDisplay(&context, transformAt(0, 0), nullptr, false, false);
    const int32_t stroked = edgeCount(node);
    // Two sides and the round caps' pieces, filled with the line's colour
    // by the non-zero rule.
    EXPECT_GT(stroked, 2);
    for (const REdge* e = node->edges(); e; e = e->next) {
        EXPECT_EQ(e->fill0, node->fills());
        EXPECT_EQ(e->rule, REdge::kNonZero);
    }
    // 80 twips are 16 units at factor 4, either side of x = 20.
    int32_t left = INT32_MAX, right = INT32_MIN;
    // Both ends of each edge are looked at, as a cap's pieces slant and may reach furthest at
    // either one.
    for (const REdge* e = node->edges(); e; e = e->next) {
        left = std::min({left, e->x1, e->x2});
        right = std::max({right, e->x1, e->x2});
    }
    EXPECT_EQ(left, 12);
    EXPECT_EQ(right, 28);
    // Without this the build below would reuse the kept stroke and never look at the mapping.
    node->releaseRenderData();

    Scale9Mapping mapping;
    mapping.init(player, deviceMatrix());
    node->buildObjectDisplay(&context, transformAt(0, 0), &mapping, false, false);
    // An equal count means that the mapped stroke takes the place of the plain one. Had both been
    // built, there would be more edges than before.
    EXPECT_EQ(edgeCount(node), stroked) << "the mapped stroke only";
    for (const REdge* e = node->edges(); e; e = e->next)
        EXPECT_EQ(e->tag, ShapeEdgeWalk::kMappedTag);
    node->releaseRenderData();

    node->setClipDepth(2);
    node->buildObjectDisplay(&context, transformAt(0, 0), nullptr, false, false);
    EXPECT_EQ(node->edges(), nullptr) << "a clipping mask has no lines";
}

TEST_F(ObjectBuildTest, RectangleEdgesAndTheirSnapping)
{
    RColor fill;
    fill.setSolid(nullptr, 255, 0, 0, 255);
    REdge* edges = nullptr;
    MATRIX m;
    MATRIX::setTranslation(3, 5, m, player);
    // The rectangle 0..100 by 0..50 is moved by (3, 5), so its sides lie at x = 3 and 103 and run
    // from y = 5 to 55.
    buildRectangleEdges(SRECT{0, 100, 0, 50}, m, &fill, list, &edges, nullptr, *player, nullptr);
    ASSERT_NE(edges, nullptr);
    ASSERT_NE(edges->next, nullptr);
    EXPECT_EQ(edges->next->next, nullptr) << "the horizontal sides make no edges";
    // Built P2 to P1 last: the right side downwards; the left side upwards.
    EXPECT_EQ(edges->x1, 103);
    EXPECT_EQ(edges->direction, 1);
    EXPECT_EQ(edges->next->x1, 3);
    EXPECT_EQ(edges->next->direction, 255);
    EXPECT_EQ(edges->rule, REdge::kNonZero);
    EXPECT_EQ(edges->y1, 5);
    EXPECT_EQ(edges->y2, 55);

    // Each side moves inwards to a multiple of the factor: 3 to 4, 103 to 100, 5 to 8 and 55 to
    // 52. A snapped rectangle thus never covers pixels that the exact one does not reach.
    snapRectangleEdges(edges, 4);
    EXPECT_EQ(edges->next->x1, 4) << "left rounded up";
    EXPECT_EQ(edges->x1, 100) << "right rounded down";
    EXPECT_EQ(edges->y1, 8);
    EXPECT_EQ(edges->y2, 52);
    EdgeBuilder::freeEdges(*player, edges);

    // Four factors or less across: left alone.
    buildRectangleEdges(SRECT{0, 16, 0, 16}, m, &fill, list, &edges, nullptr, *player, nullptr);
    snapRectangleEdges(edges, 4);
    EXPECT_EQ(std::min(edges->x1, edges->next->x1), 3);
    EXPECT_EQ(edges->y1, 5);
    EdgeBuilder::freeEdges(*player, edges);

    // With recording on and the movie at version 9, the same rectangle gives all four sides under
    // the even-odd rule, where painting gave two under the non-zero rule.
    list->setRecordingDrawing(true);
    movie.version = 9;
    buildRectangleEdges(SRECT{0, 100, 0, 50}, m, &fill, list, &edges, nullptr, *player, nullptr);
    int32_t count = 0;
    for (const REdge* e = edges; e; e = e->next) {
        ++count;
        EXPECT_EQ(e->rule, REdge::kEvenOdd);
    }
    EXPECT_EQ(count, 4) << "a recorded drawing keeps the horizontal sides";
    EdgeBuilder::freeEdges(*player, edges);
}

} // namespace
} // namespace coreplayer
