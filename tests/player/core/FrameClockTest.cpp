#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "player/core/player/FrameClock.h"

namespace coreplayer {
namespace {

constexpr double kFps60 = 1000.0 / 60;
constexpr double kFps30 = 1000.0 / 30;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(FrameClockTest, AsyncBudgetIsATruncatedThirdOfTheMovieInterval)
{
    struct Case {
        double interval;
        int32_t budget;
    };
    const Case cases[] = {
        {kFps60, 5},
        {kFps30, 10},
        {1000.0 / 12, 27},
        {0, 0},
        {kNaN, 0},
        {kInf, std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameClock::asyncBudgetMs(c.interval), c.budget) << c.interval;
}

TEST(FrameClockTest, PacedIntervalIsAtLeastOneDisplayPeriodAndFinite)
{
    struct Case {
        double interval;
        double paced;
    };
    const Case cases[] = {
        {kFps30, kFps30},
        {kFps60, FrameClock::kMinIntervalMs},
        {10, FrameClock::kMinIntervalMs},
        {0, FrameClock::kMinIntervalMs},
        {-5, FrameClock::kMinIntervalMs},
        {kInf, FrameClock::kMinIntervalMs},
        {kNaN, FrameClock::kMinIntervalMs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameClock::pacedInterval(c.interval), c.paced) << c.interval;
}

TEST(FrameClockTest, ScheduleNextFrame)
{
    struct Case {
        const char* name;
        double interval;
        double start;
        int32_t tick;
        int32_t framesDue;
        double base;
    };
    const Case cases[] = {
        {"on time", kFps60, 0, 0, 1, kFps60},
        {"30 fps", kFps30, 0, 0, 1, kFps30},
        {"faster than the display runs at its period", 10, 0, 0, 1, FrameClock::kMinIntervalMs},
        {"late by less than two intervals keeps the grid", kFps60, 0, 25, 1, kFps60},
        {"three intervals late realigns on the tick", kFps60, 0, 67, 1, 67 + (kFps60 - 1.0 / 3)},
        {"a clock that went back realigns too", kFps60, 1000, 905, 1, 905 + (1000 + kFps60 - 905 - 6 * kFps60)},
        {"three frames due move three intervals", kFps60, 0, 40, 3, 3 * kFps60},
        {"paused moves nothing", kFps60, 0, 0, 0, 0},
        {"a rate of 0 (interval 1 ms) runs at the display period", 1, 0, 0, 1, kFps60},
        {"an infinite interval stays finite", kInf, 0, 67, 1, 67 + (kFps60 - 1.0 / 3)},
        {"a missing interval stays finite", kNaN, 0, 0, 1, kFps60},
    };
    for (const Case& c : cases) {
        FrameClock clock;
        clock.start(c.start);
        clock.beginTick(c.tick, false);
        clock.setFramesDue(c.framesDue);
        clock.scheduleNextFrame(c.interval);
        EXPECT_NEAR(clock.frameBaseTime(), c.base, 1e-9) << c.name;
        EXPECT_EQ(clock.nextFrameTime(), clock.frameBaseTime()) << c.name;
        EXPECT_EQ(clock.lastAdvanceTime(), c.tick) << c.name;
    }
}

TEST(FrameClockTest, FrameIsDueFromTheRoundedNextFrameTime)
{
    struct Case {
        double next;
        int32_t tick;
        bool due;
    };
    const Case cases[] = {
        {kFps60, 16, false},
        {kFps60, 17, true},
        {16.5, 16, false},
        {16.5, 17, true},
        {16.4, 16, true},
    };
    for (const Case& c : cases) {
        FrameClock clock;
        clock.start(c.next);
        clock.beginTick(c.tick, false);
        EXPECT_EQ(clock.frameDue(), c.due) << c.next << " at " << c.tick;
    }
}

TEST(FrameClockTest, ExtraFramesInOneTickCountAsSkips)
{
    struct Case {
        int32_t framesDue;
        int32_t advanced;
        int32_t skipped;
    };
    const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {3, 3, 2}};
    for (const Case& c : cases) {
        FrameClock clock;
        clock.setFramesDue(c.framesDue);
        clock.countFrames();
        EXPECT_EQ(clock.advanceCount(), c.advanced) << c.framesDue;
        EXPECT_EQ(clock.skipCount(), c.skipped) << c.framesDue;
    }
}

TEST(FrameClockTest, StartSetsTheScheduleAndAPausedTickHasNoFrameDue)
{
    FrameClock clock;
    clock.start(1234.6);
    EXPECT_EQ(clock.frameBaseTime(), 1234.6);
    EXPECT_EQ(clock.nextFrameTime(), 1234.6);
    EXPECT_EQ(clock.tickTime(), 1235);
    EXPECT_EQ(clock.lastAdvanceTime(), 1235);
    clock.beginTick(2000, true);
    EXPECT_EQ(clock.framesDue(), 0);
    clock.beginTick(2001, false);
    EXPECT_EQ(clock.framesDue(), 1);
}

} // namespace
} // namespace coreplayer
