/*
 * Feeds made-up finger touches into CTStageTouches and compares the mouse, touch and gesture
 * events that reach the sink. The fixture's helpers set a touch's phase, place and time and then
 * call the matching touches method, while a virtual clock supplies the time between them.
 * Positions pass through a geometry that doubles them, so a view point (10, 20) is reported as
 * (20, 40). Touch ids keep counting for the whole process, so the sink records them relative to a
 * base.
 */
#include "platform/ios/stage/CTStageTouches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/runloop/VirtualClock.h"
#include "host/runloop/VirtualRunLoop.h"

namespace vyr {
namespace {

using host::UITouch;

// Player pixels are twice the view points; the view turns when told to.
class DoubledGeometry : public CTStageTouches::Geometry {
public:
    StagePoint scaledPoint(StagePoint p) override { return {p.x * 2, p.y * 2}; }
    double boundsHeight() override { return 480; }
    host::AffineTransform viewTransform() override { return transform; }

    host::AffineTransform transform;
};

// Stream formatting prints 20 as "20", where std::to_string would give "20.000000" and make the
// expected texts clumsy.
std::string number(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// Mouse, touch and gesture events share one list of texts, so a test can check their order across
// kinds. Gestures are also kept as whole records for tests that need their numbers.
class RecordingSink : public StageInputSink {
public:
    void postMouseEvent(int32_t kind, double x, double y) override
    {
        seen.push_back("mouse " + std::to_string(kind) + " " + number(x) + "," + number(y));
    }
    void postDoubleClick(double x, double y) override { seen.push_back("double " + number(x) + "," + number(y)); }
    void postTouchEvent(coreplayer::TouchEventData& data) override
    {
        // Writing the id as a distance from firstId keeps the expected text the same whichever
        // tests ran before.
        seen.push_back("touch " + std::to_string(data.stage) + " id+" + std::to_string(data.id - firstId) +
                       (data.primaryPoint ? " primary" : ""));
    }
    void postGestureEvent(coreplayer::GestureEventData& data) override
    {
        gestures.push_back(data);
        seen.push_back(std::string(data.type) + " " + std::to_string(data.phase));
    }

    int32_t firstId = 0;
    std::vector<std::string> seen;
    std::vector<coreplayer::GestureEventData> gestures;
};

class CTStageTouchesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        touches.setSink(&sink);
        // Ids count on from earlier tests: a probe's id is the base.
        sink.firstId = nextId();
    }

    // Building a CTTouchInfo uses up an id, so the next tracked touch gets the probe's id plus
    // one. Calling this between a begin and a later begin would leave a gap in the ids.
    static int32_t nextId()
    {
        DoubledGeometry view;
        return CTTouchInfo(std::make_shared<UITouch>(), view).id() + 1;
    }
    // Finds the shared pointer that owns a touch, because the touches methods take owners while
    // the tests hold plain references. A touch that did not come from finger() yields null.
    CTStageTouches::TouchRef ref(UITouch* touch)
    {
        for (const auto& finger : fingers) {
            if (finger.get() == touch)
                return finger;
        }
        return nullptr;
    }

    // The returned reference stays valid when more fingers are added: the vector may move its
    // shared pointers, but the touch stays where it is on the heap. The timestamp is in seconds,
    // hence the division of the clock's milliseconds.
    UITouch& finger(double x, double y)
    {
        UITouch& touch = *fingers.emplace_back(std::make_shared<UITouch>());
        touch.x = x;
        touch.y = y;
        touch.timestamp = static_cast<double>(clock.nowMs()) / 1000;
        return touch;
    }
    // Takes an absolute time, not a delay. It must not lie before the current time, since the
    // unsigned subtraction would wrap to a huge step.
    void at(uint64_t ms)
    {
        loop.advanceMs(ms - clock.nowMs());
    }
    // Leaves the timestamps alone, so a test can set its own beforehand. An onView of 0 stands for
    // the size of the list.
    void begin(std::vector<UITouch*> list, size_t onView = 0)
    {
        CTStageTouches::Touches set;
        for (UITouch* touch : list) {
            touch->phase = UITouch::kBegan;
            set.push_back(ref(touch));
        }
        touches.touchesBegan(set, onView ? onView : set.size());
    }
    // Delivers this one finger in a call of its own; a test that needs two fingers to move
    // together has to call touchesMoved itself.
    void move(UITouch& touch, double x, double y)
    {
        touch.x = x;
        touch.y = y;
        touch.phase = UITouch::kMoved;
        touch.timestamp = static_cast<double>(clock.nowMs()) / 1000;
        touches.touchesMoved({ref(&touch)});
    }
    // The phase picks the method as well as marking the touches, so a cancelled touch goes through
    // touchesCancelled.
    void end(std::vector<UITouch*> list, UITouch::Phase phase = UITouch::kEnded)
    {
        CTStageTouches::Touches set;
        for (UITouch* touch : list) {
            touch->phase = phase;
            set.push_back(ref(touch));
        }
        if (phase == UITouch::kCancelled)
            touches.touchesCancelled(set);
        else
            touches.touchesEnded(set);
    }

