#include "platform/ios/media/CameraManagerIOS.h"

#include "host/avcapture/CaptureDevice.h"
#include "host/runloop/VirtualClock.h"
#include "host/uikit/DeviceProfile.h"
#include "player/core/sensors/PermissionManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace coreplayer {
namespace {

using host::CapturePosition;
using host::CapturePreset;

class FixedPermissions : public PermissionService {
public:
    int32_t status = PermissionManager::kGrantedString;
    int32_t authorizationStatus(int32_t) override { return status; }
    void requestAccess(int32_t, PermissionRequest*) override {}
};

const std::vector<CapturePreset> kAllPresets = {CapturePreset::kLow, CapturePreset::kMedium, CapturePreset::k640x480,
                                                CapturePreset::k1280x720};

std::shared_ptr<host::CaptureDevice> device(const char* name, CapturePosition position,
                                            std::vector<CapturePreset> presets = kAllPresets)
{
    return std::make_shared<host::CaptureDevice>(name, position, std::move(presets));
}

TEST(CameraCaptureRulesTest, PresetsOfModes)
{
    const struct {
        int32_t width, height;
        CapturePreset preset;
    } cases[] = {
        {640, 480, CapturePreset::k640x480}, {320, 240, CapturePreset::kMedium}, {194, 144, CapturePreset::kLow},
        {192, 144, CapturePreset::kMedium},  {1280, 720, CapturePreset::k1280x720}, {480, 360, CapturePreset::kMedium},
    };
    for (const auto& c : cases)
        EXPECT_EQ(presetForMode(c.width, c.height), c.preset) << c.width << " x " << c.height;
}

TEST(CameraCaptureRulesTest, ModesEndLowMediumVgaHd)
{
    std::vector<CameraMode> modes;
    fillCaptureModes(*device("Back Camera", CapturePosition::kBack), 30, modes);
    const int32_t sizes[][2] = {{194, 144}, {480, 360}, {640, 480}, {1280, 720}};
    ASSERT_EQ(modes.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(modes[i].width, sizes[i][0]);
        EXPECT_EQ(modes[i].height, sizes[i][1]);
        EXPECT_EQ(modes[i].fps, 30);
    }
    // A filled list only takes the new rate, kept to 1000; a negative one is 15.
    fillCaptureModes(*device("Back Camera", CapturePosition::kBack), 5000, modes);
    EXPECT_EQ(modes.size(), 4u);
    EXPECT_EQ(modes[3].fps, 1000);
    fillCaptureModes(*device("Back Camera", CapturePosition::kBack), -2, modes);
    EXPECT_EQ(modes[0].fps, 15);

    std::vector<CameraMode> fewer;
    fillCaptureModes(*device("Front Camera", CapturePosition::kFront, {CapturePreset::k640x480, CapturePreset::kLow}),
                     15, fewer);
    ASSERT_EQ(fewer.size(), 2u);
    EXPECT_EQ(fewer[0].width, 194);
    EXPECT_EQ(fewer[1].width, 640);
}

TEST(CameraCaptureRulesTest, RatesAreFittedToTheFormatsRange)
{
    const host::CaptureFrameRateRange range{2, 30};
    EXPECT_DOUBLE_EQ(fitFrameRate(60, range), 30);
    EXPECT_DOUBLE_EQ(fitFrameRate(1, range), 2);
    EXPECT_DOUBLE_EQ(fitFrameRate(15, range), 15);
    EXPECT_DOUBLE_EQ(fitFrameRate(31, host::CaptureFrameRateRange{2.5, 29.97}), 29);
}

TEST(CameraCaptureRulesTest, OrientationTurnsRowsForTheStage)
{
    const struct {
        CapturePosition position;
        int32_t stage;
        bool flip, mirror;
    } cases[] = {
        {CapturePosition::kBack, 1, true, false},  {CapturePosition::kBack, 2, false, true},
        {CapturePosition::kBack, 3, true, false},  {CapturePosition::kBack, 4, false, true},
        {CapturePosition::kFront, 1, false, false}, {CapturePosition::kFront, 2, true, true},
        {CapturePosition::kFront, 3, false, false}, {CapturePosition::kFront, 4, true, true},
        {CapturePosition::kUnspecified, 1, false, false},
    };
    for (const auto& c : cases) {
        CameraOrientation orientation;
        orientation.update(true, c.stage, c.position);
        EXPECT_EQ(orientation.flipRows, c.flip) << int(c.position) << " in " << c.stage;
        EXPECT_EQ(orientation.mirrorRows, c.mirror) << int(c.position) << " in " << c.stage;
        EXPECT_EQ(orientation.applied, c.stage);
    }
    // An unknown stage orientation, or the one already applied, changes nothing.
    CameraOrientation orientation;
    orientation.update(true, 2, CapturePosition::kBack);
    orientation.update(true, 0, CapturePosition::kFront);
    orientation.update(true, 2, CapturePosition::kFront);
    EXPECT_FALSE(orientation.flipRows);
    EXPECT_TRUE(orientation.mirrorRows);
    // Not following the stage fixes the plain copy once.
    orientation.update(false, 4, CapturePosition::kBack);
    EXPECT_TRUE(orientation.fixed);
    EXPECT_TRUE(orientation.flipRows);
    EXPECT_FALSE(orientation.mirrorRows);
    orientation.update(true, 1, CapturePosition::kFront);
    EXPECT_TRUE(orientation.flipRows);
}

// A frame whose every pixel tells where it came from: x in the low half, y
// in the high half.
std::vector<uint32_t> numberedFrame(int32_t width, int32_t height)
{
    std::vector<uint32_t> frame(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            frame[size_t(y) * size_t(width) + size_t(x)] = uint32_t(y) << 16 | uint32_t(x);
    return frame;
}

uint32_t at(const std::vector<uint32_t>& buffer, int32_t width, int32_t x, int32_t y)
{
    return buffer[size_t(y) * size_t(width) + size_t(x)];
}

TEST(CameraCaptureRulesTest, ALargerFrameGivesItsCentre)
{
    const std::vector<uint32_t> frame = numberedFrame(1280, 720);
    std::vector<uint32_t> buffer(640 * 480, 0xDEADBEEF);
    copyCentredFrame({reinterpret_cast<const uint8_t*>(frame.data()), 1280, 720, 1280 * 4},
                     reinterpret_cast<uint8_t*>(buffer.data()), 640, 480, CameraOrientation{});
    EXPECT_EQ(at(buffer, 640, 0, 0), 120u << 16 | 320u);
    EXPECT_EQ(at(buffer, 640, 639, 479), 599u << 16 | 959u);
    EXPECT_EQ(at(buffer, 640, 10, 200), 320u << 16 | 330u);
}

TEST(CameraCaptureRulesTest, ASmallerFrameLandsInTheCentreAndLeavesTheRest)
{
    const std::vector<uint32_t> frame = numberedFrame(480, 360);
    std::vector<uint32_t> buffer(640 * 480, 0xDEADBEEF);
    copyCentredFrame({reinterpret_cast<const uint8_t*>(frame.data()), 480, 360, 480 * 4},
                     reinterpret_cast<uint8_t*>(buffer.data()), 640, 480, CameraOrientation{});
    EXPECT_EQ(at(buffer, 640, 80, 60), 0u);
    EXPECT_EQ(at(buffer, 640, 559, 419), 359u << 16 | 479u);
    EXPECT_EQ(at(buffer, 640, 79, 60), 0xDEADBEEFu);
    EXPECT_EQ(at(buffer, 640, 560, 419), 0xDEADBEEFu);
    EXPECT_EQ(at(buffer, 640, 80, 59), 0xDEADBEEFu);
    EXPECT_EQ(at(buffer, 640, 80, 420), 0xDEADBEEFu);
}

TEST(CameraCaptureRulesTest, FlippedMirroredAndTurnedCopies)
{
    const std::vector<uint32_t> frame = numberedFrame(4, 3);
    const struct {
        bool flip, mirror;
        // Where the buffer's first pixel comes from.
        uint32_t first;
    } cases[] = {{false, false, 0u}, {true, false, 2u << 16}, {false, true, 3u}, {true, true, 2u << 16 | 3u}};
    for (const auto& c : cases) {
        CameraOrientation orientation;
        orientation.flipRows = c.flip;
        orientation.mirrorRows = c.mirror;
        std::vector<uint32_t> buffer(4 * 3);
        copyCentredFrame({reinterpret_cast<const uint8_t*>(frame.data()), 4, 3, 16},
                         reinterpret_cast<uint8_t*>(buffer.data()), 4, 3, orientation);
        EXPECT_EQ(buffer[0], c.first) << c.flip << c.mirror;
        for (int32_t y = 0; y < 3; ++y) {
            for (int32_t x = 0; x < 4; ++x) {
                const uint32_t fromX = c.mirror ? 3 - x : x;
                const uint32_t fromY = c.flip ? 2 - y : y;
                EXPECT_EQ(at(buffer, 4, x, y), fromY << 16 | fromX) << c.flip << c.mirror;
            }
        }
    }
}

class CameraManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.install();
        consenting.grantedPermissions = {"camera"};
        host::DeviceProfile::install(&consenting);
    }
    void TearDown() override
    {
        host::CaptureDevice::setVideoDevices({});
        host::DeviceProfile::install(nullptr);
    }

