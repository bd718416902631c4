/*
 * Checks three steps that turn picture similarity into an activity state: a similarity gives a
 * level, the level against a motion level gives detected, not detected or no answer, and
 * CameraActivity turns timed detections into on and off changes.
 */
#include "player/media/camera/CameraActivity.h"

#include <gtest/gtest.h>

namespace coreplayer::test {
namespace {

TEST(CameraActivityTest, LevelsFromSimilarity)
{
    // The level is (100 - similarity) * 100 / 60, cut: 41 gives 5900 / 60 = 98. Results stay
    // within 0 to 100.
    const int32_t cases[][2] = {{100, 0}, {70, 50}, {41, 98}, {40, 100}, {39, 100}, {0, 100}, {-1, 100}, {101, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(activityLevelFor(c[0]), c[1]) << c[0];
}

TEST(CameraActivityTest, StatesAgainstTheMotionLevel)
{
    // Reaching the motion level is enough: 50 against 50 detects.
    EXPECT_EQ(activityStateFor(50, 50), std::optional<bool>(true));
    EXPECT_EQ(activityStateFor(49, 50), std::optional<bool>(false));
    EXPECT_EQ(activityStateFor(0, 0), std::optional<bool>(true));
    // Level 100 switches detection off, even at full activity.
    EXPECT_EQ(activityStateFor(100, 100), std::nullopt);
}

TEST(CameraActivityTest, OnAtTheFirstDetectionOffOnlyAfterTheTimeout)
{
    CameraActivity activity;
    struct Step {
        bool detected;
        int64_t at;
        bool changed;
        bool on;
    };
    // The steps share one object, so their order matters: the detection at 2300 moves the end to
    // 2300 + 2000 = 4300.
    const Step steps[] = {
        {false, 100, false, false}, // nothing to end
        {true, 200, true, true},
        {true, 300, false, true},   // already on: nothing to tell
        {false, 2299, false, true}, // 1999 ms since the last detection
        {true, 2300, false, true},  // moves the last detection on
        {false, 4299, false, true},
        {false, 4300, true, false},
        {false, 9000, false, false},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(activity.deliver(step.detected, step.at, 2000), step.changed) << step.at;
        EXPECT_EQ(activity.on(), step.on) << step.at;
    }
}

TEST(CameraActivityTest, DeactivationEndsAnActiveState)
{
    CameraActivity activity;
    EXPECT_TRUE(activity.deliver(true, 5000, 2000));
    // Ends the state 1 ms after the detection, without waiting for the timeout.
    EXPECT_TRUE(activity.deactivate(5001, 2000));
    EXPECT_FALSE(activity.on());
    EXPECT_EQ(activity.lastActivityTime(), 0);
    EXPECT_FALSE(activity.deactivate(5002, 2000));
}

} // namespace
} // namespace coreplayer::test