    host::VirtualClock clock;
    host::VirtualRunLoop loop{clock};
    DoubledGeometry geometry;
    RecordingSink sink;
    // Must stay below geometry and loop, which its constructor is given; members are built in
    // order of declaration and destroyed in reverse.
    CTStageTouches touches{geometry, loop};
    std::vector<std::shared_ptr<UITouch>> fingers;
};

TEST_F(CTStageTouchesTest, ATapPressesAndReleasesTheMouseAroundItsTouchRecords)
{
    struct Case {
        int32_t tapCount;
        UITouch::Phase end;
        std::vector<std::string> expected;
    };
    // The press comes before the began record (stage 3) and the release before the ended one
    // (stage 4). A second tap puts a double click between the release and the ended record, and a
    // cancel still releases the mouse.
    const Case cases[] = {
        {1, UITouch::kEnded, {"mouse 0 20,40", "touch 3 id+0 primary", "mouse 1 20,40", "touch 4 id+0 primary"}},
        {2, UITouch::kEnded,
         {"mouse 0 20,40", "touch 3 id+0 primary", "mouse 1 20,40", "double 20,40", "touch 4 id+0 primary"}},
        {1, UITouch::kCancelled,
         {"mouse 0 20,40", "touch 3 id+0 primary", "mouse 1 20,40", "touch 4 id+0 primary"}},
    };
    for (const Case& c : cases) {
        sink.firstId = nextId();
        sink.seen.clear();
        UITouch& touch = finger(10, 20);
        touch.tapCount = c.tapCount;
        begin({&touch});
        end({&touch}, c.end);
        EXPECT_EQ(sink.seen, c.expected) << c.tapCount << " " << c.end;
        EXPECT_EQ(touches.trackedCount(), 0u);
        at(clock.nowMs() + 1000);
    }
}

TEST_F(CTStageTouchesTest, TouchesOfOneCallGoInTimeStampOrderAndTheEarliestIsTheMouse)
{
    UITouch& later = finger(30, 30);
    later.timestamp = 2.0;
    UITouch& earlier = finger(10, 10);
    earlier.timestamp = 1.0;
    // Passed in the wrong order on purpose: only the timestamps can put the touch at (10, 10)
    // first, giving it the lower id, the primary mark and the mouse press.
    begin({&later, &earlier});
    EXPECT_EQ(sink.seen, (std::vector<std::string>{"mouse 0 20,20", "touch 3 id+0 primary", "touch 3 id+1"}));
    // Ids go on counting across sequences.
    end({&later, &earlier});
    sink.seen.clear();
    UITouch& next = finger(5, 5);
    begin({&next});
    EXPECT_EQ(sink.seen.back(), "touch 3 id+2 primary");
}

TEST_F(CTStageTouchesTest, TwoFingersLiftedWithinHalfASecondTapOnceAtTheMidpointOfTheirStarts)
{
    struct Case {
        uint64_t secondLiftMs;
        bool tapped;
    };
    // The time runs from the start of the touches to the second lift, so 400 ms is inside the half
    // second and 700 ms outside, although the first finger lifts at 100 ms in both.
    for (const Case c : {Case{400, true}, Case{700, false}}) {
        sink.gestures.clear();
        const uint64_t start = clock.nowMs();
        UITouch& a = finger(10, 20);
        UITouch& b = finger(50, 60);
        begin({&a, &b});
        at(start + 100);
        end({&a});
        at(start + c.secondLiftMs);
        end({&b});
        if (c.tapped) {
            ASSERT_EQ(sink.gestures.size(), 1u);
            EXPECT_STREQ(sink.gestures[0].type, "gestureTwoFingerTap");
            EXPECT_EQ(sink.gestures[0].phase, 8);
            EXPECT_FALSE(sink.gestures[0].isTransform);
            // The midpoint of (10, 20) and (50, 60) is (30, 40), doubled to (60, 80).
            EXPECT_EQ(sink.gestures[0].x, 60);
            EXPECT_EQ(sink.gestures[0].y, 80);
        } else {
            EXPECT_TRUE(sink.gestures.empty());
        }
        at(clock.nowMs() + 1000);
    }
}

TEST_F(CTStageTouchesTest, AnEndWithNothingTrackedChangesNothing)
{
    UITouch& stray = finger(1, 1);
    end({&stray});
    EXPECT_TRUE(sink.seen.empty());
    // The depth reads -1 when no end is being handled, so the early way out must restore it as
    // well.
    EXPECT_EQ(touches.touchesEndedRecursionDepth(), -1);
    EXPECT_EQ(touches.activeTouchCount(), 0);
}

TEST_F(CTStageTouchesTest, SpreadingTwoFingersZoomsFromBeginThroughUpdatesToEnd)
{
    UITouch& a = finger(100, 100);
    UITouch& b = finger(300, 100);
    begin({&a, &b});
    move(b, 340, 100); // 1.2 of the distance: the zoom begins with the step 1.2
    move(b, 400, 100); // 1.5: the step is 1.3
    end({&a});
    std::vector<std::pair<int32_t, float>> zooms;
    for (const auto& g : sink.gestures) {
        EXPECT_STREQ(g.type, "gestureZoom");
        EXPECT_TRUE(g.isTransform);
        // The zoom stays at the doubled midpoint of the starting positions, (200, 100) * 2. The
        // fingers' midpoint has moved by then: with b at 400 it would be x = 250, reported as 500.
        EXPECT_EQ(g.x, 400);
        EXPECT_EQ(g.y, 200);
        zooms.emplace_back(g.phase, g.scaleX);
    }
    ASSERT_EQ(zooms.size(), 3u);
    // Phase 2 begins the gesture, 1 updates it and 4 ends it. Each scale is a step and not the
    // total: 1 + (1.5 - 1.2) = 1.3 for the update, and a neutral 1.0 at the end.
    EXPECT_EQ(zooms[0].first, 2);
    EXPECT_FLOAT_EQ(zooms[0].second, 1.2F);
    EXPECT_EQ(zooms[1].first, 1);
    EXPECT_NEAR(zooms[1].second, 1.3F, 1e-6);
    EXPECT_EQ(zooms[2].first, 4);
    EXPECT_FLOAT_EQ(zooms[2].second, 1.0F);
}

TEST_F(CTStageTouchesTest, ZoomAndRotateOfOneUpdateShareTheRecord)
{
    UITouch& a = finger(100, 100);
    UITouch& b = finger(200, 100);
    begin({&a, &b});
    // Turned by about 27 degrees and spread by about a third.
    move(b, 220, 160);
    // The line between the fingers goes from (100, 0) to (120, 60): atan(60 / 120) is 26.6 degrees
    // and the length grows from 100 to about 134. One move thus starts both gestures, and the
    // rotate record carries the zoom's scale too.
    ASSERT_EQ(sink.gestures.size(), 2u);
    EXPECT_STREQ(sink.gestures[0].type, "gestureZoom");
    EXPECT_STREQ(sink.gestures[1].type, "gestureRotate");
    EXPECT_EQ(sink.gestures[1].phase, 2);
    EXPECT_EQ(sink.gestures[1].scaleX, sink.gestures[0].scaleX);
    EXPECT_NE(sink.gestures[1].scaleX, 1.0F);
    EXPECT_NEAR(std::fabs(sink.gestures[1].rotation), 26.6F, 0.1F);
}

TEST_F(CTStageTouchesTest, APanStaysAPanWhateverTheFingersDoNext)
{
    UITouch& a = finger(100, 100);
    UITouch& b = finger(200, 100);
    begin({&a, &b});
    a.x = 125;
    b.x = 225; // both 25 right in one move: a pan of 25
    a.phase = b.phase = UITouch::kMoved;
    // Both fingers go in one call, because moving them one after the other would change their
    // distance in between and look like a zoom. The offset is expected as 25 view points, not
    // doubled like the positions.
    touches.touchesMoved({ref(&a), ref(&b)});
    ASSERT_FALSE(sink.gestures.empty());
    EXPECT_STREQ(sink.gestures[0].type, "gesturePan");
    EXPECT_EQ(sink.gestures[0].phase, 2);
    EXPECT_FLOAT_EQ(sink.gestures[0].offsetX, 25.0F);
    move(b, 300, 200); // a spread and a turn
    for (const auto& g : sink.gestures)
        EXPECT_STREQ(g.type, "gesturePan");
}

TEST_F(CTStageTouchesTest, AOneFingerStrokeSwipesOncePerSequenceWhenItsDriftIsSmall)
{
    struct Case {
        double dx;
        double dy;
        bool swipe;
        float offsetX;
        float offsetY;
        double velocity;
    };
    // Offsets give the direction as -1, 0 or 1, and velocity is the main distance over the 200 ms:
    // 70 / 0.2 = 350 and 80 / 0.2 = 400. The last stroke is long enough to compare with the first
    // but drifts 40 sideways, so it is no swipe.
    const Case cases[] = {
        {-70, 10, true, -1, 0, 350},
        {10, 80, true, 0, 1, 400},
        {64, 40, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        sink.gestures.clear();
        const uint64_t start = clock.nowMs();
        UITouch& touch = finger(200, 200);
        begin({&touch});
        at(start + 200);
        move(touch, 200 + c.dx, 200 + c.dy);
        // A further move in the same sequence, which must not add a second swipe to the one
        // already sent.
        move(touch, 200 + 2 * c.dx, 200 + c.dy);
        if (c.swipe) {
            ASSERT_EQ(sink.gestures.size(), 1u) << c.dx << "," << c.dy;
            const auto& g = sink.gestures[0];
            EXPECT_STREQ(g.type, "gestureSwipe");
            EXPECT_EQ(g.phase, 8);
            EXPECT_EQ(g.offsetX, c.offsetX);
            EXPECT_EQ(g.offsetY, c.offsetY);
            EXPECT_EQ(g.x, 400);
            EXPECT_EQ(g.y, 400);
            EXPECT_NEAR(g.velocity, c.velocity, 1e-6);
        } else {
            EXPECT_TRUE(sink.gestures.empty());
        }
        end({&touch});
        at(clock.nowMs() + 1000);
    }
}

TEST(CTTransformTest, AStepThroughTheVerticalIsASmallTurnNotAWholeOne)
{
    struct Case {
        float degrees;
        float normalized;
    };
    // Results lie above -180 and up to 180, so both half turns become 180: 359 - 360 = -1 and -180
    // + 360 = 180.
    for (const Case c : {Case{359, -1}, Case{-359, 1}, Case{180, 180}, Case{-180, 180}, Case{5, 5}})
        EXPECT_FLOAT_EQ(CTTransform::normalizedDegrees(c.degrees), c.normalized) << c.degrees;
}

TEST_F(CTStageTouchesTest, TwoFingersTurningThroughTheVerticalRotateByTheirSmallStep)
{
    // The line from the midpoint to the first finger points just left of
    // straight down, then just right of it.
    UITouch& a = finger(99, 200);
    UITouch& b = finger(101, 100);
    begin({&a, &b});
    move(a, 70, 197);
    // The line swings from about 18 degrees on one side of the vertical to about 17 on the other,
    // a step of some 34 degrees. Without normalizing, an angle that wraps there would give a step
    // of more than 300.
    move(a, 130, 197);
    ASSERT_FALSE(sink.gestures.empty());
    for (const auto& g : sink.gestures) {
        EXPECT_STREQ(g.type, "gestureRotate");
        EXPECT_LT(std::fabs(g.rotation), 60.0F) << g.phase;
    }
}

TEST_F(CTStageTouchesTest, ATouchKeepsTheFrameTheViewHadWhenItBegan)
{
    // A finger at rest while the view turns a quarter: the system reports
    // it at (20, -10) in the turned view.
    const host::AffineTransform quarter = host::AffineTransform::rotation(std::acos(0.0));
    // The same move to (20, -10) is read in the frame of the touch's beginning. If the view turned
    // in between, the turn is undone and the finger is back at (10, 20), reported as (20, 40); if
    // the transform is the same at both moments, the point is only doubled.
    const struct {
        const char* name;
        host::AffineTransform atBegin;
        host::AffineTransform atMove;
        const char* mouseMove;
    } cases[] = {
        {"no turn", {}, {}, "mouse 2 40,-20"},
        {"a turn during the touch", {}, quarter, "mouse 2 20,40"},
        {"a turn before the touch", quarter, quarter, "mouse 2 40,-20"},
    };
    for (const auto& c : cases) {
        sink.seen.clear();
        geometry.transform = c.atBegin;
        UITouch& touch = finger(10, 20);
        begin({&touch});
        geometry.transform = c.atMove;
        move(touch, 20, -10);
        end({&touch});
        ASSERT_GE(sink.seen.size(), 3U) << c.name;
        // Entries 0 and 1 are the press and the began record, so the mouse move is the third; the
        // size check above guards this index.
        EXPECT_EQ(sink.seen[2], c.mouseMove) << c.name;
    }
}

TEST(AffineTransformTest, InvertingUndoesATransformAndLeavesASingularOneAlone)
{
    const host::AffineTransform turnAndShift = host::AffineTransform::rotation(0.5).then({2, 0, 0, 3, 7, -4});
    double x = 3;
    double y = 5;
    // Applying the transform followed by its inverse must bring (3, 5) back, which covers the
    // shift as well as the turn and the uneven scaling.
    turnAndShift.then(turnAndShift.inverted()).apply(x, y);
    EXPECT_NEAR(x, 3, 1e-12);
    EXPECT_NEAR(y, 5, 1e-12);
    // The determinant is 1 * 4 - 2 * 2 = 0, so no inverse exists and inverted() hands back the
    // transform itself.
    const host::AffineTransform singular{1, 2, 2, 4, 1, 1};
    EXPECT_EQ(singular.inverted(), singular);
}

} // namespace
} // namespace vyr
