// Points and bounds between a node's twips, the stage's and the view's.

#include <gtest/gtest.h>

#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/geom/Matrix.h"
#include "player/geom/SRect.h"
#include "tests/player/display/CentredStageFixture.h"

namespace coreplayer {
namespace {

using test::placedMatrix;

// The centred stage, the shape's lines inside its edges.
class CorePlayerCoordinatesTest : public test::CentredStageFixture {
protected:
    // The rectangle lists both x edges before the y edges, so the shape is 1000 twips wide and 500
    // high.
    CorePlayerCoordinatesTest() : CentredStageFixture(SRECT{0, 1000, 0, 500}) {}

    // The player converts the point in place. Taking it by value leaves the caller's point alone
    // and lets the result go straight into a matcher.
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
    // The input here is in whole pixels, unlike the twips that kToDevice returns. 130 x 16 - 1600
    // = 480 and 7 x 16 = 112 on the stage, then (480 - 200) / 2 - 100 = 40 and (112 - 100) / 2 =
    // 6.
    EXPECT_THAT(toLocal(drawn, {130, 7}, true), IsTwipPoint(40, 6)) << "from the view's pixels: the stage's (480, 112)";

    // The half twip survives the float path: (10.5 + 100) x 2 + 200 = 421.
    FloatPoint f{10.5f, 4};
    player->localToGlobalFloat(drawn, f, 0);
    EXPECT_FLOAT_EQ(f.x, 421);
    EXPECT_FLOAT_EQ(f.y, 108);
}

TEST_F(CorePlayerCoordinatesTest, AChainOffTheListsEndsAtItsTopmostNode)
{
    SObject* top = node(nullptr, nullptr, placedMatrix(1, 1000, 0), false);
    SObject* child = node(top, nullptr, placedMatrix(1, 0, 500), false);
    // Both offsets add up on the way to the parentless node: 1 + 1000 and 1 + 500.
    EXPECT_THAT(toGlobal(child, {1, 1}), IsTwipPoint(1001, 501));
    EXPECT_THAT(toGlobal(child, {1, 1}, CorePlayer::kToDevice), IsTwipPoint(1001, 501)) << "no view";
    EXPECT_THAT(toLocal(child, {1001, 501}), IsTwipPoint(1, 1));
}

TEST_F(CorePlayerCoordinatesTest, AFlattenedChainLeavesAStagePointAsItIs)
{
    // A scale of zero maps every local point to one spot, so the matrix has no inverse. The
    // conversion must then hand the point back unchanged.
    sprite->setMatrixField(placedMatrix(0, 200, 100));
    EXPECT_THAT(toLocal(drawn, {420, 108}), IsTwipPoint(420, 108));
}

// The render walk's device units come back as whole pixels of the stage.
TEST_F(CorePlayerCoordinatesTest, BoundsOnTheStageAreTheDrawnPixels)
{
    SRECT device;
    sprite->computeBounds(device, true, false, false);
    // The shape runs through the same chain as the points: x edges 0 and 1000 become (0 + 100) x 2
    // + 200 = 400 and 2400, y edges 0 and 500 become 100 and 1100. The view then adds 1600 to x.
    ASSERT_THAT(device, IsTwipRect(1600 + 400, 1600 + 2400, 100, 1100));
    SRECT out;
    player->getObjectBounds(sprite, out, 0);
    // A stage pixel is 16 units here, so 100 falls to 6 x 16 = 96 and 1100 to 68 x 16 = 1088. The
    // x edges are whole pixels already and stay as they are.
    EXPECT_THAT(out, IsTwipRect(400, 2400, 96, 1088)) << "100 / 16 and 1100 / 16 pixels truncated";
    player->getObjectBounds(sprite, out, CorePlayer::kToDevice);
    // This form is scaled without truncating to pixels: 100 x 20 / 16 is 125, where six whole
    // pixels would give 120.
    EXPECT_THAT(out, IsTwipRect(2000 * 20 / 16, 4000 * 20 / 16, 100 * 20 / 16, 1100 * 20 / 16));

    SObject* empty = node(list->rootNode(), nullptr, placedMatrix(1, 500, 500));
    player->getObjectBounds(empty, out, 0);
    EXPECT_TRUE(out.isEmpty());

    SObject* detached = node(nullptr, nullptr, placedMatrix(1, 0, 0), false);
    SObject* shown = node(detached, &shape, placedMatrix(1, 40, 0), false);
    player->getObjectBounds(detached, out, 0);
    EXPECT_THAT(out, IsTwipRect(40, 1040, 0, 500)) << "off the stage: the topmost node's twips";
    // The node is off the display lists and still refers to the fixture's shape, so the link is
    // cut before the test ends.
    shown->setCharacter(nullptr);
}

} // namespace
} // namespace coreplayer