    host::VirtualClock clock{5000};
    host::DeviceProfile consenting;
    FixedPermissions permissions;
    int32_t stageOrientation = 1;
};

TEST_F(CameraManagerTest, NoDevicesMeansEveryLookupLooksAgain)
{
    CameraManagerIOS manager(permissions, [&] { return stageOrientation; });
    EXPECT_EQ(manager.find("0"), nullptr);
    EXPECT_EQ(manager.count(), 0u);
    host::CaptureDevice::setVideoDevices({device("Back Camera", CapturePosition::kBack)});
    CoreCamera* camera = manager.find("0");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(manager.count(), 1u);
    EXPECT_EQ(manager.camera(0)->deviceName(), "Back Camera");
    EXPECT_STREQ(manager.camera(0)->position(), "back");
    // The default mode of 160 x 120 is served by Low's 194 x 144.
    EXPECT_EQ(camera->selectedMode().width, 194);
}

TEST_F(CameraManagerTest, NamesAndPositionsOfTheDevices)
{
    host::CaptureDevice::setVideoDevices({device("Front Camera", CapturePosition::kFront),
                                          device("Back Camera", CapturePosition::kBack),
                                          device("", CapturePosition::kUnspecified)});
    CameraManagerIOS manager(permissions, [&] { return stageOrientation; });
    manager.enumerate();
    const struct {
        const char* name;
        const char* position;
    } expected[] = {{"Front Camera", "front"}, {"Back Camera", "back"}, {"Default Camera", "unknown"}};
    ASSERT_EQ(manager.count(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(manager.camera(i)->deviceName(), expected[i].name);
        EXPECT_STREQ(manager.camera(i)->position(), expected[i].position);
        EXPECT_EQ(manager.camera(i)->core().name(), std::to_string(i));
    }
}

TEST_F(CameraManagerTest, CaptureNeedsThePlayersPermissionAndTheUsersConsent)
{
    host::CaptureDevice::setVideoDevices({device("Back Camera", CapturePosition::kBack)});
    CameraManagerIOS manager(permissions, [&] { return stageOrientation; });
    CoreCamera* camera = manager.find("0");
    ASSERT_NE(camera, nullptr);

    permissions.status = PermissionManager::kUnknownString;
    EXPECT_FALSE(camera->addUsers(1));
    EXPECT_FALSE(manager.camera(0)->running());

    permissions.status = PermissionManager::kGrantedString;
    host::DeviceProfile refusing;
    host::DeviceProfile::install(&refusing);
    EXPECT_FALSE(camera->addUsers(0));
    EXPECT_FALSE(manager.camera(0)->running());

    host::DeviceProfile::install(&consenting);
    EXPECT_TRUE(camera->addUsers(0));
    EXPECT_TRUE(manager.camera(0)->running());
    EXPECT_FALSE(camera->addUsers(-1));
    EXPECT_FALSE(manager.camera(0)->running());
}

TEST_F(CameraManagerTest, TheChosenModeGivesTheSessionsPresetAndRate)
{
    auto back = device("Back Camera", CapturePosition::kBack);
    back->setFrameRateRanges({{2, 30}});
    host::CaptureDevice::setVideoDevices({back});
    CameraManagerIOS manager(permissions, [&] { return stageOrientation; });
    CoreCamera* camera = manager.find("0");
    ASSERT_NE(camera, nullptr);
    const struct {
        int32_t width, height;
        double fps;
        CapturePreset preset;
        double rate;
    } cases[] = {
        {640, 480, 60, CapturePreset::k640x480, 30},
        {320, 240, 1, CapturePreset::kLow, 2}, // Low's 194 x 144 is nearest in area
        {1280, 720, 15, CapturePreset::k1280x720, 15},
    };
    for (const auto& c : cases) {
        camera->setMode(c.width, c.height, c.fps, true);
        ASSERT_TRUE(camera->addUsers(camera->users() == 0 ? 1 : 0));
        ASSERT_NE(manager.camera(0)->session(), nullptr);
        EXPECT_EQ(manager.camera(0)->session()->sessionPreset(), c.preset) << c.width;
        EXPECT_DOUBLE_EQ(manager.camera(0)->session()->frameRate(), c.rate) << c.width;
    }
}

TEST_F(CameraManagerTest, StartingASecondCameraSuspendsTheFirstUntilItStops)
{
    host::CaptureDevice::setVideoDevices(
        {device("Back Camera", CapturePosition::kBack), device("Front Camera", CapturePosition::kFront)});
    CameraManagerIOS manager(permissions, [&] { return stageOrientation; });
    CoreCamera* a = manager.find("0");
    CoreCamera* b = manager.find("1");
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->addUsers(1));
    ASSERT_TRUE(b->addUsers(1));
    EXPECT_TRUE(manager.camera(0)->suspended());
    EXPECT_FALSE(manager.camera(0)->running());
    EXPECT_TRUE(manager.camera(1)->running());
    b->addUsers(-1);
    EXPECT_FALSE(manager.camera(1)->running());
    EXPECT_FALSE(manager.camera(0)->suspended());
    EXPECT_TRUE(manager.camera(0)->running());
    a->addUsers(-1);
    EXPECT_FALSE(manager.camera(0)->running());
}

