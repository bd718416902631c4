/*
 * Drives a player's pointer input with mouse, touch, hover, gesture and drag calls and checks
 * which events reach the display nodes. A PointerStage finds the node under a position,
 * PointerInput decides which events follow, and the PointerNodes write them as lines to one shared
 * log, so a test can compare both the events and their order. Tests switch features by setting
 * fields of the nodes and the stage directly, and a field set in one row of a table stays set for
 * the next row unless it is assigned again.
 */
#include "RecordingPlayer.h"

#include <algorithm>
#include <map>

#include "TestDisplayNode.h"
#include "player/core/player/DisplayNode.h"
#include "player/core/player/PointerInput.h"
#include "player/core/player/ScriptEventReceiver.h"

namespace coreplayer {
namespace {

using PointerLog = std::vector<std::string>;

// A display node with a rectangle on the stage and a script object that
// writes "name type" (and " related" when given) for each event.
class PointerNode : public TestDisplayNode, public ScriptEventReceiver {
public:
    // The rectangle is in stage coordinates, not relative to the parent. The default one is empty
    // and contains no point. The log is kept by reference and must outlive the node.
    PointerNode(PointerLog& log, std::string name, PointerNode* parent, int32_t x0 = 0, int32_t y0 = 0,
                int32_t x1 = 0, int32_t y1 = 0)
        : log(log), name(std::move(name)), up(parent), x0(x0), y0(y0), x1(x1), y1(y1)
    {
    }
    DisplayNode* parent() const override { return up; }
    // The query is const but the receiver it returns is not, hence the cast. With scripted off,
    // the node has no script object.
    ScriptEventReceiver* scriptObject() const override { return scripted ? const_cast<PointerNode*>(this) : nullptr; }
    bool doubleClickEnabled() const override { return doubleClicks; }
    PointerDisplayList* pointerList() const override { return displayList; }
    void translation(int32_t& x, int32_t& y) const override
    {
        x = tx;
        y = ty;
    }
    // A drag places the node through this call, and tests read the result from tx and ty. The
    // rectangle does not move along, so hit tests still find the node at its old place.
    void setTranslation(int32_t x, int32_t y) override
    {
        tx = x;
        ty = y;
    }

    bool hasListener(BroadcastType) const override { return false; }
    void dispatchBroadcast(const BroadcastEvent&) override {}
    // The related object must itself be a PointerNode, because the cast is unchecked. Leaving a
    // for b is logged as "a mouseOut b"; without a related object the line ends after the type.
    bool dispatchPointerEvent(const PointerEvent& event) override
    {
        std::string line = name + " " + event.type;
        if (event.related)
            line += " " + static_cast<PointerNode*>(event.related)->name;
        log.push_back(line);
        return true;
    }
    // The right and bottom edges are outside: a rectangle from 0 to 100 contains 99 but not 100.
    bool contains(int32_t x, int32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }

    PointerLog& log;
    std::string name;
    PointerNode* up;
    int32_t x0, y0, x1, y1;
    bool scripted = true;
    bool doubleClicks = false;
    // The list that the node is on. Null means that it is not on display, which ends a drag of it.
    PointerDisplayList* displayList = nullptr;
    int32_t tx = 0;
    int32_t ty = 0;
};

// A stage whose children hit by their rectangles, the later ones on top.
class PointerStage : public PointerDisplayList {
public:
    explicit PointerStage(PointerLog& log) : root(log, "stage", nullptr) {}
    DisplayNode* stage() override { return &root; }
    DisplayNode* hitTest(int32_t x, int32_t y) override { return hitTestExcluding(x, y, nullptr); }
    DisplayNode* hitTestExcluding(int32_t x, int32_t y, const DisplayNode* excluded) override
    {
        // Walks from the back, so of two overlapping nodes the later one is hit. Skipping the
        // excluded node finds what lies beneath it; a null excluded skips nothing.
        for (auto at = nodes.rbegin(); at != nodes.rend(); ++at) {
            if (*at != excluded && (*at)->contains(x, y))
                return *at;
        }
        return nullptr;
    }
    bool pointerRefreshable() const override { return refreshable; }
    int32_t lastPointerState() const override { return pointerState; }
    bool underPointer() const override { return pointerOver; }
    void updatePointerPosition() override { ++positionUpdates; }

