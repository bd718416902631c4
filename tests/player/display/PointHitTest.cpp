// Point tests of the display tree: what lies under a device point, with
// masks and clip layers cutting the test as they cut the drawing, and the
// near miss a touch records.

#include <gtest/gtest.h>

#include "player/core/player/CorePlayer.h"
#include "player/display/NearestHit.h"
#include "player/display/PointHitQuery.h"
#include "tests/player/display/RenderScene.h"

namespace coreplayer {
namespace {

constexpr int32_t kHitPixel = 20;
constexpr uint32_t kHitRed = 0xffff0000;

class PointHitTest : public test::RenderScene {
protected:
    SCharacter* box(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        return rectShape(SRECT{x0 * kHitPixel, x1 * kHitPixel, y0 * kHitPixel, y1 * kHitPixel}, kHitRed);
    }
    // Two clockwise outlines of one fill: the inner one is a hole.
    SCharacter* ring(const SRECT& outer, const SRECT& inner)
    {
        test::ShapeBits bits;
        bits.u8(1).u8(0).u8(0xff).u8(0).u8(0).u8(0xff);
        bits.u8(0);
        bits.ub(4, 1).ub(4, 0);
        bool first = true;
        for (const SRECT& r : {outer, inner}) {
            const int32_t flags = ShapeParser::kMoveTo | (first ? ShapeParser::kFill1 : 0);
            bits.ub(1, 0).ub(5, flags).ub(5, 17).sb(17, r.xmin * kHitPixel).sb(17, r.ymin * kHitPixel);
            if (first)
                bits.ub(1, 1);
            first = false;
            const int32_t w = (r.xmax - r.xmin) * kHitPixel, h = (r.ymax - r.ymin) * kHitPixel;
            for (auto [dx, dy] : {std::pair{w, 0}, {0, h}, {-w, 0}, {0, -h}})
                bits.ub(1, 1).ub(1, 1).ub(4, 15).ub(1, 1).sb(17, dx).sb(17, dy);
        }
        bits.endRecord().align();
        const SRECT bounds{outer.xmin * kHitPixel, outer.xmax * kHitPixel, outer.ymin * kHitPixel, outer.ymax * kHitPixel};
        return record(SCharacter::kShape, 32, bounds, std::move(bits.bytes));
    }
    SCharacter* container() { return record(SCharacter::kSprite, 39, SRECT(), {}); }

