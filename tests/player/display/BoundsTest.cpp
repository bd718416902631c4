#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "player/core/PlayerFixture.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"
#include "tests/player/display/TestMatrices.h"
#include "tests/player/swf/TestMovieRoot.h"

namespace coreplayer {
namespace {

MATCHER_P4(IsBoundsRect, xmin, xmax, ymin, ymax, "")
{
    return arg.xmin == xmin && arg.xmax == xmax && arg.ymin == ymin && arg.ymax == ymax;
}

class BoundsTest : public PlayerFixture {
protected:
    // A shape node drawn by a character with edge bounds 0..1000 and a 40-twip stroke.
    SObject* strokedShape(uint8_t lineFlags)
    {
        shape.kind = SCharacter::kShape;
        shape.edgeBounds = SRECT{0, 1000, 0, 1000};
        shape.bounds = SRECT{-40, 1040, -40, 1040};
        shape.shapeFlags = lineFlags;
        SObject* node = hold(SObject::create(player));
        node->setCharacter(&shape);
        return node;
    }
    void TearDown() override
    {
        for (SObject* node : made)
            node->setCharacter(nullptr);
        PlayerFixture::TearDown();
    }

    SCharacter shape;
    std::vector<SObject*> made;
};

TEST_F(BoundsTest, NodeWithoutCharacterHasNoBounds)
{
    SObject* node = hold(SObject::create(player));
    SRECT out{1, 2, 3, 4};
    node->getBounds(test::floatMatrix(2, 0, 0, 2), out);
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(BoundsTest, OlderContentInterpolatesMorphBounds)
{
    ScriptPlayer* movie = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player));
    test::TestMovieRoot root(7);
    movie->setRootObject(&root);
    SCharacter morph;
    morph.kind = SCharacter::kMorphShape;
    morph.bounds = SRECT{0, 100, 0, 100};
    morph.morph.endBounds = SRECT{0, 200, 0, 300};
    SObject* node = hold(SObject::create(player));
    made.push_back(node);
    node->setCharacter(&morph);
    node->setThread(movie);
    node->setMorphRatio(0x8000);
    SRECT out;
    MATRIX identity;
    node->getBounds(identity, out);
    EXPECT_THAT(out, IsBoundsRect(0, 150, 0, 200));
    node->setThread(nullptr);
    movie->setRootObject(nullptr);
}

TEST_F(BoundsTest, StrokePaddingFollowsTheTransformAndTheLineMode)
{
    struct Case {
        const char* what;
        uint8_t lineFlags;
        bool scale9;
        MATRIX matrix;
        SRECT expected;
    } cases[] = {
        {"scaling lines, a quarter turn is axis-aligned", 1, false, test::floatMatrix(0, 1, -1, 0), SRECT{-1040, 40, -40, 1040}},
        {"scaling lines, wide scale", 1, false, test::floatMatrix(3, 0, 0, 1), SRECT{-90, 3090, -90, 1090}},
        {"scale-9 uses the non-scaling spread", 1, true, test::floatMatrix(3, 0, 0, 1), SRECT{-120, 3120, -120, 1120}},
    };
    for (const Case& c : cases) {
        SObject* node = strokedShape(c.lineFlags);
        made.push_back(node);
        if (c.scale9)
            node->setScale9Grid(SRECT{100, 900, 100, 900});
        SRECT out;
        node->getBounds(c.matrix, out);
        EXPECT_THAT(out, IsBoundsRect(c.expected.xmin, c.expected.xmax, c.expected.ymin, c.expected.ymax)) << c.what;
    }
}

TEST_F(BoundsTest, RotatedOverhangOf40CountsAs56)
{
    SObject* node = strokedShape(1);
    made.push_back(node);
    const MATRIX eighthTurn = test::floatMatrix(0.70710677f, 0.70710677f, -0.70710677f, 0.70710677f);
    SRECT out;
    node->getBounds(eighthTurn, out);
    SRECT expected;
    MATRIX::transformRect(eighthTurn, shape.edgeBounds, expected);
    SRECT::outset(expected, 56);
    EXPECT_THAT(out, IsBoundsRect(expected.xmin, expected.xmax, expected.ymin, expected.ymax));
}

TEST_F(BoundsTest, EqualEdgeAndFullBoundsAreNotPaddedEvenRotated)
{
    SObject* node = strokedShape(1);
    made.push_back(node);
    shape.bounds = shape.edgeBounds;
    SRECT out;
    node->getBounds(test::floatMatrix(0, 1, -1, 0), out);
    EXPECT_THAT(out, IsBoundsRect(-1000, 0, 0, 1000));
}

TEST_F(BoundsTest, Version9ContentRoundsUpByHalfTheFactor)
{
    PlayerFixture::movie.version = 9;
    SObject* node = strokedShape(1);
    made.push_back(node);
    SRECT out;
    node->getBounds(test::floatMatrix(3, 0, 0, 1), out);
    EXPECT_THAT(out, IsBoundsRect(-90, 3091, -90, 1091)) << "(2 + 1) / 2 with the default factor";
}

TEST_F(BoundsTest, RectangleHelpersKeepEmptyRectanglesEmpty)
{
    SRECT r{0, 10, 0, 10};
    SRECT::outset(r, -6);
    EXPECT_TRUE(r.isEmpty()) << "inset past half the width";
    SRECT::outset(r, 5);
    EXPECT_TRUE(r.isEmpty());
    SRECT grown{0, 10, 0, 10};
    SRECT::inset(grown, 2);
    EXPECT_THAT(grown, IsBoundsRect(2, 8, 2, 8));

    const SRECT empty;
    const SRECT a{0, 10, 0, 10};
    EXPECT_TRUE(SRECT::nearlyEqual(empty, SRECT(), 0));
    EXPECT_FALSE(SRECT::nearlyEqual(empty, a, 1000));
    EXPECT_TRUE(SRECT::nearlyEqual(a, SRECT{1, 9, -1, 11}, 1));
    EXPECT_FALSE(SRECT::nearlyEqual(a, SRECT{2, 10, 0, 10}, 1));

    SRECT u = a;
    SRECT::unionWith(u, u, SRECT{-5, 3, 20, 30});
    EXPECT_THAT(u, IsBoundsRect(-5, 10, 0, 30));
    SRECT::unionWith(u, empty, a);
    EXPECT_THAT(u, IsBoundsRect(0, 10, 0, 10));

    SRECT p;
    SRECT::includePoint(p, SPOINT{4, 5});
    EXPECT_THAT(p, IsBoundsRect(4, 4, 5, 5));
    SRECT::includePoint(p, SPOINT{-1, 9});
    EXPECT_THAT(p, IsBoundsRect(-1, 4, 5, 9));
}

} // namespace
} // namespace coreplayer
