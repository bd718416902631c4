/*
 * Runs CoreCamera's mode choice against a table of requests. Each row gives a FakePlatformCamera
 * its modes, attaches it and calls setMode, then checks the request the device saw, the size and
 * rate captured, and the native mode picked. These can all differ: sides are limited to 1920 and
 * the rate to 60 before the device is asked, and the result is then fitted into the chosen mode.
 * Two plain tests cover the mode set by attaching and a device that offers none.
 */
#include "player/media/camera/CoreCamera.h"

#include "FakePlatformCamera.h"

#include <gtest/gtest.h>

namespace coreplayer::test {
namespace {

struct MatchCase {
    // Also becomes the test's name, so it must stay unique after every character other than a
    // letter or digit has turned into an underscore.
    const char* what;
    std::vector<CameraMode> modes;
    int32_t width, height;
    double fps;
    // Decides which mode wins when none gives both size and rate: for 640 x 480 at 30, true takes
    // 640 x 480 at 15 and false takes 320 x 240 at 30.
    bool favorArea;
    // What the device is asked for.
    int32_t requestWidth, requestHeight, requestFps;
    // What the camera captures, and from which native mode.
    int32_t captureWidth, captureHeight;
    double captureFps;
    int32_t modeWidth, modeHeight;
};

class CameraModeMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(CameraModeMatchTest, ChoosesModeAndCaptureSize)
{
    const MatchCase& c = GetParam();
    FakePlatformCamera device;
    device.modes = c.modes;
    CoreCamera camera("0");
    camera.attachPlatform(&device);
    // Read after attaching, which sets a mode of its own, so that the difference counts setMode
    // alone.
    const uint64_t changes = camera.modeChangeCount();
    camera.setMode(c.width, c.height, c.fps, c.favorArea);

    EXPECT_EQ(camera.modeChangeCount(), changes + 1);
    EXPECT_EQ(device.lastRequest.width, c.requestWidth);
    EXPECT_EQ(device.lastRequest.height, c.requestHeight);
    EXPECT_EQ(device.lastRequest.fps, c.requestFps);
    EXPECT_EQ(camera.width(), c.captureWidth);
    EXPECT_EQ(camera.height(), c.captureHeight);
    EXPECT_DOUBLE_EQ(camera.fps(), c.captureFps);
    EXPECT_DOUBLE_EQ(camera.fpsTarget(), c.captureFps);
    EXPECT_EQ(camera.favorArea(), c.favorArea);
    EXPECT_EQ(camera.selectedMode().width, c.modeWidth);
    EXPECT_EQ(camera.selectedMode().height, c.modeHeight);
}

const std::vector<CameraMode> kVga = {mode(640, 480, 30)};
const std::vector<CameraMode> kVgaAndHd = {mode(640, 480, 30), mode(1280, 720, 30)};

// The tall row goes through both scalings: 1000 x 4000 becomes 480 x 1920 for the request, and as
// the mode has only 1080 rows, 480 * 1080 / 1920 = 270 gives 270 x 1080. In the flat row 5000 x 1
// would scale to 1920 x 0.384, and the height is held at 1.
INSTANTIATE_TEST_SUITE_P(Requests, CameraModeMatchTest,
    ::testing::Values(
        MatchCase{"nothing asked for is 1 x 1 at no rate", kVga, 0, 0, -5, true, 1, 1, 0, 1, 1, 0, 640, 480},
        MatchCase{"a wide request is scaled to 1920 wide", {mode(1920, 1080, 30)}, 3840, 2160, 30, true,
                  1920, 1080, 30, 1920, 1080, 30, 1920, 1080},
        MatchCase{"a tall request is scaled to 1920 high", {mode(1920, 1080, 30)}, 1000, 4000, 30, true,
                  480, 1920, 30, 270, 1080, 30, 1920, 1080},
        MatchCase{"a very flat request keeps a row", {mode(1920, 1080, 30)}, 5000, 1, 30, true,
                  1920, 1, 30, 1920, 1, 30, 1920, 1080},
        MatchCase{"90 fps is asked for as 60 and the mode gives 30", kVga, 640, 480, 90, false, 640, 480, 60,
                  640, 480, 30, 640, 480},
        MatchCase{"90 fps on a 60 fps mode", {mode(640, 480, 60)}, 640, 480, 90, false, 640, 480, 60,
                  640, 480, 60, 640, 480},
        MatchCase{"the fractional rate asked for is kept", kVga, 640, 480, 14.6, true, 640, 480, 15,
                  640, 480, 14.6, 640, 480},
        MatchCase{"the mode of the asked area wins", kVgaAndHd, 640, 480, 30, true, 640, 480, 30,
                  640, 480, 30, 640, 480},
        MatchCase{"a lone larger mode is cut to the request", {mode(1280, 720, 30)}, 640, 480, 30, true,
                  640, 480, 30, 640, 480, 30, 1280, 720},
        MatchCase{"equal scores take the smaller native mode", {mode(640, 520, 30), mode(640, 480, 30)},
                  640, 240, 30, true, 640, 240, 30, 640, 240, 30, 640, 480},
        MatchCase{"area first keeps the size at a lower rate", {mode(640, 480, 15), mode(320, 240, 30)},
                  640, 480, 30, true, 640, 480, 30, 640, 480, 15, 640, 480},
        MatchCase{"rate first keeps the rate at a smaller size", {mode(640, 480, 15), mode(320, 240, 30)},
                  640, 480, 30, false, 640, 480, 30, 320, 240, 30, 320, 240}),
    [](const auto& info) {
        std::string name = info.param.what;
        // GoogleTest takes only letters, digits and underscores here. The cast is needed because
        // std::isalnum is undefined for negative char values.
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(CameraModeMatchDefaults, AttachingGivesTheSmallDefaultMode)
{
    FakePlatformCamera device;
    device.modes = kVgaAndHd;
    CoreCamera camera("0");
    camera.attachPlatform(&device);
    EXPECT_EQ(device.lastRequest.width, 160);
    EXPECT_EQ(device.lastRequest.height, 120);
    EXPECT_EQ(device.lastRequest.fps, 15);
    EXPECT_TRUE(device.lastRequest.favorArea);
    EXPECT_EQ(camera.width(), 160);
    EXPECT_EQ(camera.height(), 120);
    EXPECT_DOUBLE_EQ(camera.fps(), 15.0);
    EXPECT_EQ(device.idles, 1);
}

TEST(CameraModeMatchDefaults, ADeviceWithoutModesKeepsTheLastSize)
{
    FakePlatformCamera device;
    device.modes = kVga;
    CoreCamera camera("0");
    camera.attachPlatform(&device);
    // The fake copies its list at each request, so the setMode below sees no modes and the size
    // and rate from attaching stay.
    device.modes.clear();
    camera.setMode(640, 480, 30, true);
    EXPECT_EQ(camera.width(), 160);
    EXPECT_EQ(camera.height(), 120);
    EXPECT_DOUBLE_EQ(camera.fps(), 15.0);
    // Without modes no user starts capture.
    EXPECT_FALSE(camera.addUsers(1));
}

} // namespace
} // namespace coreplayer::test