    RenderTransform stageTransform() const
    {
        RenderTransform t = RenderTransform::identity(player);
        t.matrix = deviceMatrix();
        return t;
    }
    // The topmost node under a stage pixel's centre (device units: 4 per pixel).
    SObject* topAt(double x, double y, NearestHit* nearest = nullptr)
    {
        PointHitQuery query;
        query.point = SPOINT{int32_t(x * factor), int32_t(y * factor)};
        query.stagePoint = query.point;
        query.nearest = nearest;
        SObject* hit = nullptr;
        root()->hitTestPoint(hit, stageTransform(), nullptr, query);
        return hit;
    }
};

TEST_F(PointHitTest, TheTopmostDrawingUnderThePointIsHitAsMasksAndClipLayersCutIt)
{
    SObject* plain = add(root(), box(0, 0, 10, 10), 1);
    SObject* holed = add(root(), ring(SRECT{12, 24, 0, 12}, SRECT{15, 21, 3, 9}), 2);
    add(root(), box(0, 20, 10, 30), 3)->setClipDepth(4);
    SObject* clipped = add(root(), box(0, 20, 20, 30), 4);
    SObject* masked = add(root(), box(26, 0, 36, 10), 5);
    SObject* mask = add(root(), box(26, 0, 31, 10), 6);
    ASSERT_TRUE(masked->setMask(mask));
    add(root(), box(26, 20, 36, 30), 7)->clearFlags(SObject::kVisible);
    SObject* holder = add(root(), container(), 8, 30 * kHitPixel, 30 * kHitPixel);
    SObject* held = add(holder, box(0, 0, 5, 5), 1);
    SObject* cover = add(root(), box(2, 2, 4, 4), 9);
    paint();

    struct Case {
        const char* name;
        double x, y;
        const SObject* hit;
    };
    const Case cases[] = {
        {"a plain shape", 6.5, 6.5, plain},
        {"the shape above it wins", 3.5, 3.5, cover},
        {"a ring", 13.5, 1.5, holed},
        {"the ring's hole", 18.5, 6.5, nullptr},
        {"inside the clip layer", 5.5, 25.5, clipped},
        {"clipped away", 15.5, 25.5, nullptr},
        {"inside the mask", 28.5, 5.5, masked},
        {"masked away; the mask itself is no target", 33.5, 5.5, nullptr},
        {"a hidden shape", 30.5, 25.5, nullptr},
        {"a shape inside a moved container", 32.5, 32.5, held},
        {"nothing", 38.5, 15.5, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(topAt(c.x, c.y), c.hit) << c.name;

    // From a node of the tree, at the same device points.
    EXPECT_TRUE(holder->hitTestShapes(SPOINT{32 * factor, 32 * factor}, nullptr));
    EXPECT_FALSE(holder->hitTestShapes(SPOINT{6 * factor, 6 * factor}, nullptr));
    EXPECT_FALSE(holed->hitTestShapes(SPOINT{18 * factor, 6 * factor}, nullptr));
}

// A move by script marks the node changed; until a frame renders, its edges
// are those built where it was drawn. A hit test in the meantime finds it
// where it now is, itself or inside a moved container.
TEST_F(PointHitTest, AMovedDrawingIsHitWhereItIsNowBeforeAFrameRenders)
{
    SObject* moved = add(root(), box(0, 0, 10, 10), 1);
    SObject* holder = add(root(), container(), 2, 20 * kHitPixel, 0);
    SObject* held = add(holder, box(0, 0, 10, 10), 1);
    paint();
    ASSERT_EQ(topAt(5, 5), moved);
    ASSERT_EQ(topAt(25, 5), held);
    player->setPropertyByIndex(moved, CorePlayer::kPropertyX, 40);
    player->setPropertyByIndex(holder, CorePlayer::kPropertyY, 20);
    EXPECT_EQ(topAt(5, 5), nullptr) << "nothing is left where it was drawn";
    EXPECT_EQ(topAt(45, 5), moved);
    EXPECT_EQ(topAt(25, 5), nullptr);
    EXPECT_EQ(topAt(25, 25), held) << "the container's move reaches its child";
    EXPECT_TRUE(moved->hitTestShapes(SPOINT{45 * factor, 5 * factor}, nullptr)) << "the script's shape test";
    EXPECT_FALSE(moved->hitTestShapes(SPOINT{5 * factor, 5 * factor}, nullptr));
    paint();
    EXPECT_EQ(topAt(45, 5), moved);
    EXPECT_EQ(topAt(25, 25), held);
}

// A point 3 device units beside a small shape (4 units wide) with a
// tolerance of 10 records the shape as the nearest; beside a shape wider
// than 20 units it records nothing, and neither does a miss outside the
// record's clip.
TEST_F(PointHitTest, ANearMissRecordsOnlySmallObjectsWithinTheToleranceAndTheClip)
{
    SObject* small = add(root(), box(2, 2, 3, 3), 1);
    add(root(), box(10, 10, 20, 20), 2);
    paint();
    struct Case {
        const char* name;
        SPOINT point;
        SRECT clip;
        const SObject* nearest;
    };
    const SRECT stage{0, kSide * 4, 0, kSide * 4};
    const Case cases[] = {
        {"beside the small shape", SPOINT{12 + 3, 10}, stage, small},
        {"beside the wide shape", SPOINT{80 + 3, 60}, stage, nullptr},
        {"the small shape outside the clip", SPOINT{12 + 3, 10}, SRECT{20, 160, 0, 160}, nullptr},
    };
    for (const Case& c : cases) {
        NearestHit nearest;
        nearest.init(c.point, 10, 4, c.clip);
        PointHitQuery query;
        query.point = c.point;
        query.nearest = &nearest;
        SObject* hit = nullptr;
        root()->hitTestPoint(hit, stageTransform(), nullptr, query);
        EXPECT_EQ(hit, nullptr) << c.name;
        EXPECT_EQ(nearest.object, c.nearest) << c.name;
    }
}

} // namespace
} // namespace coreplayer
