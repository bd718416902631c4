/*
 * Plays a script of timed touches and keys through the stage input and compares what comes out
 * with an expected log, then checks the messages for scripts that are refused. In the playback
 * test one recorder is both the event sink and the key sink, so mouse, touch and key events share
 * one log and their relative order is tested. Time is virtual: the loop is advanced before the
 * script delivers what is due.
 */
#include "platform/ios/stage/TouchScript.h"

#include "platform/ios/stage/CTStageInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/runloop/VirtualClock.h"
#include "host/runloop/VirtualRunLoop.h"

namespace vyr {
namespace {

class IdentityGeometry : public CTStageTouches::Geometry {
public:
    StagePoint scaledPoint(StagePoint p) override { return p; }
    double boundsHeight() override { return 480; }
};

class RecordingInput : public StageInputSink, public StageKeySink {
public:
    void postMouseEvent(int32_t kind, double x, double y) override
    {
        // Coordinates are cut to whole numbers to keep the log text short: 10.0 becomes 10 rather
        // than 10.000000.
        seen.push_back("mouse " + std::to_string(kind) + " " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    }
    void postDoubleClick(double x, double y) override
    {
        seen.push_back("double " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    }
    void postTouchEvent(coreplayer::TouchEventData& data) override
    {
        seen.push_back("touch " + std::to_string(data.stage));
    }
    void postGestureEvent(coreplayer::GestureEventData& data) override { seen.push_back(data.type); }
    void postKeyDown(ZephylKey& key) override { seen.push_back("key down " + describe(key)); }
    void postKeyUp(ZephylKey& key) override { seen.push_back("key up " + describe(key)); }
    void postKeyPress(ZephylKey& key) override { seen.push_back("key press " + describe(key)); }

    // Gives the key code, followed by " held" when the down flag is set, so key 27 going down
    // reads "27 held" and coming up reads "27".
    static std::string describe(ZephylKey& key)
    {
        return std::to_string(keyEventToKeyCode(key)) + (key.flag(ZephylKey::kDown) ? " held" : "");
    }

    std::vector<std::string> seen;
};

TEST(TouchScriptTest, AFileOfTouchesAndKeysReachesTheStageViewWhenDue)
{
    std::string error;
    std::unique_ptr<TouchScript> script = TouchScript::load(std::string(VYR_TOUCH_FILES) + "/tap-double-tap-keys.touches", &error);
    ASSERT_TRUE(script) << error;
    host::VirtualClock clock;
    host::VirtualRunLoop loop(clock);
    IdentityGeometry geometry;
    CTStageInput stage(geometry, loop);
    RecordingInput input;
    stage.setSink(&input);
    stage.setKeySink(&input);
    for (uint64_t now = 0; !script->finished(); now += 16) {
        // now is at or ahead of the clock here, which keeps the unsigned difference from wrapping:
        // it is 0 on the first pass and 16 after that. Timers due by now run before the script's
        // events for the same step.
        loop.advanceMs(now - clock.nowMs());
        script->deliverDue(now, stage);
    }
    // A touch is logged after the mouse event made from it, and the double click of the second tap
    // comes between its "mouse 1" and its "touch 4".
    const std::vector<std::string> expected{
        "mouse 0 10,20", "touch 3",      "mouse 1 10,20", "touch 4",
        "mouse 0 40,50", "touch 3",      "mouse 1 40,50", "double 40,50",
        "touch 4",       "key down 27 held", "key press 65 held", "key up 27",
        // The keys that delete and those that move or press the focus
        // have no typed text to bring their key press; other special keys
        // go down and up alone.
        "key down 8 held", "key press 8 held", "key up 8",
        "key down 46 held", "key press 46 held", "key up 46",
        "key down 37 held", "key press 37 held", "key up 37",
        "key down 9 held", "key press 9 held", "key up 9",
        "key down 13 held", "key press 13 held", "key up 13",
        "key down 36 held", "key up 36",
        "key press 32 held",
    };
    EXPECT_EQ(input.seen, expected);
}

TEST(TouchScriptTest, ALineThatIsNoEventOrDoesNotFollowIsRefusedWithItsNumber)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"10 began 1 5", "line 1: not an event: 10 began 1 5"},
        {"10 hovered 1 5 5", "line 1: not an event: 10 hovered 1 5 5"},
        {"x began 1 5 5", "line 1: not an event: x began 1 5 5"},
        {"10 began 1 5 5 two", "line 1: not an event: 10 began 1 5 5 two"},
        {"# comment\n\n20 began 1 1 1\n10 moved 1 2 2", "line 4: time goes back: 10 moved 1 2 2"},
        {"0 moved 3 1 1", "line 1: the touch is not down: 0 moved 3 1 1"},
        {"0 began 1 1 1\n1 began 1 1 1", "line 2: the touch is already down: 1 began 1 1 1"},
        {"0 key down Nothing", "line 1: not an event: 0 key down Nothing"},
        {"0 key sideways a", "line 1: not an event: 0 key sideways a"},
        {"0 key press Escape", "line 1: not an event: 0 key press Escape"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(TouchScript::parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    EXPECT_FALSE(TouchScript::load("/nonexistent/file.touches", &error));
    EXPECT_EQ(error, "/nonexistent/file.touches: cannot be read");
}

} // namespace
} // namespace vyr