TEST_F(CameraManagerTest, ARescanKeepsAnUnchangedDeviceAndItsRunningSession)
{
    host::CaptureDevice::setVideoDevices({device("Back Camera", CapturePosition::kBack)});
    CameraManagerIOS manager(permissions, [&] { return stageOrientation; });
    CoreCamera* camera = manager.find("0");
    ASSERT_TRUE(camera && camera->addUsers(1));
    const host::CaptureSession* session = manager.camera(0)->session();

    host::CaptureDevice::setVideoDevices({device("Front Camera", CapturePosition::kFront),
                                          device("Back Camera", CapturePosition::kBack)});
    EXPECT_TRUE(manager.rescan().empty());
    EXPECT_EQ(manager.find("1"), camera);
    EXPECT_EQ(camera->name(), "1");
    EXPECT_TRUE(camera->capturing());
    PlatformCameraIOS* kept = manager.camera(0)->deviceName() == "Back Camera" ? manager.camera(0) : manager.camera(1);
    EXPECT_EQ(kept->session(), session);
    EXPECT_TRUE(kept->running());

    // The device goes: the camera is handed back, and retired while in use.
    host::CaptureDevice::setVideoDevices({device("Front Camera", CapturePosition::kFront)});
    std::vector<std::unique_ptr<PlatformCameraIOS>> vanished = manager.rescan();
    ASSERT_EQ(vanished.size(), 1u);
    EXPECT_EQ(&vanished[0]->core(), camera);
    manager.retire(std::move(vanished[0]));
    EXPECT_EQ(camera->name(), "-1");
    EXPECT_EQ(manager.find("1"), nullptr);
    EXPECT_EQ(manager.count(), 1u);
}