    PointerNode root;
    // Borrowed pointers in stacking order, the topmost last.
    std::vector<PointerNode*> nodes;
    bool refreshable = true;
    int32_t pointerState = kPointerUp;
    bool pointerOver = true;
    // Counts the calls, so the frame test can tell a recheck from none even where no event
    // follows.
    int32_t positionUpdates = 0;
};

class PointerInputTest : public RecordingPlayerFixture {
protected:
    void SetUp() override
    {
        RecordingPlayerFixture::SetUp();
        // Neither p nor the stage is listed, so they are not hit themselves. They receive events
        // just as parents of a and b, and a point outside both children hits nothing although p
        // covers it.
        list.nodes = {&a, &b};
        a.displayList = &list;
        b.displayList = &list;
        // From this version a release elsewhere also sends releaseOutside; the release test lowers
        // it to 15 to see that event disappear.
        rootInfo.version = 16;
    }

    // Aims one unit inside the node's top left corner. The corner is read at the time of the call,
    // so a test that changes x0 also changes where the pointer goes.
    bool mouse(int32_t kind, PointerNode& over, int32_t count = -1)
    {
        return input().dispatchMouseEvent(list, kind, over.x0 + 1, over.y0 + 1, count, nullptr);
    }
    void click(PointerNode& on)
    {
        mouse(PointerInput::kLeftDown, on, 1);
        mouse(PointerInput::kLeftUp, on);
    }
    PointerInput& input() { return player->pointerInput(); }
    // The lines of the log whose event type is one of these.
    PointerLog only(std::initializer_list<std::string> types) const
    {
        PointerLog kept;
        for (const std::string& line : log) {
            // The type is the second word. In "a mouseOut b" it starts at 2 and ends before the
            // blank at 10. Without a third word find returns npos, and substr then stops at the
            // end of the line.
            const size_t start = line.find(' ') + 1;
            const std::string type = line.substr(start, line.find(' ', start) - start);
            if (std::find(types.begin(), types.end(), type) != types.end())
                kept.push_back(line);
        }
        return kept;
    }

