// The keyboard focus moves over a movie's buttons: the tab order, Tab and
// Shift-Tab with and without the wrap signal, and the arrows' choice.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TagTestSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/PlatformView.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"
#include "player/view/DisplayFocusMoves.h"
#include "tests/player/display/NodeLookup.h"

namespace coreplayer::test {
namespace {

// Button 5 is a 20 px square; each placement names its button.
const std::string kButton = "movie version 10\n"
                            "shape 1\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to 20px 0\n  to 20px 20px\n"
                            "  to 0 20px\n  to 0 0\nend\n"
                            "button 5 version 2\n  record 1 depth 1 up over down hit\nend\n";

// Positions are in pixels, and the name is what childNamed and order() later go by. Buttons placed
// side by side in one movie need different depths.
std::string place(const std::string& name, int32_t depth, int32_t x, int32_t y)
{
    return "place 5 depth " + std::to_string(depth) + " name \"" + name + "\" matrix translate " + std::to_string(x)
        + "px " + std::to_string(y) + "px\n";
}

// A view without a bitmap, for the test that needs the display list to have some view attached.
class AnyView : public PlatformView {
public:
    PlatformBitmap* platformBitmap() override { return nullptr; }
};

// Each test writes its placements as text, runs them with start, moves the focus through moves,
// and reads the outcome back as button names. The same display list serves the whole test, so a
// test that calls start again, or repeats a case, clears or sets the focus first.
class FocusMovesTest : public TagFixture {
protected:
    void SetUp() override
    {
        TagFixture::SetUp();
        list = hold(DisplayList::create(player));
        // Built here rather than in a constructor because the moves need a display list, which
        // exists only once the base class has set up the player.
        moves.emplace(*list);
        movie.version = 10;
    }
    void TearDown() override
    {
        // The view is a member of this fixture, so the list lets go of it before the base class
        // takes the player down.
        list->attachView(nullptr);
        TagFixture::TearDown();
    }

    SObject* start(const std::string& placements)
    {
        // Puts the button's definition before the placements that use it and closes the frame
        // after them. The node returned is the parent in which tests look up the buttons by name.
        shown = startOn(list, kButton + placements + "frame\n", false);
        return shown->displayNode();
    }
    std::string nameOf(const SObject* node) const { return node ? nodeName(node) : "none"; }
    std::string order() const
    {
        std::string out;
        // The order is built afresh on each call, so a change to a tab index, a flag or a property
        // shows in the next one. An empty order gives an empty string.
        for (const DisplayFocusMoves::TabRecord& r : moves->buildTabOrder())
            out += (out.empty() ? "" : " ") + nameOf(r.object);
        return out;
    }
    // Names the node with the focus rectangle, not the one with the focus; the wrapping test
    // checks separately that the two agree.
    std::string highlighted() const { return nameOf(list->focusRectNode()); }

