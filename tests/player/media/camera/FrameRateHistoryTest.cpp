/*
 * Checks the two jobs of FrameRateHistory: measuring a rate from recorded intervals, and deciding
 * through admitFrame whether a frame comes too early for a target rate. Both depend on the calls
 * made before, so each test starts with a new history and passes rising times in milliseconds.
 * truncatedFps turns the measure into the one-decimal rate.
 */
#include "player/media/camera/FrameRateHistory.h"

#include <gtest/gtest.h>

namespace coreplayer::test {
namespace {

TEST(FrameRateHistoryTest, RecordsNewestFirstAndTrimsOnceAFrameIsAmongThem)
{
    FrameRateHistory history;
    history.record(0, 2, 100); // the first call only starts the clock
    EXPECT_EQ(history.recordCount(), 0u);
    history.record(0, 2, 200);
    history.record(0, 2, 300);
    history.record(0, 2, 400);
    // Two records are enough at rate 2, but none of them is a frame yet.
    EXPECT_EQ(history.recordCount(), 3u);
    history.record(7, 2, 500);
    // The records of 500 and 400 are left, 100 ms each. A value of 0 is no frame, so one frame is
    // counted over the 200 ms.
    EXPECT_EQ(history.recordCount(), 2u);
    const FrameRateHistory::Measure measure = history.measure();
    EXPECT_DOUBLE_EQ(measure.framesPerSecond, 5.0);   // one frame in 200 ms
    EXPECT_DOUBLE_EQ(measure.valuePerSecond, 35.0);   // 7 in 200 ms
}

TEST(FrameRateHistoryTest, MeasuresNothingWithoutIntervals)
{
    FrameRateHistory history;
    EXPECT_DOUBLE_EQ(history.measure().framesPerSecond, 0.0);
    // One call only starts the clock, so there is still no interval to divide by and the rate is
    // 0.
    history.record(1, 30, 1000);
    EXPECT_DOUBLE_EQ(history.measure().framesPerSecond, 0.0);
    EXPECT_DOUBLE_EQ(truncatedFps(history), 0.0);
}

TEST(FrameRateHistoryTest, AdmitsAtTheTargetAndLetsALateFrameBeCaughtUp)
{
    FrameRateHistory history;
    struct Arrival {
        int64_t at;
        bool admitted;
    };
    // 10 frames per second: a period of 100 ms.
    const Arrival arrivals[] = {
        {1000, true},
        {1150, true},  // late
        {1200, true},  // early, but (50 + 150) / 2 makes the period
        {1210, false}, // (10 + 50 + 150) / 3 does not
        {1300, true},
    };
    // Intervals run from the last admitted frame: 1300 is 100 ms after 1200, as the refused 1210
    // does not move that time.
    for (const Arrival& arrival : arrivals)
        EXPECT_EQ(history.admitFrame(10, arrival.at), arrival.admitted) << arrival.at;
    EXPECT_EQ(history.lastAdmittedTime(), 1300);
}

TEST(FrameRateHistoryTest, ARateOfNothingAdmitsNothing)
{
    FrameRateHistory history;
    EXPECT_FALSE(history.admitFrame(0, 5000));
    EXPECT_FALSE(history.admitFrame(-1, 9000));
    EXPECT_EQ(history.lastAdmittedTime(), 0);
}

TEST(FrameRateHistoryTest, TheScriptsRateIsCutToOneDecimal)
{
    struct Case {
        int64_t intervals[3];
        double fps;
    };
    const Case cases[] = {
        {{100, 110, 100}, 9.6}, // 3000 / 310 = 9.677...
        {{40, 40, 40}, 25.0},
        {{333, 333, 334}, 3.0},
        {{30, 33, 33}, 31.2},   // 31.25
    };
    for (const Case& c : cases) {
        FrameRateHistory history;
        int64_t now = 1000;
        // Starts the clock, so that exactly the three intervals below are measured. The result is
        // cut and not rounded: 9.677 gives 9.6, where rounding would give 9.7.
        history.record(1, 30, now);
        for (int64_t interval : c.intervals)
            history.record(1, 30, now += interval);
        EXPECT_DOUBLE_EQ(truncatedFps(history), c.fps) << c.intervals[0];
    }
}

} // namespace
} // namespace coreplayer::test