// The whole road: a session's frame reaches the core's read buffer, turned
// for the back camera of an upright stage.
TEST_F(CameraManagerTest, APatternFrameReachesTheCoresBufferBottomUp)
{
    host::CaptureDevice::setVideoDevices({device("Back Camera", CapturePosition::kBack)});
    CameraManagerIOS manager(permissions, [&] { return stageOrientation; });
    CoreCamera* camera = manager.find("0");
    ASSERT_NE(camera, nullptr);
    camera->setMode(640, 480, 30, true);
    ASSERT_TRUE(camera->addUsers(1));
    // A frame that meets the pump holding the write buffer is dropped, so
    // the clock moves on until one is taken; the bound only ends a broken run.
    int64_t lastFrameTime = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!camera->takeNewestFrame(lastFrameTime) && std::chrono::steady_clock::now() < giveUp) {
        clock.advanceMs(34);
        std::this_thread::yield();
    }
    ASSERT_GE(lastFrameTime, 5000);
    EXPECT_EQ(camera->bytesPerPixel(), 4);
    const uint8_t* buffer = camera->buffers().data(camera->buffers().readIndex());
    // The image's top row is the buffer's last.
    auto imagePixel = [&](int32_t x, int32_t y) {
        uint32_t pixel = 0;
        std::memcpy(&pixel, buffer + (size_t(479 - y) * 640 + size_t(x)) * 4, 4);
        return pixel;
    };
    const uint64_t frame = imagePixel(0, 0) & 0xFFFFFF;
    for (int32_t y : {0, 1, 240, 479}) {
        for (int32_t x : {0, 5, 300, 639})
            EXPECT_EQ(imagePixel(x, y), host::PatternFrameSource::pixelAt(x, y, 640, frame)) << x << ", " << y;
    }
    camera->addUsers(-1);
}

} // namespace
} // namespace coreplayer