    // The order of these members matters: the stage and the nodes keep a reference to the log, and
    // a and b point to p, so what they refer to is built first and destroyed last.
    PointerLog log;
    PointerStage list{log};
    PointerNode parentNode{log, "p", &list.root, 0, 0, 1000, 1000};
    PointerNode a{log, "a", &parentNode, 0, 0, 100, 100};
    PointerNode b{log, "b", &parentNode, 200, 0, 300, 100};
};

TEST_F(PointerInputTest, SecondClickSoonOnTheSameEnabledObjectIsADoubleClick)
{
    struct Case {
        uint64_t gapMs;
        bool moveBetween;
        bool enabled;
        PointerLog clicks;
    };
    // The time limit lies between 400 and 600 ms. A double click replaces the second click and
    // does not follow it, and a move between the clicks cancels it even on the same object.
    const Case cases[] = {
        {400, false, true, {"a click", "a doubleClick"}},
        {600, false, true, {"a click", "a click"}},
        {400, true, true, {"a click", "a click"}},
        {400, false, false, {"a click", "a click"}},
    };
    for (const Case& c : cases) {
        a.doubleClicks = c.enabled;
        // Clearing the state and letting a second pass keep the last click of one row from pairing
        // with the first click of the next.
        input().clear();
        clock.advanceMs(1000);
        log.clear();
        click(a);
        clock.advanceMs(c.gapMs);
        if (c.moveBetween)
            mouse(PointerInput::kMove, a);
        click(a);
        EXPECT_EQ(only({"click", "doubleClick"}), c.clicks) << c.gapMs << " " << c.moveBetween << " " << c.enabled;
    }
}

TEST_F(PointerInputTest, ReleaseOverAnotherObjectIsNoClick)
{
    struct Case {
        int32_t version;
        PointerLog events;
    };
    // The release goes to b, the object under the pointer, and neither object gets a click.
    // Version 16 also tells a, where the press began.
    const Case cases[] = {
        {16, {"a mouseDown", "b mouseUp", "a releaseOutside"}},
        {15, {"a mouseDown", "b mouseUp"}},
    };
    for (const Case& c : cases) {
        rootInfo.version = c.version;
        log.clear();
        mouse(PointerInput::kLeftDown, a, 1);
        mouse(PointerInput::kLeftUp, b);
        EXPECT_EQ(only({"mouseDown", "mouseUp", "releaseOutside", "click"}), c.events) << c.version;
    }
}

TEST_F(PointerInputTest, MovingToASiblingRollsOnlyTheChildren)
{
    mouse(PointerInput::kMove, a);
    EXPECT_EQ(log, (PointerLog{"a mouseMove", "a rollOver", "p rollOver", "a mouseOver"}))
        << "entering from nothing rolls over the chain below the stage";
    log.clear();
    // Both nodes are children of p, so the pointer does not leave p and p gets no roll event. The
    // out events name where the pointer goes, the over events where it came from.
    mouse(PointerInput::kMove, b);
    EXPECT_EQ(log, (PointerLog{"b mouseMove", "a mouseOut b", "a rollOut b", "b rollOver a", "b mouseOver a"}));
    log.clear();
    // The position 0, 0 lies inside a, yet a is not entered: a leave does not look for a new
    // target.
    input().dispatchMouseEvent(list, PointerInput::kLeft, 0, 0, 0, nullptr);
    EXPECT_EQ(log, (PointerLog{"b mouseOut", "b rollOut"})) << "leaving: the stage gets no roll event";
}

TEST_F(PointerInputTest, TouchesBeginMoveAndTapWhereTheyBegan)
{
    // The flags are bits and may be combined, as in the first touch below, which begins and moves
    // at once.
    auto touch = [&](int32_t id, uint8_t flags, PointerNode& at) {
        TouchEventData data;
        data.id = id;
        data.stage = flags;
        data.x = static_cast<float>(at.x0 + 1);
        data.y = static_cast<float>(at.y0 + 1);
        return input().dispatchTouchEvent(list, data, nullptr);
    };
    touch(1, TouchEventData::kBegan | TouchEventData::kMoved, a);
    EXPECT_EQ(log, (PointerLog{"a touchBegin", "a touchRollOver", "p touchRollOver", "a touchOver"}))
        << "a began touch gets the over step but no touchMove";
    log.clear();
    touch(1, TouchEventData::kMoved, b);
    EXPECT_EQ(log, (PointerLog{"b touchMove", "a touchOut b", "a touchRollOut b", "b touchRollOver a", "b touchOver a"}));
    log.clear();
    // The touch began on a, so ending on b makes no tap. The out event has no related object,
    // while the roll-outs name b, the node where the touch ended.
    touch(1, TouchEventData::kEnded, b);
    EXPECT_EQ(log, (PointerLog{"b touchEnd", "b touchOut", "b touchRollOut b", "p touchRollOut b", "stage touchRollOut b"}))
        << "no tap away from where the touch began; the ending point rolls out of its whole chain";
    log.clear();
    touch(2, TouchEventData::kBegan, a);
    touch(2, TouchEventData::kEnded, a);
    EXPECT_EQ(only({"touchTap"}), (PointerLog{"a touchTap"}));
    // Both points have ended by now, and an ended point is forgotten.
    EXPECT_EQ(input().touchPointCount(), 0);
    log.clear();
    EXPECT_TRUE(touch(7, TouchEventData::kEnded, a)) << "an unknown point counts as handled";
    EXPECT_TRUE(log.empty());
}

TEST_F(PointerInputTest, HoverRollsWithProximityEventsAndLeavesBeforeThePrimaryTouch)
{
    // Id 0 is used for the hover and id 1 for the primary touch, so the two are tracked as
    // separate points.
    auto point = [&](int32_t id, uint8_t flags, PointerNode& at, bool primary = false) {
        TouchEventData data;
        data.id = id;
        data.primaryPoint = primary;
        data.stage = flags;
        data.x = static_cast<float>(at.x0 + 1);
        data.y = static_cast<float>(at.y0 + 1);
        return input().dispatchTouchEvent(list, data, nullptr);
    };
    EXPECT_TRUE(point(0, TouchEventData::kProximityMove, a)) << "no hover yet: taken as handled";
    EXPECT_TRUE(log.empty());
    point(0, TouchEventData::kProximityBegin, a);
    point(0, TouchEventData::kProximityMove, a);
    EXPECT_EQ(log, (PointerLog{"a proximityBegin", "a proximityMove", "a proximityRollOver", "p proximityRollOver",
                               "a proximityOver"}));
    // From here the hover and the primary touch both rest on a.
    point(1, TouchEventData::kBegan | TouchEventData::kMoved, a, true);
    log.clear();
    // The touch takes the hover off a with it: each proximity event comes just before its touch
    // counterpart. The touch alone enters b, so the hover is over nothing afterwards.
    point(1, TouchEventData::kMoved, b, true);
    EXPECT_EQ(log, (PointerLog{"b touchMove", "a proximityOut b", "a touchOut b", "a proximityRollOut b",
                               "a touchRollOut b", "b touchRollOver a", "b touchOver a"}));
    log.clear();
    point(0, TouchEventData::kProximityEnd, b);
    EXPECT_EQ(log, (PointerLog{"b proximityEnd"})) << "the hover already left a";
}

TEST_F(PointerInputTest, AGesturesLaterEventsKeepTheTargetOfItsFirst)
{
    struct Step {
        bool sameTarget;
        PointerNode* at;
        const char* line;
    };
    // The order matters, because each step builds on the target left by the one before. The second
    // step lies over b but still goes to a; the third looks for its target afresh and finds b.
    const Step steps[] = {{false, &a, "a gestureZoom"}, {true, &b, "a gestureZoom"}, {false, &b, "b gestureZoom"}};
    for (const Step& s : steps) {
        GestureEventData data;
        data.type = "gestureZoom";
        data.sameTarget = s.sameTarget;
        data.x = s.at->x0 + 1;
        data.y = s.at->y0 + 1;
        log.clear();
        EXPECT_TRUE(input().dispatchGestureEvent(list, data, nullptr));
        EXPECT_EQ(log, PointerLog{s.line}) << s.sameTarget;
    }
}

TEST_F(PointerInputTest, BoundedDragKeepsTheObjectInItsRectangle)
{
    struct Case {
        int32_t x;
        int32_t y;
        int32_t tx;
        int32_t ty;
    };
    // The bounds passed below are scaled by 20: x is held between 10 * 20 = 200 and 100 * 20 =
    // 2000, y between 20 * 20 = 400 and 200 * 20 = 4000. So 5000, 9000 becomes 2000, 4000, and
    // -50, 500 becomes 200, 500.
    const Case cases[] = {{0, 0, 200, 400}, {1000, 3000, 1000, 3000}, {5000, 9000, 2000, 4000}, {-50, 500, 200, 500}};
    for (const Case& c : cases) {
        input().startDrag(&a, true, true, 100, 200, 10, 20);
        input().updateDrag(c.x, c.y);
        EXPECT_EQ(a.tx, c.tx) << c.x << "," << c.y;
        EXPECT_EQ(a.ty, c.ty) << c.x << "," << c.y;
        // Ends the drag, so that the next row starts a new one.
        input().stopDrag();
    }
}

// A touch drag moves with its own touch point only, and only that point's
// stop ends it; its drop target is its node's, no other node's.
TEST_F(PointerInputTest, ATouchDragFollowsAndEndsWithItsOwnTouchPoint)
{
    auto touch = [&](int32_t id, uint8_t flags, int32_t x, int32_t y) {
        TouchEventData data;
        data.id = id;
        data.stage = flags;
        data.x = static_cast<float>(x);
        data.y = static_cast<float>(y);
        input().dispatchTouchEvent(list, data, nullptr);
    };
    touch(1, TouchEventData::kBegan, 10, 10);
    touch(2, TouchEventData::kBegan, 210, 10);
    // The second flag is off, so the zero bounds do not apply and the object can reach 250, 50
    // below.
    input().startTouchDrag(1, &a, true, false, 0, 0, 0, 0);
    touch(2, TouchEventData::kMoved, 500, 50);
    EXPECT_EQ(a.tx, 0) << "another point's move";
    // The position lies in b's rectangle, from 200 to 300, which makes b the drop target of the
    // dragged a.
    touch(1, TouchEventData::kMoved, 250, 50);
    EXPECT_EQ(a.tx, 250);
    EXPECT_EQ(a.ty, 50);
    EXPECT_EQ(input().dropTargetOf(&a), &b);
    EXPECT_EQ(input().dropTargetOf(&b), nullptr);
    input().stopTouchDrag(2);
    EXPECT_EQ(input().dragTarget(), &a);
    input().stopTouchDrag(1);
    EXPECT_EQ(input().dragTarget(), nullptr);
    EXPECT_EQ(input().dropTargetOf(&a), &b) << "kept after the drag";
}

TEST_F(PointerInputTest, ADragWhoseObjectLeftTheDisplayListEnds)
{
    input().startDrag(&a, true, false, 0, 0, 0, 0);
    // Takes the node off display in the middle of a drag. The next update ends the drag without
    // moving the node.
    a.displayList = nullptr;
    input().updateDrag(500, 600);
    EXPECT_EQ(input().dragTarget(), nullptr);
    EXPECT_EQ(a.tx, 0);
    // Back on display, the node is not picked up again: the ended drag does not resume.
    a.displayList = &list;
    input().updateDrag(500, 600);
    EXPECT_EQ(a.tx, 0);
}

TEST_F(PointerInputTest, PausedPlayerDropsPointerInput)
{
    player->frameTimer().paused = true;
    // False tells the caller that the input was not handled, unlike an unknown touch point, which
    // reports true.
    EXPECT_FALSE(mouse(PointerInput::kMove, a));
    TouchEventData data;
    data.stage = TouchEventData::kBegan;
    EXPECT_FALSE(input().dispatchTouchEvent(list, data, nullptr));
    EXPECT_TRUE(log.empty());
}

TEST_F(PointerInputTest, AForgottenNodeLeavesNoState)
{
    // Makes a both the node under the pointer and the pressed one, so there are two references to
    // forget.
    mouse(PointerInput::kMove, a);
    mouse(PointerInput::kLeftDown, a, 1);
    player->forgetDisplayNode(&a);
    log.clear();
    // Had the press been kept, this would log "a releaseOutside", and the move after it would log
    // "a mouseOut b".
    mouse(PointerInput::kLeftUp, b);
    mouse(PointerInput::kMove, b);
    EXPECT_EQ(only({"releaseOutside", "mouseOut", "click"}), PointerLog{});
}

TEST_F(PointerInputTest, AFrameRechecksWhatMovedUnderARestingPointer)
{
    struct Case {
        const char* name;
        bool cursor;
        int32_t state;
        bool refreshable;
        bool deferredPress;
        bool over;
        bool rechecked;
    };
    // A pointer that is up is rechecked just where there is a cursor, since a lifted finger rests
    // nowhere; a pointer that is down is rechecked in both cases. The last three rows turn off one
    // further condition each.
    const Case cases[] = {
        {"a cursor resting up", true, PointerStage::kPointerUp, true, false, true, true},
        {"a cursor held down", true, PointerStage::kPointerDown, true, false, true, true},
        {"no pointer", true, PointerStage::kNoPointer, true, false, true, false},
        {"a touch screen's lifted finger", false, PointerStage::kPointerUp, true, false, true, false},
        {"a touch screen's finger down", false, PointerStage::kPointerDown, true, false, true, true},
        {"a hidden window or a text selection", true, PointerStage::kPointerUp, false, false, true, false},
        {"a press the view holds", true, PointerStage::kPointerUp, true, true, true, false},
        {"the pointer over another list", true, PointerStage::kPointerUp, true, false, false, false},
    };
    player->frameTimer().setMovieFrameInterval(1000.0 / 60);
    player->frameTimer().movieRunning = true;
    // A frame rechecks the lists registered here, so the list is added before the loop and removed
    // for the final check.
    player->display().addPointerList(&list);
    for (const Case& c : cases) {
        input().clear();
        // Puts b aside first, so that the move to 1, 1 lands on a. Once x0 is 0, b covers that
        // point too and, being later in the list, lies on top.
        b.x0 = 200;
        mouse(PointerInput::kMove, a);
        // b moves under the pointer resting on a.
        b.x0 = 0;
        log.clear();
        list.positionUpdates = 0;
        player->cursor = c.cursor;
        list.pointerState = c.state;
        list.refreshable = c.refreshable;
        list.pointerOver = c.over;
        player->inputState().deferredPress = c.deferredPress;
        player->frameClock().start(player->getTimer());
        player->doPlay(true);
        // The related nodes show that the recheck sends the same pair of events as a real move
        // from a to b.
        const PointerLog expected = c.rechecked ? PointerLog{"a mouseOut b", "b mouseOver a"} : PointerLog{};
        EXPECT_EQ(only({"mouseOut", "mouseOver"}), expected) << c.name;
        EXPECT_EQ(list.positionUpdates, c.rechecked ? 1 : 0) << c.name;
    }
    player->inputState().deferredPress = false;
    player->display().removePointerList(&list);
    log.clear();
    player->doPlay(true);
    EXPECT_TRUE(log.empty()) << "a removed list is not rechecked";
}

} // namespace
} // namespace coreplayer
