/*
 * Builds display nodes that carry a nine-cell scaling grid and checks where points, lengths and
 * rectangles land once the node's matrix is split over the cells. A test makes nodes, links them
 * with adopt where children matter, gives them a movie of a chosen version with runIn, then calls
 * Scale9Mapping::build or contentBounds. Build returns the address of the mapping it filled, or
 * null when no grid applies. The nodes hold raw pointers to records the fixture owns, so TearDown
 * cuts those links before the base fixture is torn down.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/Scale9Mapping.h"
#include "player/swf/ClipEvents.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TimelineScriptObject.h"
#include "tests/player/display/TestMatrices.h"
#include "tests/player/swf/TestMovieRoot.h"

namespace coreplayer {
namespace {

using Points = std::vector<std::pair<int32_t, int32_t>>;

std::pair<int32_t, int32_t> xy(const SPOINT& p)
{
    return {p.x, p.y};
}

MATRIX fixedScale(double sx, double sy)
{
    MATRIX m;
    MATRIX::setA(m, sx);
    MATRIX::setD(m, sy);
    return m;
}

class Scale9MappingTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        square.kind = SCharacter::kShape;
        square.edgeBounds = SRECT{0, 100, 0, 100};
        square.bounds = square.edgeBounds;
        bitmap.kind = SCharacter::kBitmap;
        bitmap.edgeBounds = bitmap.bounds = square.edgeBounds;
        // The sprite record gets no bounds of its own, so a sprite node's content has to come from
        // its children.
        sprite.kind = SCharacter::kSprite;
    }
    // Nodes point at character records and movies at roots that are members of this fixture. Both
    // links are cleared while the player still exists, which is why the base TearDown runs last.
    void TearDown() override
    {
        for (SObject* node : made) {
            node->setThread(nullptr);
            node->setCharacter(nullptr);
        }
        for (ScriptPlayer* movie : movies)
            movie->setRootObject(nullptr);
        PlayerFixture::TearDown();
    }

    SObject* node(SCharacter& record, const MATRIX& matrix, SRECT grid = SRECT{})
    {
        SObject* n = hold(SObject::create(player));
        made.push_back(n);
        n->setCharacter(&record);
        n->setMatrixField(matrix);
        n->setScale9Grid(grid);
        return n;
    }

    // The square moved across by `tx`.
    SObject* squareAt(int32_t tx)
    {
        MATRIX moved;
        moved.tx = tx;
        return node(square, moved);
    }

    static SRECT contentOf(SObject& parent)
    {
        SRECT content;
        Scale9Mapping::contentBounds(parent, content);
        return content;
    }
    static void adopt(SObject* parent, SObject* child)
    {
        // The child goes to the head of the list, so the child adopted last becomes the first
        // child.
        child->setNextSibling(parent->firstChild());
        parent->setFirstChild(child);
        child->setParent(parent);
    }
    // A movie of the version whose timeline the node joins.
    void runIn(SObject* n, int32_t version)
    {
        // The movie receives a bare pointer, so the vector of unique_ptr keeps the root alive
        // until after TearDown has unset it.
        roots.push_back(std::make_unique<test::TestMovieRoot>(version));
        ScriptPlayer* movie = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player));
        movie->setRootObject(roots.back().get());
        movies.push_back(movie);
        n->setThread(movie);
    }
    static Points mapped(const Scale9Mapping& mapping, const Points& points)
    {
        Points out;
        for (const auto& [x, y] : points) {
            SPOINT q;
            mapping.mapPoint(SPOINT{x, y}, q);
            out.emplace_back(q.x, q.y);
        }
        return out;
    }

    // The order is xmin, xmax, ymin, ymax. Against the 100-unit square this leaves margins of 20
    // on each side and a middle of 60.
    static constexpr SRECT kGrid{20, 80, 20, 80};
    SCharacter square;
    SCharacter bitmap;
    SCharacter sprite;
    std::vector<SObject*> made;
    std::vector<std::unique_ptr<test::TestMovieRoot>> roots;
    std::vector<ScriptPlayer*> movies;
};

// At scale 4 the square is 400 wide, the margins stay 20 and the middle grows from 60 to 360, so
// 50 maps to 20 + 30 * 6 = 200. At scale 0.3 only 30 units are left for margins that need 40, so
// the margins shrink and the middle collapses to nothing.
TEST_F(Scale9MappingTest, CornersKeepTheirSizeWhileTheMiddleStretchesOrShrinks)
{
    struct Case {
        const char* what;
        int32_t movieVersion;
        MATRIX matrix;
        Points expected;
    } cases[] = {
        {"fixed, 100 to 400", 6, fixedScale(4, 4), {{0, 0}, {20, 20}, {200, 200}, {380, 380}, {400, 400}}},
        {"float, 100 to 400", 8, test::floatMatrix(4, 0, 0, 4), {{0, 0}, {20, 20}, {200, 200}, {380, 380}, {400, 400}}},
        // s = 30 * 65536 / 41: each margin 15, the middle nothing.
        {"fixed, 100 to 30", 6, fixedScale(0.3, 0.3), {{0, 0}, {15, 15}, {15, 15}, {15, 15}, {30, 30}}},
        {"float, 100 to 30", 8, test::floatMatrix(0.3f, 0, 0, 0.3f), {{0, 0}, {15, 15}, {15, 15}, {15, 15}, {30, 30}}},
        {"only x stretched", 8, test::floatMatrix(4, 0, 0, 1), {{0, 0}, {20, 20}, {200, 50}, {380, 80}, {400, 100}}},
    };
    for (const Case& c : cases) {
        // The version must be set before build, since it decides whether the cells hold fixed or
        // float matrices.
        PlayerFixture::movie.version = c.movieVersion;
        SObject* shape = node(square, c.matrix, kGrid);
        Scale9Mapping mapping;
        const Scale9Mapping* used = Scale9Mapping::build(*shape, MATRIX{}, mapping, nullptr);
        ASSERT_EQ(used, &mapping) << c.what;
        EXPECT_EQ(mapping.cells[4].isFloat(), c.movieVersion >= 8) << c.what;
        EXPECT_EQ(mapped(mapping, {{0, 0}, {20, 20}, {50, 50}, {80, 80}, {100, 100}}), c.expected) << c.what;
    }
}

// Build needs a positive margin on all four sides, an ordered grid and a matrix that neither turns
// nor mirrors. Each case breaks one of these rules, and the childless sprite at the end has no
// content to divide.
TEST_F(Scale9MappingTest, GridThatTouchesTheContentOrTurnedNodeDisablesTheMapping)
{
    struct Case {
        const char* what;
        SRECT grid;
        MATRIX matrix;
    } cases[] = {
        {"left margin 0", SRECT{0, 80, 20, 80}, fixedScale(4, 4)},
        {"bottom margin 0", SRECT{20, 80, 20, 100}, fixedScale(4, 4)},
        {"grid beyond the content", SRECT{-10, 80, 20, 80}, fixedScale(4, 4)},
        {"inverted grid", SRECT{80, 20, 20, 80}, fixedScale(4, 4)},
        {"rotated", kGrid, test::floatMatrix(0.70710677f, 0.70710677f, -0.70710677f, 0.70710677f)},
        {"mirrored", kGrid, test::floatMatrix(-1, 0, 0, 1)},
    };
    for (const Case& c : cases) {
        SObject* shape = node(square, c.matrix, c.grid);
        Scale9Mapping mapping;
        EXPECT_EQ(Scale9Mapping::build(*shape, MATRIX{}, mapping, nullptr), nullptr) << c.what;
    }
    SObject* empty = node(sprite, fixedScale(4, 4), kGrid);
    Scale9Mapping mapping;
    EXPECT_EQ(Scale9Mapping::build(*empty, MATRIX{}, mapping, nullptr), nullptr) << "no content";
}

// The cell index is row * 3 + column. A coordinate of 20 or less falls in the first column or row,
// 80 or more in the last, so (-5, 200) is column 0 of row 2, cell 6.
TEST_F(Scale9MappingTest, PointOnAGridLineBelongsToTheOuterCell)
{
    Scale9Mapping mapping;
    mapping.init(player, MATRIX{});
    mapping.grid = kGrid;
    const struct {
        SPOINT point;
        int32_t cell;
    } cases[] = {
        {{20, 50}, 3}, {{21, 50}, 4}, {{80, 50}, 5}, {{79, 50}, 4}, {{50, 20}, 1},
        {{50, 80}, 7}, {{20, 20}, 0}, {{80, 80}, 8}, {{-5, 200}, 6}, {{200, -5}, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mapping.cellOf(c.point), c.cell) << c.point.x << ", " << c.point.y;
    // Float points are rounded before the lookup: 20.4 becomes 20, which is still on the line, and
    // 20.6 becomes 21, which is inside the middle.
    EXPECT_EQ(&mapping.cellMatrix(FloatPoint{20.4f, 50}), &mapping.cells[3]) << "rounded to the line";
    EXPECT_EQ(&mapping.cellMatrix(FloatPoint{20.6f, 50}), &mapping.cells[4]);
}

// The child has no grid and gets its cells through the parent's mapping, passed as the last
// argument. The expected numbers also show that the bitmap is left out of the measured content:
// with its 0..100 the span would begin at 0 instead of 10.
TEST_F(Scale9MappingTest, ShapeChildMapsThroughItsSpritesGridButABitmapChildDoesNot)
{
    PlayerFixture::movie.version = 8;
    SObject* parent = node(sprite, test::floatMatrix(4, 0, 0, 4), kGrid);
    MATRIX moved = test::floatMatrix(1, 0, 0, 1);
    moved.tx = 10;
    SObject* shape = node(square, moved);
    SObject* picture = node(bitmap, MATRIX{});
    adopt(parent, shape);
    adopt(parent, picture);

    Scale9Mapping parentMapping;
    ASSERT_EQ(Scale9Mapping::build(*parent, MATRIX{}, parentMapping, nullptr), &parentMapping);
    EXPECT_EQ(parentMapping.grid.xmin, 20);
    Scale9Mapping childMapping;
    ASSERT_EQ(Scale9Mapping::build(*shape, MATRIX{}, childMapping, &parentMapping), &childMapping);
    // The children span 10..110 across: margins 10 and 30, the middle 60
    // stretched to 360; the child's points first move by its matrix.
    EXPECT_EQ(mapped(childMapping, {{0, 0}, {10, 10}, {70, 40}, {100, 100}}),
              (Points{{40, 0}, {50, 10}, {410, 140}, {440, 400}}));
    Scale9Mapping bitmapMapping;
    EXPECT_EQ(Scale9Mapping::build(*picture, MATRIX{}, bitmapMapping, &parentMapping), nullptr);
}

// The version that counts is that of the movie the child runs in. Up to 11 the square is measured
// at 0..100 despite its move; from 12 on it is measured at 1000..1100.
TEST_F(Scale9MappingTest, OlderChildrenAreMeasuredWithoutTheirMatrices)
{
    for (int32_t version : {11, 12}) {
        SObject* parent = node(sprite, MATRIX{});
        SObject* shape = squareAt(1000);
        runIn(shape, version);
        adopt(parent, shape);
        const SRECT content = contentOf(*parent);
        EXPECT_EQ(content.xmin, version == 11 ? 0 : 1000) << version;
        EXPECT_EQ(content.xmax, version == 11 ? 100 : 1100) << version;
    }
}

// A timeline object with a press handler: its sprite hears the mouse.
class PressHandlingObject : public TimelineScriptObject {
public:
    SecurityContext* securityContext() const override { return nullptr; }
    uint32_t handledEvents() const override { return ClipEvents::kPress; }
};

TEST_F(Scale9MappingTest, SpriteThatHearsTheMouseDividesItsWholeSubtree)
{
    PressHandlingObject handler;
    for (const bool hears : {false, true}) {
        // The shape sits two levels down, so it reaches the parent's content only if the measuring
        // goes on through the middle sprite.
        SObject* parent = node(sprite, MATRIX{});
        runIn(parent, 8);
        if (hears)
            parent->thread()->setScriptObject(&handler);
        SObject* middle = node(sprite, MATRIX{});
        SObject* shape = squareAt(500);
        adopt(parent, middle);
        adopt(middle, shape);
        const SRECT content = contentOf(*parent);
        if (hears) {
            EXPECT_EQ(content.xmin, 500);
            EXPECT_EQ(content.xmax, 600);
        } else {
            EXPECT_TRUE(content.isEmpty()) << "one level only: the middle sprite draws nothing itself";
        }
        // The handler is a local of this test and is gone before TearDown runs, so the movie must
        // drop its pointer here.
        parent->thread()->setScriptObject(nullptr);
    }
}

// A width of 40 stays 40 although the node is scaled by 4, and becomes 80 only through the outer
// scale of 2. A point takes both: 100 goes to 400 in its cell and to 800 after the outer matrix.
TEST_F(Scale9MappingTest, WidthsTakeInnerAndOuterButNotTheCells)
{
    SObject* shape = node(square, fixedScale(4, 4), kGrid);
    Scale9Mapping mapping;
    ASSERT_NE(Scale9Mapping::build(*shape, MATRIX{}, mapping, nullptr), nullptr);
    EXPECT_EQ(mapping.mapLength(40), 40);
    Scale9Mapping doubled;
    ASSERT_NE(Scale9Mapping::build(*shape, fixedScale(2, 2), doubled, nullptr), nullptr);
    EXPECT_EQ(doubled.mapLength(40), 80);
    SPOINT corner;
    doubled.mapPoint(SPOINT{100, 100}, corner);
    EXPECT_EQ(xy(corner), std::make_pair(800, 800)) << "outer follows the cell";
}

TEST_F(Scale9MappingTest, RectanglesAndCornersGoThroughTheirCells)
{
    SObject* shape = node(square, fixedScale(4, 4), kGrid);
    Scale9Mapping mapping;
    ASSERT_NE(Scale9Mapping::build(*shape, MATRIX{}, mapping, nullptr), nullptr);
    SRECT out;
    // The left edge 10 lies in the margin and stays. The right edge 90 is 10 units into the right
    // margin, which now starts at 380, giving 390. The top edge 50 is in the middle and goes to 20
    // + 30 * 6 = 200.
    mapping.mapRect(SRECT{10, 90, 50, 100}, out);
    EXPECT_EQ(out.xmin, 10);
    EXPECT_EQ(out.xmax, 390);
    EXPECT_EQ(out.ymin, 200);
    EXPECT_EQ(out.ymax, 400);
    SPOINT topLeft, topRight, bottomLeft;
    mapping.mapCorners(SRECT{10, 90, 50, 100}, topLeft, topRight, bottomLeft);
    EXPECT_EQ(xy(topLeft), std::make_pair(10, 200));
    EXPECT_EQ(xy(topRight), std::make_pair(390, 200));
    EXPECT_EQ(xy(bottomLeft), std::make_pair(10, 400));
    FloatPoint middle;
    mapping.mapPointFloat(FloatPoint{50, 50}, middle);
    EXPECT_FLOAT_EQ(middle.x, 200);
    EXPECT_FLOAT_EQ(middle.y, 200);
}

} // namespace
} // namespace coreplayer
