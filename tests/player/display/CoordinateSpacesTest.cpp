/*
 * Checks how display nodes convert bounds, points, matrices and colour transforms between their
 * own space, their parent's, the stage's and that of a cached surface. The tests hang nodes under
 * the fixture's sprite and shape and compare the results with sums worked out from the placements.
 * FakeCacheSurface plays the cache: cache() wraps it in a render target and hands that to a node,
 * which asks the surface during its walks, so a field changed later shows in the next call. The
 * last part packs rectangles into bits and has them read back as scaling grids.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <vector>

#include "player/display/CacheSurface.h"
#include "player/display/ColorTransformOps.h"
#include "player/display/DisplayList.h"
#include "player/display/GraphicsCommandList.h"
#include "player/display/RenderTarget.h"
#include "player/display/RenderTransform.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"
#include "tests/player/display/CentredStageFixture.h"
#include "tests/player/swf/TestMovieRoot.h"

namespace coreplayer {
namespace {

// The arguments follow the order of SRECT's own fields, both x edges before both y edges, so an
// expectation reads like the initialiser of the rectangle it describes.
MATCHER_P4(IsSpaceRect, xmin, xmax, ymin, ymax, "")
{
    return arg.xmin == xmin && arg.xmax == xmax && arg.ymin == ymin && arg.ymax == ymax;
}

// A bitmap cache's surface whose answers a test sets.
class FakeCacheSurface : public CacheSurface {
public:
    bool holdsProjection() const override { return projection; }
    bool active() const override { return isActive; }
    const MATRIX& matrix() const override { return cacheMatrix; }
    const MATRIX& matrix3D() const override { return cacheMatrix3D; }
    int32_t antialiasFactor() const override { return factor; }
    SPOINT origin() const override { return surfaceOrigin; }
    SRECT area() const override { return surfaceArea; }
    SPOINT offset() const override { return cacheOffset; }
    SRECT scrollRect() const override { return scroll; }
    void stageToNode(SPOINT& point) const override
    {
        point.x -= 100;
        point.y -= 50;
    }
    SRECT projectedBounds() const override { return projected; }
    SRECT unprojectedBounds() const override { return unprojected; }
    // A perspective that moves everything right by 1000.
    bool projectThroughPerspective(SRECT& rect) const override
    {
        // Answering false leaves the rectangle as it came. The shift touches x alone, which tells
        // it apart from a scale in the expected numbers.
        if (!perspective)
            return false;
        rect.xmin += 1000;
        rect.xmax += 1000;
        return true;
    }
    MATRIX keptCacheAsBitmapMatrix() const override { return cacheMatrix; }
    void mapIntoSurface(MATRIX&) const override {}

    bool projection = false;
    bool perspective = false;
    bool isActive = false;
    MATRIX cacheMatrix;
    MATRIX cacheMatrix3D;
    int32_t factor = 2;
    SPOINT surfaceOrigin{60, 40};
    SRECT surfaceArea{0, 1000, 0, 1000};
    SPOINT cacheOffset{0, 0};
    SRECT scroll;
    SRECT projected;
    SRECT unprojected;
};

using test::placedMatrix;

// The centred stage, the shape's lines 20 twips past its edges.
class CoordinateSpacesTest : public test::CentredStageFixture {
protected:
    CoordinateSpacesTest() : CentredStageFixture(SRECT{-20, 1020, -20, 520}) {}

    // The thread is detached before the base class takes the shape off the node and tears the
    // player down.
    void TearDown() override
    {
        drawn->setThread(nullptr);
        CentredStageFixture::TearDown();
    }

    // The node's cache target, carrying the surface.
    void cache(SObject* n, FakeCacheSurface* surface, uint32_t previousFlags = 0)
    {
        // The node holds its own reference once the target is set, so the one from create is
        // released here. The surface is a local of the test and is passed as a bare pointer; null
        // gives a cache target without a surface.
        RenderTarget* target = RenderTarget::create(list, RenderTarget::kCacheAsBitmap);
        target->setCacheSurface(surface);
        target->setPreviousCacheFlags(previousFlags);
        n->setCacheTarget(target);
        target->release();
    }

};

// With strokes the shape's x range -20..1020 moves by 100 to 80..1120. The sprite doubles that and
// adds 200, giving 360..2440, and the stage adds 1600, giving 1960..4040. The second argument
// chooses the stage as the goal, the third leaves the strokes out.
TEST_F(CoordinateSpacesTest, BoundsToTheParentAndToTheStage)
{
    // The view is 1000 * 16 = 16000 units wide and the frame takes 12800, so half of the remaining
    // 3200 lies on the left. In height 600 * 16 = 9600 fits exactly, which is why y gains nothing
    // on the stage.
    ASSERT_EQ(list->stageMatrix().tx, 1600);
    SRECT out;
    drawn->computeBounds(out, false, false, false);
    EXPECT_THAT(out, IsSpaceRect(80, 1120, -20, 520)) << "with strokes, in the sprite's space";
    drawn->computeBounds(out, false, true, false);
    EXPECT_THAT(out, IsSpaceRect(100, 1100, 0, 500)) << "without strokes";
    sprite->computeBounds(out, false, false, false);
    EXPECT_THAT(out, IsSpaceRect(360, 2440, 60, 1140)) << "the subtree in the root's space";
    sprite->computeBounds(out, true, false, false);
    EXPECT_THAT(out, IsSpaceRect(1960, 4040, 60, 1140)) << "on the stage, device units";
}

// The node's thread leads to a root made with 7, where the fixture's movie has version 10. The
// same request that gave 100..1100 there now gives the stroke bounds 80..1120.
TEST_F(CoordinateSpacesTest, OlderShapesReportStrokeBoundsEvenWhenAskedWithout)
{
    ScriptPlayer* older = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player));
    test::TestMovieRoot root(7);
    older->setRootObject(&root);
    drawn->setThread(older);
    SRECT out;
    drawn->computeBounds(out, false, true, false);
    EXPECT_THAT(out, IsSpaceRect(80, 1120, -20, 520));
    // The root is a local of this test while the player is held by the fixture, so both links are
    // cut before the root goes out of scope.
    drawn->setThread(nullptr);
    older->setRootObject(nullptr);
}

// Both concatenations go through the parents. The matrix includes the stage: x is 100 * 2 + 200 +
// 1600 = 2000 device units, or 2000 * 20 / 16 = 2500 twips, and the scale 2 becomes 2.5.
TEST_F(CoordinateSpacesTest, ConcatenatedMatrixAndColourTransform)
{
    ScriptMatrix m;
    ASSERT_TRUE(drawn->concatenatedMatrix(m));
    EXPECT_DOUBLE_EQ(m.a, 2.0 * 20 / 16) << "device units back to twips";
    EXPECT_DOUBLE_EQ(m.d, 2.0 * 20 / 16);
    EXPECT_DOUBLE_EQ(m.b, 0.0);
    EXPECT_EQ(m.tx, (100 * 2 + 200 + 1600) * 20 / 16);
    EXPECT_EQ(m.ty, 100 * 20 / 16);

    ColorTransform outer;
    outer.red = {128, 10};
    // The flags are derived from the channel values, so they are computed again after the fields
    // have been written by hand.
    ColorTransformOps::computeFlags(outer);
    ColorTransform inner;
    inner.red = {256, 40};
    inner.alpha = {128, 0};
    ColorTransformOps::computeFlags(inner);
    sprite->setColorTransform(outer);
    drawn->setColorTransform(inner);
    // A multiplier of 256 stands for one. Red becomes 256 * 128 / 256 = 128 with the offset 40 *
    // 128 / 256 + 10 = 30; swapping inner and outer would give the offset 10 + 40 = 50.
    const ColorTransform c = drawn->concatenatedColorTransform();
    EXPECT_EQ(c.red.multiplier, 128);
    EXPECT_EQ(c.red.offset, 128 * 40 / 256 + 10) << "the inner offset scaled by the outer multiplier";
    EXPECT_EQ(c.alpha.multiplier, 128);
    EXPECT_EQ(c.flags, 3);
    EXPECT_EQ(sprite->concatenatedColorTransform().red.offset, 10) << "the root adds nothing";

    SObject* orphan = hold(SObject::create(player));
    EXPECT_FALSE(orphan->concatenatedMatrix(m)) << "no parent";
}

TEST_F(CoordinateSpacesTest, PixelBoundsInDevicePixels)
{
    const PixelRect p = sprite->pixelBounds();
    EXPECT_EQ(p.x, 1960 / 16);
    EXPECT_EQ(p.y, 60 / 16);
    EXPECT_EQ(p.width, 130) << "2080 / 16";
    EXPECT_EQ(p.height, 68) << "1080 / 16 rounded up";

    // A node with nothing to draw reports zeros for its position too, although it is placed at
    // (500, 500).
    SObject* empty = node(list->rootNode(), nullptr, placedMatrix(3, 500, 500));
    const PixelRect none = empty->pixelBounds();
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);

    // A 10 px square drawn by script into it: 600 twips across at scale 3.
    SCharacter spriteRecord;
    spriteRecord.kind = SCharacter::kSprite;
    empty->setCharacter(&spriteRecord);
    // The drawing has a fill and no line, so no stroke widens it. Ten pixels are 200 twips, 600 at
    // scale 3, and 600 / 16 = 37.5 is rounded up to 38.
    GraphicsCommandList* drawing = empty->ensureGraphics();
    drawing->appendFill(empty, 0xff0000, false, 100);
    drawing->appendMoveTo(empty, 0, 0);
    for (auto [x, y] : {std::pair{10, 0}, {10, 10}, {0, 10}})
        drawing->appendLineTo(empty, x, y);
    const PixelRect square = empty->pixelBounds();
    // The record is a local, so the node lets go of it as soon as the bounds have been read.
    empty->setCharacter(nullptr);
    EXPECT_EQ(square.x, (1600 + 500) / 16);
    EXPECT_EQ(square.y, 500 / 16);
    EXPECT_EQ(square.width, 38) << "600 / 16 rounded up";
    EXPECT_EQ(square.height, 38);
}

// The point 1001 lies just past the surface area's right edge at 1000, so the call fails. For
// (400, 200) the sums are 160 and 90; divided by 20 in whole numbers they give 8 and 4, and the
// factor 2 makes that 16 and 8.
TEST_F(CoordinateSpacesTest, PointOutsideACachedSurfaceFailsTheComposedTransform)
{
    FakeCacheSurface surface;
    surface.projection = true;
    surface.cacheMatrix = placedMatrix(0.5f, 0, 0);
    cache(sprite, &surface);
    ASSERT_NE(sprite->cachedSurface(), nullptr);

    RenderTransform t;
    SPOINT outside{1001, 10};
    EXPECT_FALSE(drawn->concatenatedToParent(t, &outside, false));

    SPOINT point{400, 200};
    ASSERT_TRUE(drawn->concatenatedToParent(t, &point, false));
    EXPECT_EQ(point.x, 2 * ((400 / 2 - 100 + 60) / 20)) << "into the node, then the surface's pixels at its factor";
    EXPECT_EQ(point.y, 2 * ((200 / 2 - 50 + 40) / 20));
    EXPECT_FLOAT_EQ(t.matrix.fa(), 0.5f * 16 / 20) << "the cache's matrix at the stage's factor, no stage matrix";
    EXPECT_TRUE(drawn->concatenatedToParent(t, nullptr, false)) << "without a point nothing is tested";

    // The same target stays on the node; without projection the point that failed before now
    // passes.
    surface.projection = false;
    EXPECT_EQ(sprite->cachedSurface(), nullptr) << "a cache without projection is not a surface of its own";
    EXPECT_TRUE(drawn->concatenatedToParent(t, &outside, false));
}

// Here the surface has no projection, yet its area still limits the point, because the target's
// previous flags say it was cached as a bitmap. 600 is past the edge at 500; (100, 100) passes and
// loses the offset (30, 20).
TEST_F(CoordinateSpacesTest, PreviousCacheAreaBoundsThePoint)
{
    FakeCacheSurface surface;
    surface.surfaceArea = SRECT{0, 500, 0, 500};
    surface.isActive = true;
    surface.cacheOffset = SPOINT{30, 20};
    SObject* inner = node(drawn, nullptr, placedMatrix(1, 0, 0));
    cache(drawn, &surface, RenderTarget::kCacheAsBitmap);
    RenderTransform t;
    SPOINT outside{600, 10};
    EXPECT_FALSE(inner->concatenatedToParent(t, &outside, false));
    SPOINT point{100, 100};
    ASSERT_TRUE(inner->concatenatedToParent(t, &point, false));
    EXPECT_EQ(point.x, 70) << "an active cache moves the point back by its offset";
    EXPECT_EQ(point.y, 80);
}

// Without a cache the leaf's x is 300 * 2 + 200 + 1600 = 2400. Once the sprite has a projecting
// surface of factor 4, its own placement and the stage drop out, leaving 300 * 4 / 20 = 60.
TEST_F(CoordinateSpacesTest, SurfaceTransformStopsAtCachedAncestors)
{
    SObject* middle = node(sprite, nullptr, placedMatrix(1, 300, 0));
    SObject* leaf = node(middle, nullptr, placedMatrix(1, 0, 0));
    RenderTransform t;
    leaf->surfaceTransform(leaf, t, false, false, false, false);
    EXPECT_FLOAT_EQ(t.matrix.fa(), 2.0f) << "up to the stage";
    EXPECT_EQ(t.matrix.tx, 300 * 2 + 200 + 1600);

    FakeCacheSurface surface;
    surface.projection = true;
    surface.factor = 4;
    cache(sprite, &surface);
    leaf->surfaceTransform(leaf, t, false, false, false, false);
    EXPECT_FLOAT_EQ(t.matrix.fa(), 4.0f / 20) << "the surface's own scale, no stage matrix";
    EXPECT_EQ(t.matrix.tx, 60);

    SObject* detached = hold(SObject::create(player));
    detached->setParent(middle);
    // The matrix still holds the last result, so the identity shows that the call resets its
    // output even when it has nothing to walk.
    detached->surfaceTransform(detached, t, false, false, false, false);
    EXPECT_TRUE(MATRIX::isIdentity(t.matrix)) << "no render target: nothing at all";
}

// The scroll rectangle 0..500 goes through the sprite's matrix to 200..1200 in x and 100..1100 in
// y, where the children would have given 360..2440.
TEST_F(CoordinateSpacesTest, CachedSubtreesAnswerForTheirBounds)
{
    FakeCacheSurface scrolled;
    scrolled.scroll = SRECT{0, 500, 0, 500};
    cache(sprite, &scrolled, RenderTarget::kCacheAsBitmap | RenderTarget::kScrollRect);
    SRECT out;
    sprite->computeBounds(out, false, false, false);
    EXPECT_THAT(out, IsSpaceRect(200, 1200, 100, 1100)) << "the scroll rectangle; the children are not visited";

    FakeCacheSurface projected;
    projected.projection = true;
    projected.projected = SRECT{1800, 3800, 100, 2100};
    projected.unprojected = SRECT{5, 6, 7, 8};
    cache(drawn, &projected);
    drawn->computeBounds(out, true, false, false);
    EXPECT_THAT(out, IsSpaceRect(1800, 3800, 100, 2100)) << "its projection";
    // The projection is in stage units, so it is taken back: (1800 - 1600 - 200) / 2 = 0 and (3800
    // - 1600 - 200) / 2 = 1000. In y, 100 and 2100 become 0 and 1000.
    drawn->computeBounds(out, false, false, false);
    EXPECT_THAT(out, IsSpaceRect(0, 1000, 0, 1000)) << "the projection back through the sprite's matrix and the stage";

    SObject* alone = hold(SObject::create(player));
    alone->setRenderTarget(list->stageTarget());
    cache(alone, &projected);
    alone->computeBounds(out, false, false, false);
    EXPECT_THAT(out, IsSpaceRect(5, 6, 7, 8)) << "without a parent: unprojected";
}

// The shape's 80..1120 in the sprite's space gains the 1000 of the fake perspective. Neither the
// sprite's scale of 2 nor the stage's 1600 is applied, although stage bounds were asked for.
TEST_F(CoordinateSpacesTest, BoundsUnderA3DAncestorTakeItsPerspective)
{
    FakeCacheSurface surface;
    surface.projection = true;
    surface.perspective = true;
    cache(sprite, &surface);
    SRECT out;
    drawn->computeBounds(out, true, false, false);
    EXPECT_THAT(out, IsSpaceRect(1080, 2120, -20, 520)) << "the walk stops at the ancestor, whose perspective projects";
}

// The matrix is returned when the node has one, has a cache target and is not a mask. The steps
// supply the first two in turn and then set the mask flag; a target without a surface is enough.
TEST_F(CoordinateSpacesTest, CacheAsBitmapMatrixOnlyWithoutASurfaceOfItsOwn)
{
    const MATRIX m = placedMatrix(2, 0, 0);
    EXPECT_EQ(drawn->cacheAsBitmapMatrixOf(), nullptr) << "no own record";
    drawn->setCacheAsBitmapMatrix(&m);
    EXPECT_EQ(drawn->cacheAsBitmapMatrixOf(), nullptr) << "no cache";
    cache(drawn, nullptr);
    ASSERT_NE(drawn->cacheAsBitmapMatrixOf(), nullptr);
    EXPECT_FLOAT_EQ(drawn->cacheAsBitmapMatrixOf()->fa(), 2.0f);
    drawn->setFlags(SObject::kIsMask);
    EXPECT_EQ(drawn->cacheAsBitmapMatrixOf(), nullptr) << "a mask";
}

// A SWF RECT: five bits of field width, then four signed fields.
std::vector<uint8_t> swfRect(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax, int32_t bits)
{
    std::vector<uint8_t> out;
    uint64_t acc = 0;
    int32_t n = 0;
    // Bits go out from the highest down, and a byte is stored when eight have gathered. A negative
    // value arrives as two's complement and is cut to its width: -100 in 13 bits is 8092.
    const auto put = [&](uint32_t value, int32_t width) {
        for (int32_t i = width - 1; i >= 0; --i) {
            acc = acc << 1 | ((value >> i) & 1);
            if (++n == 8) {
                out.push_back(static_cast<uint8_t>(acc));
                acc = 0;
                n = 0;
            }
        }
    };
    put(static_cast<uint32_t>(bits), 5);
    for (const int32_t v : {xmin, xmax, ymin, ymax})
        put(static_cast<uint32_t>(v), bits);
    // The last bits are moved to the top of their byte and zeros fill the rest. With 13-bit fields
    // the record has 5 + 4 * 13 = 57 bits, so the eighth byte carries one bit.
    if (n > 0)
        out.push_back(static_cast<uint8_t>(acc << (8 - n)));
    return out;
}

TEST(CharacterScalingGrid, ReadsTheGridRecord)
{
    SCharacter character;
    SRECT out;
    SObject::characterScalingGrid(&character, out);
    EXPECT_TRUE(out.isEmpty()) << "no grid record";
    const std::vector<uint8_t> bytes = swfRect(-100, 2000, 50, 900, 13);
    character.scalingGrid = bytes.data();
    character.scalingGridLength = static_cast<int32_t>(bytes.size());
    SObject::characterScalingGrid(&character, out);
    EXPECT_THAT(out, IsSpaceRect(-100, 2000, 50, 900));
    // Two bytes hold the width and 11 of the first field's 13 bits. The output must become empty
    // and not keep the rectangle read just before.
    character.scalingGridLength = 2;
    SObject::characterScalingGrid(&character, out);
    EXPECT_TRUE(out.isEmpty()) << "a record cut short";
}

} // namespace
} // namespace coreplayer
