/*
 * Checks the values CoreCamera stores when its settings are given in and out of range. Each test
 * calls a setter on an attached camera and reads the result back through settings(), which returns
 * limited values and not the raw arguments. No capture is started, so the settings are shown to
 * work without users.
 */
#include "player/media/camera/CoreCamera.h"

#include "FakePlatformCamera.h"

#include <gtest/gtest.h>

namespace coreplayer::test {
namespace {

class CameraSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device.modes = {mode(640, 480, 30)};
        camera.attachPlatform(&device);
    }

    // Declared before the camera, which keeps a pointer to it, so that the camera is destroyed
    // first.
    FakePlatformCamera device;
    CoreCamera camera{"0"};
};

TEST_F(CameraSettingsTest, DefaultsAfterAttaching)
{
    const CameraSettings settings = camera.settings();
    EXPECT_EQ(settings.keyFrameInterval, 15);
    EXPECT_EQ(settings.bandwidth, 16384);
    EXPECT_EQ(settings.motionLevel, 50);
    EXPECT_EQ(settings.motionTimeout, 2000);
    EXPECT_EQ(settings.quality, 0);
    EXPECT_FALSE(settings.loopback);
}

struct QualityCase {
    int32_t bandwidth, quality;
    int32_t storedBandwidth, storedQuality;
};

TEST_F(CameraSettingsTest, QualityPairs)
{
    const QualityCase cases[] = {
        {0, 0, 16384, 0},   // asks for nothing: unchanged
        {-5, 0, 16384, 0},  // no bandwidth and no quality either
        {-5, 50, 0, 50},    // a negative bandwidth is none
        {100, 150, 100, 100},
        {200, -3, 200, 0},  // a bandwidth alone is enough
    };
    for (const QualityCase& c : cases) {
        // Puts a known pair back before each row, so an ignored request shows 16384 and 0 and not
        // what the row before left.
        camera.setQuality(16384, 0);
        camera.setQuality(c.bandwidth, c.quality);
        EXPECT_EQ(camera.settings().bandwidth, c.storedBandwidth) << c.bandwidth << ", " << c.quality;
        EXPECT_EQ(camera.settings().quality, c.storedQuality) << c.bandwidth << ", " << c.quality;
    }
}

TEST_F(CameraSettingsTest, MotionLevelsAndTimeouts)
{
    // Level and timeout given, then level and timeout stored. The level is held to 0..100. A
    // timeout of -1 selects the default of 2000, while another negative such as -7 becomes 0.
    const int32_t cases[][4] = {
        {150, -1, 100, 2000},
        {-3, -7, 0, 0},
        {30, 500, 30, 500},
        {100, 0, 100, 0},
    };
    for (const auto& c : cases) {
        camera.setMotionLevel(c[0], c[1]);
        EXPECT_EQ(camera.settings().motionLevel, c[2]) << c[0];
        EXPECT_EQ(camera.settings().motionTimeout, c[3]) << c[1];
    }
}

TEST_F(CameraSettingsTest, KeyFrameIntervalsAndLoopback)
{
    // Given and stored intervals: the range is 1..300, so 0 becomes 1 and 1000 becomes 300.
    const int32_t cases[][2] = {{0, 1}, {-4, 1}, {1, 1}, {48, 48}, {300, 300}, {1000, 300}};
    for (const auto& c : cases) {
        camera.setKeyFrameInterval(c[0]);
        EXPECT_EQ(camera.settings().keyFrameInterval, c[1]) << c[0];
    }
    camera.setLoopback(true);
    EXPECT_TRUE(camera.settings().loopback);
}

} // namespace
} // namespace coreplayer::test
