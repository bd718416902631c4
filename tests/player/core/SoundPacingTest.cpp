#include "player/core/player/SoundPacing.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace coreplayer {
namespace {

// Ticks of a 60 fps movie whose streaming sound leads its timeline by one
// frame; each tick arrives the given milliseconds after its frame was due.
TEST(SoundPacingTest, TicksLateAgainTheirScheduleAddFramesOnceTheDriftIsSteady)
{
    struct Case {
        const char* name;
        bool catchesUp;
        int32_t samplesPerBlock;
        int32_t rateShift;
        std::vector<int32_t> lateness;
        std::vector<int32_t> due;
    };
    const Case cases[] = {
        // 735 frames at 44100 Hz make 16 ms blocks; (16 + drift / 4 + 8) / 16.
        {"steady 20 ms late", true, 735, 0, {20, 20, 20, 20, 20}, {1, 1, 1, 3, 3}},
        {"on time", true, 735, 0, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}},
        {"early", true, 735, 0, {-30, -30, -30, -30, -30}, {1, 1, 1, 1, 1}},
        // The largest sample is left out of the drift.
        {"one late tick", true, 735, 0, {0, 0, 0, 0, 900}, {1, 1, 1, 1, 1}},
        {"late ticks, one very late", true, 735, 0, {20, 20, 20, 20, 3000}, {1, 1, 1, 3, 3}},
        // Drift past four seconds is a stall: the samples start again.
        {"stall", true, 735, 0, {20, 20, 20, 2000, 2000, 2000, 20, 20}, {1, 1, 1, 3, 34, 1, 1, 1}},
        // 92 frames at 5512 Hz are 736 at 44100 Hz.
        {"5.5 kHz", true, 92, 3, {40, 40, 40}, {1, 1, 3}},
        {"block under a millisecond", true, 10, 0, {40, 40, 40}, {1, 1, 1}},
        {"content before SWF 6", false, 735, 0, {40, 40, 40, 40}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SoundPacing pacing;
        std::vector<int32_t> due;
        int32_t now = 10000;
        for (int32_t late : c.lateness) {
            now += 17;
            SoundPacing::Tick tick{};
            tick.soundFrame = 8;
            tick.timelineFrame = 7;
            tick.catchesUp = c.catchesUp;
            tick.tickTime = now;
            tick.nextFrameTime = now - late - 0.25;
            tick.frameIntervalMs = 1000.0 / 60;
            tick.samplesPerBlock = c.samplesPerBlock;
            tick.rateShift = c.rateShift;
            due.push_back(pacing.framesDue(tick));
        }
        EXPECT_EQ(due, c.due) << c.name;
    }
}

TEST(SoundPacingTest, FramesDueFollowTheSoundAheadOrBehindAndSaturate)
{
    struct Case {
        int32_t soundFrame;
        int32_t timelineFrame;
        int32_t due;
    };
    const Case cases[] = {
        {12, 9, 3},
        {9, 9, 0},
        {7, 9, -2},
        {INT32_MAX, -5, INT32_MAX},
    };
    for (const Case& c : cases) {
        SoundPacing pacing;
        SoundPacing::Tick tick{};
        tick.soundFrame = c.soundFrame;
        tick.timelineFrame = c.timelineFrame;
        tick.catchesUp = true;
        tick.tickTime = 500;
        tick.nextFrameTime = 500;
        tick.frameIntervalMs = 1000.0 / 30;
        tick.samplesPerBlock = 1470;
        tick.rateShift = 0;
        EXPECT_EQ(pacing.framesDue(tick), c.due) << c.soundFrame << " against " << c.timelineFrame;
    }
}

} // namespace
} // namespace coreplayer