    DisplayList* list = nullptr;
    AnyView view;
    std::optional<DisplayFocusMoves> moves;
    ScriptPlayer* shown = nullptr;
};

// Rows weigh more than columns: (300, 40) comes before (10, 100).
TEST_F(FocusMovesTest, TheTabOrderWeighsRowsOverColumns)
{
    // The depths run against the expected result, so an order taken from depth would give "low
    // high top" and fail.
    start(place("low", 1, 10, 100) + place("high", 2, 300, 40) + place("top", 3, 0, 0));
    EXPECT_EQ(order(), "top high low");
}

TEST_F(FocusMovesTest, OneTabIndexMakesTheOrderOfObjectsWithOne)
{
    std::string placements;
    for (int i = 0; i < 10; ++i)
        placements += place("b" + std::to_string(i), i + 1, i * 30, 0);
    // Placed at the greatest depth and in the lowest row, so that only its tab index can bring it
    // to the front.
    placements += place("indexed", 20, 0, 200);
    SObject* root = start(placements);
    SObject* indexed = childNamed(root, "indexed");
    ASSERT_NE(indexed, nullptr);
    indexed->setTabIndex(5);
    EXPECT_EQ(order(), "indexed");
    // The index stays set while the button is hidden. The order comes out empty instead of falling
    // back to the ten buttons without an index.
    indexed->clearFlags(SObject::kVisible);
    EXPECT_EQ(order(), "") << "hidden, it still turns the other objects away";
}

TEST_F(FocusMovesTest, ASpriteWithoutTabChildrenHidesThem)
{
    SObject* root = start("sprite 6\n  place 5 depth 1 name \"inner\"\n  frame\nend\nplace 6 depth 1 name \"box\"\n"
                          + place("outer", 2, 0, 100));
    EXPECT_EQ(order(), "inner outer");
    // The property is set on the sprite, not on the button inside it, and "outer", which stands
    // beside the sprite, keeps its place.
    childNamed(root, "box")->setScriptBoolProperty(SObject::ScriptBool::kTabChildren, false);
    EXPECT_EQ(order(), "outer");
}

TEST_F(FocusMovesTest, TabAndShiftTabWrapOrReportTheWrap)
{
    start(place("a", 1, 0, 0) + place("b", 2, 0, 100) + place("c", 3, 0, 200));
    struct Step {
        bool backward;
        bool askWrap;
        const char* highlighted;
        int32_t wrap;
    };
    // Asked about the wrap at "c", the move stays there and reports 1. The next step passes no
    // pointer and goes round to "a". Backwards it is the same: at "a" it reports -1 and stays, and
    // without a pointer it goes round to "c".
    const Step steps[] = {
        {false, false, "a", 0}, {false, false, "b", 0}, {false, false, "c", 0}, {false, true, "c", 1},
        {false, false, "a", 0}, {true, true, "a", -1},  {true, false, "c", 0},  {true, false, "b", 0},
    };
    int i = 0;
    for (const Step& s : steps) {
        // No step expects 7, so a wrap that was asked for but not written would show as a failure.
        int32_t wrap = 7;
        moves->tabToNext(s.backward, s.askWrap ? &wrap : nullptr);
        EXPECT_EQ(highlighted(), s.highlighted) << "step " << i;
        if (s.askWrap)
            EXPECT_EQ(wrap, s.wrap) << "step " << i;
        ++i;
    }
    EXPECT_EQ(list->focusNode(), list->focusRectNode()) << "the highlight takes the focus";
}

TEST_F(FocusMovesTest, ShiftTabWithNothingHighlightedTakesTheLast)
{
    for (const int32_t version : {8, 10}) {
        movie.version = version;
        start(place("a", 1, 0, 0) + place("b", 2, 0, 100));
        // The display list is shared by both rounds, so the highlight left by the first has to go
        // before the second starts with none.
        list->clearFocusRect();
        moves->tabToNext(true, nullptr);
        EXPECT_EQ(highlighted(), "b") << version;
    }
}

// The arrows: a candidate across from the focus beats a nearer one off to
// the side; below, one wholly under the focus beats one that is not; else
// the nearer wins, the first met on a tie.
TEST_F(FocusMovesTest, ArrowsTakeTheCandidateAcrossThenBelowThenNearest)
{
    // The focus covers 100 to 120 both ways. "nearSide" starts at (140, 125), closer than
    // "farBelow" and "right1" but level with the focus in neither direction. "right1" and "right2"
    // share one place to make the tie.
    SObject* root = start(place("focus", 1, 100, 100) + place("farBelow", 2, 100, 300) + place("nearSide", 3, 140, 125)
                          + place("right1", 4, 200, 100) + place("right2", 5, 200, 100) + place("upLeft", 6, 0, 0));
    struct Case {
        FocusMoves::Direction direction;
        const char* expected;
    };
    const Case cases[] = {
        {FocusMoves::kDown, "farBelow"},
        {FocusMoves::kRight, "right1"},
        {FocusMoves::kUp, "upLeft"},
        {FocusMoves::kLeft, "upLeft"},
    };
    for (const Case& c : cases) {
        // Each arrow moves the focus, so it is put back for the next case.
        list->setFocus(childNamed(root, "focus"), DisplayList::kFocusByKey, 0);
        moves->arrowToNext(c.direction);
        EXPECT_EQ(highlighted(), c.expected) << c.direction;
    }
    // "right2" stands in the same place as "right1", so it does not count as lying to the right of
    // it.
    list->setFocus(childNamed(root, "right1"), DisplayList::kFocusByKey, 0);
    moves->arrowToNext(FocusMoves::kRight);
    EXPECT_EQ(highlighted(), "right1") << "nothing to the right: the focus stays";
}

// After a press the highlight goes to whatever now stands at the focus
// rectangle; with nothing there the tab order starts again from its first.
TEST_F(FocusMovesTest, RestoringTheFocusFindsWhatStandsAtTheRectangle)
{
    const auto moveTo = [this](SObject* node, int32_t x, int32_t y) {
        MATRIX m;
        // Positions are given in pixels and stored in twips, 20 to the pixel, so 100 becomes 2000.
        MATRIX::setTranslation(x * 20, y * 20, m, player);
        node->setMatrix(m);
    };
    struct Case {
        const char* step;
        int32_t aY;
        int32_t bY;
        const char* highlighted;
    };
    // Both rows start with "a" highlighted at y = 0. In the last case "a" goes to 300 and "b"
    // stays at 100, so the old rectangle is empty and "b" is the first by row.
    const Case cases[] = {
        {"a stays", 0, 100, "a"},
        {"b took a's place", 200, 0, "b"},
        {"nothing there: the first of the order", 300, 100, "b"},
    };
    SObject* root = start(place("a", 1, 0, 0) + place("b", 2, 0, 100));
    SObject* a = childNamed(root, "a");
    SObject* b = childNamed(root, "b");
    for (const Case& c : cases) {
        // Undoes the moves of the case before, so that the tab below lands on "a" again.
        moveTo(a, 0, 0);
        moveTo(b, 0, 100);
        list->clearFocusRect();
        moves->tabToNext(false, nullptr);
        ASSERT_EQ(highlighted(), "a") << c.step;
        // Copied before the buttons move, to be compared with the rectangle after restoreFocus.
        const SRECT before = list->focusRect();
        moveTo(a, 0, c.aY);
        moveTo(b, 0, c.bY);
        moves->restoreFocus();
        EXPECT_EQ(highlighted(), c.highlighted) << c.step;
        SRECT expected;
        list->focusRectNode()->computeStageBounds(expected, false);
        EXPECT_TRUE(SRECT::nearlyEqual(list->focusRect(), expected, 0)) << c.step;
        // Where a button still stands at y = 0, the restored rectangle must equal the old one
        // exactly. In the case with nothing there it moves to "b", so only the node's own bounds
        // are compared.
        if (c.aY == 0 || c.bY == 0)
            EXPECT_TRUE(SRECT::nearlyEqual(list->focusRect(), before, 0)) << c.step;
    }
}

// The highlighted button is tracked as if the pointer rested on it, so it
// shows its over state and the frame draws its focus rectangle; the one
// the highlight leaves comes up again.
TEST_F(FocusMovesTest, TheHighlightedButtonShowsItsOverStateAndIsTracked)
{
    // Attached before the first tab, as the highlight's effects on tracking and on the button
    // states are what this test looks at.
    list->attachView(&view);
    SObject* root = start(place("a", 1, 0, 0) + place("b", 2, 0, 100));
    SObject* a = childNamed(root, "a");
    SObject* b = childNamed(root, "b");
    constexpr int32_t kUp = 1;
    constexpr int32_t kOver = 2;
    moves->tabToNext(false, nullptr);
    EXPECT_EQ(list->trackedButton(DisplayList::kTrackedA), a);
    EXPECT_EQ(a->buttonState(), kOver);
    EXPECT_FALSE(list->focusRect().isEmpty());
    // The second tab must do both halves of the change: "b" becomes tracked and goes over, and "a"
    // goes back up.
    moves->tabToNext(false, nullptr);
    EXPECT_EQ(list->trackedButton(DisplayList::kTrackedA), b);
    EXPECT_EQ(b->buttonState(), kOver);
    EXPECT_EQ(a->buttonState(), kUp);
}

} // namespace
} // namespace coreplayer::test
