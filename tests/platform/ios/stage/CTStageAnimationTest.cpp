/*
 * Runs CTStageAnimation on a virtual clock and counts its callbacks, so a second of frames passes
 * without waiting. The system version given to the constructor decides between display link and
 * timer, and the flag given to startAnimation or restartAnimation selects the slow timer. The
 * tests compare the chosen clock, its settings and the number of ticks.
 */
#include "platform/ios/stage/CTStageAnimation.h"

#include <gtest/gtest.h>

#include "host/runloop/VirtualClock.h"
#include "host/runloop/VirtualRunLoop.h"

namespace vyr {
namespace {

using Clock = CTStageAnimation::Clock;

class CTStageAnimationTest : public ::testing::Test {
protected:
    // The animation calls back through a plain function pointer, so the fixture travels as the
    // untyped context and is cast back here.
    static void tick(void* self) { ++static_cast<CTStageAnimationTest*>(self)->ticks; }

    host::VirtualClock clock;
    host::VirtualRunLoop loop{clock};
    int32_t ticks = 0;
};

TEST_F(CTStageAnimationTest, TheDisplayLinkIsPacedByRateFromSystemTenAndByIntervalBelow)
{
    struct Case {
        const char* version;
        bool supported;
        int32_t rate;
        Clock clock;
        uint32_t timerMs;
        int32_t ticksPerSecond;
    };
    // Without display links, a timer of a 60th of a second in whole
    // milliseconds.
    const Case cases[] = {
        {"12.0", true, 60, Clock::kDisplayLink, 0, 60},
        {"10.0", true, 60, Clock::kDisplayLink, 0, 60},
        {"9.3", true, 60, Clock::kDisplayLink, 0, 60},
        {"3.1", true, 60, Clock::kDisplayLink, 0, 60},
        {"3.0", false, 60, Clock::kFastTimer, 17, 58},
    };
    for (const Case& c : cases) {
        CTStageAnimation animation(loop, &CTStageAnimationTest::tick, this, c.version);
        EXPECT_EQ(animation.displayLinkSupported(), c.supported) << c.version;
        ASSERT_TRUE(animation.startAnimation(false));
        EXPECT_EQ(animation.clock(), c.clock) << c.version;
        EXPECT_EQ(animation.displayLink().preferredFramesPerSecond(), c.rate);
        EXPECT_EQ(animation.displayLink().frameInterval(), 1);
        EXPECT_EQ(animation.timerIntervalMs(), c.timerMs);
        ticks = 0;
        // The 17 ms timer fits 58 whole periods into 1000 ms (58 * 17 = 986), hence 58 ticks and
        // not 60.
        loop.advanceMs(1000);
        EXPECT_EQ(ticks, c.ticksPerSecond) << c.version;
    }
}

TEST_F(CTStageAnimationTest, ARestartMovesBetweenTheDisplayLinkAndTheSlowTimer)
{
    CTStageAnimation animation(loop, &CTStageAnimationTest::tick, this, "12.0");
    ASSERT_TRUE(animation.startAnimation(false));
    // A start while running changes nothing.
    ASSERT_TRUE(animation.startAnimation(true));
    EXPECT_EQ(animation.clock(), Clock::kDisplayLink);
    // A running display link occupies one timer on the loop, so a second one here would mean that
    // the ignored start had still scheduled something.
    EXPECT_EQ(loop.timerCount(), 1);

    ASSERT_TRUE(animation.restartAnimation(true));
    EXPECT_EQ(animation.clock(), Clock::kSlowTimer);
    EXPECT_EQ(animation.timerIntervalMs(), 250u);
    EXPECT_FALSE(animation.displayLink().running());
    ticks = 0;
    loop.advanceMs(1000);
    // 1000 ms / 250 ms gives 4 ticks; a display link left running beside the slow timer would add
    // its own.
    EXPECT_EQ(ticks, 4);

    ASSERT_TRUE(animation.restartAnimation(false));
    EXPECT_EQ(animation.clock(), Clock::kDisplayLink);
    EXPECT_EQ(animation.timerIntervalMs(), 0u);
    EXPECT_EQ(loop.timerCount(), 1);

    animation.stopAnimation();
    EXPECT_EQ(animation.clock(), Clock::kStopped);
    EXPECT_EQ(loop.timerCount(), 0);
}

} // namespace
} // namespace vyr
