/*
 * Checks the arithmetic that places a native text editor over a text field: gutter, frame,
 * margins, full-screen factor, bounds, font size, colour and alignment. The gutter tests build
 * small display trees under a real root node, because the gutter depends on the scales of a node's
 * ancestors. The other tests pass plain rectangles and an EditorScreen straight to the functions
 * and need no player. Expected values are worked out by hand, often left as sums such as 20 - 0.7
 * so that each term of the calculation stays visible.
 */
#include <gtest/gtest.h>

#include "platform/ios/textedit/TextEditGeometry.h"
#include "player/core/PlayerFixture.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"

namespace vyr::test {
namespace {

using coreplayer::SRECT;

// Returned by value, so a test may change its own copy, for instance to set fullScreen, without
// affecting other tests. Only the screen scale differs from a default EditorScreen.
EditorScreen retina()
{
    EditorScreen screen;
    screen.screenScale = 2;
    return screen;
}

// Compares with a tolerance of a few units in the last place, since sums such as 30 + 0.7 need not
// be bit-exact. The checks are non-fatal, so one run reports each side that differs.
void expectRect(const EditorRect& got, const EditorRect& want)
{
    EXPECT_DOUBLE_EQ(got.x, want.x);
    EXPECT_DOUBLE_EQ(got.y, want.y);
    EXPECT_DOUBLE_EQ(got.width, want.width);
    EXPECT_DOUBLE_EQ(got.height, want.height);
}

class GutterTest : public coreplayer::PlayerFixture {
protected:
    // Makes a node and puts it at the head of the parent's child list. Scales are percentages: 100
    // leaves the size alone and 200 doubles it.
    coreplayer::SObject* node(coreplayer::SObject* parent, double scaleX, double scaleY)
    {
        coreplayer::SObject* made = hold(coreplayer::SObject::create(player));
        made->setScales(scaleX, scaleY);
        made->setRenderTarget(list->stageTarget());
        made->setParent(parent);
        // The old first child must be read before setFirstChild replaces it, or the siblings
        // already there would drop out of the list.
        made->setNextSibling(parent->firstChild());
        parent->setFirstChild(made);
        return made;
    }

    void SetUp() override
    {
        // The base set-up has to come first, because the display list is created from the
        // fixture's player.
        PlayerFixture::SetUp();
        list = hold(coreplayer::DisplayList::create(player));
        // The root's own scale is the stage's, which the editor's frame
        // already holds: it must not count.
        list->rootNode()->setScales(300, 300);
    }

