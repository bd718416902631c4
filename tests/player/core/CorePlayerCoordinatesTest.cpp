// Points and bounds between a node's twips, the stage's and the view's.

#include <gtest/gtest.h>

#include "player/core/PlayerFixture.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/geom/Matrix.h"
#include "player/geom/SRect.h"

namespace coreplayer {
namespace {

MATRIX placedScaled(float scale, int32_t tx, int32_t ty)
{
    MATRIX m;
    m.form = MATRIX::kFloat;
    m.setFloats(scale, 0, 0, scale);
    m.tx = tx;
    m.ty = ty;
    return m;
}

// A 640 by 480 movie centred in a 1000 by 600 view at F = 16: a stage twip
// is a device unit, 1600 units from the view's left edge. "sprite" at
// (200, 100) twice its size holds "drawn" at (100, 0), a 1000 by 500 shape.
class CorePlayerCoordinatesTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        movie.version = 10;
        list = hold(DisplayList::create(player));
        StageMatrixRequest request;
        request.frame = SRECT{0, 12800, 0, 9600};
        request.view = SRECT{0, 1000, 0, 600};
        request.shift = 4;
        list->computeStageMatrix(request);
        shape.kind = SCharacter::kShape;
        shape.edgeBounds = SRECT{0, 1000, 0, 500};
        shape.bounds = SRECT{0, 1000, 0, 500};
        sprite = node(list->rootNode(), nullptr, placedScaled(2, 200, 100));
        drawn = node(sprite, &shape, placedScaled(1, 100, 0));
    }
    void TearDown() override
    {
        drawn->setCharacter(nullptr);
        PlayerFixture::TearDown();
    }

    SObject* node(SObject* parent, SCharacter* character, const MATRIX& matrix, bool onList = true)
    {
        SObject* n = hold(SObject::create(player));
        n->setCharacter(character);
        n->setMatrixField(matrix);
        if (onList)
            n->setRenderTarget(list->stageTarget());
        if (parent) {
            n->setParent(parent);
            n->setNextSibling(parent->firstChild());
            parent->setFirstChild(n);
        }
        return n;
    }

    SPOINT toGlobal(const SObject* n, SPOINT p, uint32_t flags = 0)
    {
        player->localToGlobal(n, p, flags);
        return p;
    }
    SPOINT toLocal(const SObject* n, SPOINT p, bool includeStage = false)
    {
        player->globalToLocal(n, p, includeStage);
        return p;
    }

    DisplayList* list = nullptr;
    SCharacter shape;
    SObject* sprite = nullptr;
    SObject* drawn = nullptr;
};

MATCHER_P2(IsTwipPoint, x, y, "") { return arg.x == x && arg.y == y; }
MATCHER_P4(IsTwipRect, xmin, xmax, ymin, ymax, "")
{
    return arg.xmin == xmin && arg.xmax == xmax && arg.ymin == ymin && arg.ymax == ymax;
}

TEST_F(CorePlayerCoordinatesTest, PointsGoUpTheChainToTheStageAndBack)
{
    EXPECT_THAT(toGlobal(drawn, {10, 4}), IsTwipPoint(420, 108)) << "(10 + 100) x 2 + 200, 4 x 2 + 100";
    EXPECT_THAT(toLocal(drawn, {420, 108}), IsTwipPoint(10, 4));
    EXPECT_THAT(toGlobal(list->rootNode(), {7, 9}), IsTwipPoint(7, 9)) << "the stage's own space";
    EXPECT_THAT(toGlobal(drawn, {10, 4}, CorePlayer::kToDevice), IsTwipPoint(2525, 135))
        << "the view's pixels, (420 + 1600) / 16 and 108 / 16, in twips";
    EXPECT_THAT(toLocal(drawn, {130, 7}, true), IsTwipPoint(40, 6)) << "from the view's pixels: the stage's (480, 112)";

    FloatPoint f{10.5f, 4};
    player->localToGlobalFloat(drawn, f, 0);
    EXPECT_FLOAT_EQ(f.x, 421);
    EXPECT_FLOAT_EQ(f.y, 108);
}

TEST_F(CorePlayerCoordinatesTest, AChainOffTheListsEndsAtItsTopmostNode)
{
    SObject* top = node(nullptr, nullptr, placedScaled(1, 1000, 0), false);
    SObject* child = node(top, nullptr, placedScaled(1, 0, 500), false);
    EXPECT_THAT(toGlobal(child, {1, 1}), IsTwipPoint(1001, 501));
    EXPECT_THAT(toGlobal(child, {1, 1}, CorePlayer::kToDevice), IsTwipPoint(1001, 501)) << "no view";
    EXPECT_THAT(toLocal(child, {1001, 501}), IsTwipPoint(1, 1));
}

TEST_F(CorePlayerCoordinatesTest, AFlattenedChainLeavesAStagePointAsItIs)
{
    sprite->setMatrixField(placedScaled(0, 200, 100));
    EXPECT_THAT(toLocal(drawn, {420, 108}), IsTwipPoint(420, 108));
}

// The render walk's device units come back as whole pixels of the stage.
TEST_F(CorePlayerCoordinatesTest, BoundsOnTheStageAreTheDrawnPixels)
{
    SRECT device;
    sprite->computeBounds(device, true, false, false);
    ASSERT_THAT(device, IsTwipRect(1600 + 400, 1600 + 2400, 100, 1100));
    SRECT out;
    player->getObjectBounds(sprite, out, 0);
    EXPECT_THAT(out, IsTwipRect(400, 2400, 96, 1088)) << "100 / 16 and 1100 / 16 pixels truncated";
    player->getObjectBounds(sprite, out, CorePlayer::kToDevice);
    EXPECT_THAT(out, IsTwipRect(2000 * 20 / 16, 4000 * 20 / 16, 100 * 20 / 16, 1100 * 20 / 16));

    SObject* empty = node(list->rootNode(), nullptr, placedScaled(1, 500, 500));
    player->getObjectBounds(empty, out, 0);
    EXPECT_TRUE(out.isEmpty());

    SObject* detached = node(nullptr, nullptr, placedScaled(1, 0, 0), false);
    SObject* shown = node(detached, &shape, placedScaled(1, 40, 0), false);
    player->getObjectBounds(detached, out, 0);
    EXPECT_THAT(out, IsTwipRect(40, 1040, 0, 500)) << "off the stage: the topmost node's twips";
    shown->setCharacter(nullptr);
}

} // namespace
} // namespace coreplayer