    coreplayer::DisplayList* list = nullptr;
};

TEST_F(GutterTest, AnUnscaledFieldUnderTheRootHasTheBareGutter)
{
    // If the root's 300 percent counted, the gutter would come out as 6 rather than 2.
    const auto gutter = TextEditGeometry::gutterPoint(*node(list->rootNode(), 100, 100));
    EXPECT_DOUBLE_EQ(gutter.x, 2);
    EXPECT_DOUBLE_EQ(gutter.y, 2);
}

TEST_F(GutterTest, AncestorScalesMultiplyAndShiftTheFrame)
{
    // The bare gutter of 2 is multiplied down the chain: x is 2 * 2.0 * 1.0 = 4 and y is 2 * 1.0 *
    // 0.5 = 1.
    coreplayer::SObject* sprite = node(list->rootNode(), 200, 100);
    coreplayer::SObject* field = node(sprite, 100, 50);
    const auto gutter = TextEditGeometry::gutterPoint(*field);
    EXPECT_DOUBLE_EQ(gutter.x, 4);
    EXPECT_DOUBLE_EQ(gutter.y, 1);

    const EditorFrame frame =
        TextEditGeometry::editorFrame({10, 20, 100, 30}, false, 0, kAlignLeft, gutter, retina());
    // ox = -(4 - 2) / 2 = -1 moves the frame one more point right; oy = 0.5.
    expectRect(frame.frame, {10 + 2, 20 - 0.7, 100 - 2, 30 + 0.7});
}

TEST(TextEditGeometry, SingleLineFramesAnswerTheFieldsInsets)
{
    const EditorFrame wide = TextEditGeometry::editorFrame({10, 20, 100, 30}, false, 0, kAlignLeft, {}, retina());
    // The left and top edges move while the right and bottom edges stay put: 11 + 99 is still 110
    // and 19.8 + 30.2 is still 50. The same holds for the other single-line frames below.
    expectRect(wide.frame, {11, 19.8, 99, 30.2});
    EXPECT_TRUE(wide.clearButton);
    const EditorFrame narrow = TextEditGeometry::editorFrame({10, 20, 70, 30}, false, 0, kAlignLeft, {}, retina());
    expectRect(narrow.frame, {11, 19.8, 69, 30.2});
    EXPECT_FALSE(narrow.clearButton);

    // A margin of 40 device twips is 2 stage pixels, one point on this screen.
    const EditorFrame margin = TextEditGeometry::editorFrame({10, 20, 100, 30}, false, 40, kAlignLeft, {}, retina());
    expectRect(margin.frame, {12, 19.8, 98, 30.2});

    EditorScreen plain;
    const EditorFrame lowDensity = TextEditGeometry::editorFrame({10, 20, 100, 30}, false, 0, kAlignLeft, {}, plain);
    expectRect(lowDensity.frame, {12, 21, 98, 29});
}

TEST(TextEditGeometry, MultilineMarginsFollowTheAlignment)
{
    const EditorScreen plain;
    const auto leftMargin = [&](EditorAlignment alignment) {
        return TextEditGeometry::editorFrame({0, 0, 200, 100}, true, 0, alignment, {}, plain).leftMargin;
    };
    // On a plain screen the left margin is -1 for left, 7 for centre and 3 for right alignment.
    // Multiline fields take their insets as margins, so the frame itself stays equal to the
    // field's rectangle.
    EXPECT_DOUBLE_EQ(leftMargin(kAlignLeft), 6 - 7);
    EXPECT_DOUBLE_EQ(leftMargin(kAlignCentre) - leftMargin(kAlignLeft), 8);
    EXPECT_DOUBLE_EQ(leftMargin(kAlignRight) - leftMargin(kAlignLeft), 4);
    const EditorFrame retinaCentre = TextEditGeometry::editorFrame({0, 0, 200, 100}, true, 0, kAlignCentre, {}, retina());
    EXPECT_DOUBLE_EQ(retinaCentre.leftMargin, 7 - 4.5 - 7);
    EXPECT_DOUBLE_EQ(retinaCentre.topMargin, 8.5);
    expectRect(retinaCentre.frame, {0, 0, 200, 100});
    EXPECT_DOUBLE_EQ(TextEditGeometry::editorFrame({0, 0, 200, 100}, true, 0, kAlignLeft, {}, plain).topMargin, 7);
}

TEST(TextEditGeometry, FullScreenSourceRectanglesScaleByTheirFitInTheWindow)
{
    // SRECT lists xmin, xmax, ymin, ymax, so this is 480 by 320. The smaller of the two ratios
    // wins: 960/480 and 640/320 both give 2, while a window 480 high gives 480/320 = 1.5. An empty
    // rectangle gives no factor, which avoids dividing by zero.
    EXPECT_EQ(TextEditGeometry::fullScreenFactor(true, false, SRECT{0, 480, 0, 320}, 960, 640), 2.0);
    EXPECT_EQ(TextEditGeometry::fullScreenFactor(true, false, SRECT{0, 480, 0, 320}, 960, 480), 1.5);
    EXPECT_EQ(TextEditGeometry::fullScreenFactor(false, false, SRECT{0, 480, 0, 320}, 960, 640), std::nullopt);
    EXPECT_EQ(TextEditGeometry::fullScreenFactor(true, true, SRECT{0, 480, 0, 320}, 960, 640), std::nullopt);
    EXPECT_EQ(TextEditGeometry::fullScreenFactor(true, false, SRECT{}, 960, 640), std::nullopt);

    // Multiplied by the factor rather than divided by the screen scale.
    EditorScreen screen = retina();
    screen.fullScreen = 2.0;
    expectRect(TextEditGeometry::fieldBounds(SRECT{200, 2200, 400, 1000}, screen), {20, 40, 200, 60});
    screen.fullScreen.reset();
    expectRect(TextEditGeometry::fieldBounds(SRECT{200, 2200, 400, 1000}, screen), {5, 10, 50, 15});
}

TEST(TextEditGeometry, OlderContentsRectanglesAreTakenAsPoints)
{
    EditorScreen screen;
    screen.swfVersionCeiling = 7;
    // Up to version 7 the numbers are used as they are, so 10 to 110 becomes x 10 and width 100;
    // from 8 on they are twips, twenty to a pixel.
    expectRect(TextEditGeometry::fieldBounds(SRECT{10, 110, 20, 50}, screen), {10, 20, 100, 30});
    screen.swfVersionCeiling = 8;
    // Twips to whole pixels, truncating: 219 twips are 10 pixels.
    expectRect(TextEditGeometry::fieldBounds(SRECT{219, 2019, 39, 619}, screen), {10, 1, 90, 29});
    expectRect(TextEditGeometry::twipsToPoints(SRECT{200, 2200, 0, 200}, 1.5, 1), {15, 0, 150, 10});

    // A change during the session converts first and scales in floating point.
    screen = retina();
    // The height of 610 twips is 30.5 pixels, cut to 30 and then halved to 15. The x of 220 twips
    // is 11 pixels and halves to 5.5, so the fraction made by scaling is kept.
    expectRect(TextEditGeometry::changedFieldBounds(SRECT{220, 2220, 0, 610}, screen), {5.5, 0, 50, 15});
    screen.swfVersionCeiling = 7;
    expectRect(TextEditGeometry::changedFieldBounds(SRECT{11, 21, 0, 3}, screen), {5.5, 0, 5, 1.5});
}

TEST(TextEditGeometry, FontsColoursAndAlignments)
{
    EditorScreen screen = retina();
    EXPECT_DOUBLE_EQ(TextEditGeometry::fontSize(24, screen), 12);
    screen.scaleY = 1.3;
    EXPECT_EQ(TextEditGeometry::fontPointSize(24, screen), 16); // 15.6 rounds up
    screen.fullScreen = 2.7;
    // With a full-screen factor of 2.7 a size of 10 gives 20, not 27, and the vertical scale of
    // 1.3 set above does not enter into it.
    EXPECT_DOUBLE_EQ(TextEditGeometry::fontSize(10, screen), 20);

    // The bytes run alpha, red, green, blue from the top. An alpha of zero is passed on as zero,
    // not turned opaque.
    EXPECT_EQ(TextEditGeometry::colour(0xff0000ff), (EditorColour{0, 0, 1, 1}));
    EXPECT_EQ(TextEditGeometry::colour(0x00ff8000), (EditorColour{1, 128.0 / 255, 0, 0}));

    EXPECT_EQ(TextEditGeometry::alignment(0), kAlignLeft);
    EXPECT_EQ(TextEditGeometry::alignment(1), kAlignRight);
    EXPECT_EQ(TextEditGeometry::alignment(2), kAlignCentre);
    // A value with no alignment of its own falls back to left.
    EXPECT_EQ(TextEditGeometry::alignment(3), kAlignLeft);
}

} // namespace
} // namespace vyr::test
