/*
 * Follows a CoreCamera through its capture life on a fake device. addUsers starts and stops the
 * device and its two frame buffers, frameArrived admits and writes a frame, and takeNewestFrame
 * flips the buffers so that the reader sees it. Times are plain numbers handed to frameArrived, so
 * pacing and load adaptation are tested without waiting. The last two tests use real threads, to
 * check the locking between the capture side and the player's side.
 */
#include "player/media/camera/CoreCamera.h"

#include "FakePlatformCamera.h"

#include <gtest/gtest.h>

#include <thread>

namespace coreplayer::test {
namespace {

class CoreCameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device.modes = {mode(640, 480, 30)};
        camera.attachPlatform(&device);
    }

    // 32 x 24 at the given rate, capturing.
    void startAt(double fps)
    {
        // The mode comes first because setMode stops a running capture. A failed ASSERT in this
        // helper returns from the helper only; the calling test goes on.
        camera.setMode(32, 24, fps, true);
        ASSERT_TRUE(camera.addUsers(1));
    }

    FakePlatformCamera device;
    CoreCamera camera{"0"};
};

TEST_F(CoreCameraTest, CaptureRunsWhileThereAreUsers)
{
    EXPECT_FALSE(camera.capturing());
    EXPECT_FALSE(camera.buffersAllocated());
    EXPECT_TRUE(camera.addUsers(1));
    EXPECT_EQ(device.starts, 1);
    ASSERT_TRUE(camera.buffersAllocated());
    EXPECT_EQ(camera.buffers().size(0), 160u * 120 * 4);
    EXPECT_TRUE(camera.addUsers(1));
    EXPECT_EQ(device.starts, 1);
    EXPECT_TRUE(camera.addUsers(-1));
    EXPECT_EQ(device.stops, 0);

    // Attaching has already idled the device, so only the increase is compared.
    const int idles = device.idles;
    // The result tells whether the camera captures after the call, so false is right when the last
    // user leaves.
    EXPECT_FALSE(camera.addUsers(-1));
    EXPECT_EQ(device.stops, 1);
    EXPECT_FALSE(camera.buffersAllocated());
    EXPECT_EQ(device.idles, idles + 1);
}

TEST_F(CoreCameraTest, ANewModeStopsCaptureUntilTheNextPumpRestartsIt)
{
    ASSERT_TRUE(camera.addUsers(1));
    const uint64_t changes = camera.modeChangeCount();
    camera.setMode(320, 240, 30, true);
    EXPECT_FALSE(camera.capturing());
    EXPECT_FALSE(camera.buffersAllocated());
    EXPECT_EQ(camera.modeChangeCount(), changes + 1);
    EXPECT_EQ(camera.users(), 1);
    // Adding zero users leaves the count alone but starts capture if there are users and it is not
    // running.
    EXPECT_TRUE(camera.addUsers(0));
    EXPECT_EQ(camera.buffers().size(1), 320u * 240 * 4);
}

TEST_F(CoreCameraTest, ADeviceThatDoesNotOpenLeavesNoBuffers)
{
    device.startAnswer = false;
    EXPECT_FALSE(camera.addUsers(1));
    EXPECT_FALSE(camera.capturing());
    EXPECT_FALSE(camera.buffersAllocated());
    device.startAnswer = true;
    // The failed start kept its user, so a call that adds none is enough to try again.
    EXPECT_TRUE(camera.addUsers(0));
}

TEST_F(CoreCameraTest, TheReadBufferFlipsOnlyOnANewerAdmittedFrame)
{
    startAt(30);
    int64_t lastFrameTime = 0;
    // Nothing admitted yet.
    EXPECT_FALSE(camera.takeNewestFrame(lastFrameTime));
    EXPECT_EQ(camera.buffers().readIndex(), 0);

    EXPECT_TRUE(camera.frameArrived(true, 1000));
    ASSERT_TRUE(camera.takeNewestFrame(lastFrameTime));
    EXPECT_EQ(lastFrameTime, 1000);
    // Reading starts at buffer 0 and writing at buffer 1, so the first frame lands in buffer 1 and
    // the flip makes that one readable.
    EXPECT_EQ(camera.buffers().readIndex(), 1);
    EXPECT_EQ(camera.bytesPerPixel(), 4);
    EXPECT_EQ(camera.buffers().data(1)[0], 0x40);
    // The same frame is not taken twice, and an early one is not admitted.
    EXPECT_FALSE(camera.takeNewestFrame(lastFrameTime));
    EXPECT_FALSE(camera.frameArrived(true, 1010));
    EXPECT_FALSE(camera.takeNewestFrame(lastFrameTime));
    EXPECT_EQ(camera.buffers().readIndex(), 1);

    EXPECT_TRUE(camera.frameArrived(true, 1040));
    ASSERT_TRUE(camera.takeNewestFrame(lastFrameTime));
    EXPECT_EQ(camera.buffers().readIndex(), 0);
    // The fake raises its byte with each copy. Seeing 0x41 and not 0x42 shows that the early frame
    // at 1010 was refused before anything was copied.
    EXPECT_EQ(camera.buffers().data(0)[0], 0x41);
    // A second instance that has not seen the frame yet takes it too.
    int64_t otherLastFrameTime = 0;
    EXPECT_TRUE(camera.takeNewestFrame(otherLastFrameTime));
}

TEST_F(CoreCameraTest, FramesAreDroppedWhileTheWriterHoldsItsBuffer)
{
    startAt(30);
    {
        // With the write buffer locked, frameArrived gives up at once instead of waiting. The same
        // time is admitted after the scope ends, so a dropped frame does not count for the pacing.
        FrameBufferLock writer(camera.buffers(), camera.buffers().writeIndex(), true);
        EXPECT_FALSE(camera.frameArrived(true, 1000));
    }
    EXPECT_TRUE(camera.frameArrived(true, 1000));
}

TEST_F(CoreCameraTest, NoFrameIsAdmittedWithoutBuffersOrAtNoRate)
{
    // Nobody uses the camera yet, so there is no buffer to write to.
    EXPECT_FALSE(camera.frameArrived(true, 1000));
    camera.setMode(0, 0, -5, true);
    EXPECT_EQ(camera.width(), 1);
    EXPECT_EQ(camera.height(), 1);
    ASSERT_TRUE(camera.addUsers(1));
    // A negative rate is stored as none, and even frames a whole second apart are then refused.
    for (int64_t at = 1000; at < 10000; at += 1000)
        EXPECT_FALSE(camera.frameArrived(true, at));
    int64_t lastFrameTime = 0;
    EXPECT_FALSE(camera.takeNewestFrame(lastFrameTime));
}

TEST_F(CoreCameraTest, TheRateAdaptsToTheLoadInHalfSteps)
{
    struct Step {
        int load;
        bool fresh;
        double target;
    };
    // Full rate 6, one admitted frame a second.
    const Step steps[] = {
        {90, true, 5.5}, {90, true, 5.0}, {90, true, 5.0}, // never under 5
        {75, true, 5.0},                                   // 70..80 holds
        {69, true, 5.5}, {1, true, 6.0}, {1, true, 6.0},    // back up to the full rate
        {90, true, 5.5}, {90, false, 6.0},                 // a frame not fresh restores it
    };
    startAt(6);
    int64_t at = 1000;
    for (const Step& step : steps) {
        device.load = step.load;
        // A second between frames is well past the 200 ms period of the lowest target, 5, so each
        // one is admitted and gets to adjust the target.
        ASSERT_TRUE(camera.frameArrived(step.fresh, at += 1000));
        EXPECT_DOUBLE_EQ(camera.fpsTarget(), step.target) << at;
    }
    EXPECT_DOUBLE_EQ(camera.fps(), 6.0);
}

TEST_F(CoreCameraTest, TheRateClimbsNoHigherThanAFractionalFullRate)
{
    startAt(14.75);
    device.load = 90;
    ASSERT_TRUE(camera.frameArrived(true, 1000));
    EXPECT_DOUBLE_EQ(camera.fpsTarget(), 14.25);
    device.load = 1;
    ASSERT_TRUE(camera.frameArrived(true, 2000));
    // The first step gives 14.25 + 0.5 = 14.75; the second would give 15.25 and is held at the
    // full rate.
    ASSERT_TRUE(camera.frameArrived(true, 3000));
    EXPECT_DOUBLE_EQ(camera.fpsTarget(), 14.75);
}

// The capture thread's pacing runs against the player's settings changes.
TEST_F(CoreCameraTest, CaptureThreadAndSettingsMeetSafely)
{
    startAt(30);
    std::thread capture([&] {
        // 34 ms is just over the 33.3 ms period of 30 frames per second, so the pacing itself
        // refuses none of these 200 frames.
        for (int64_t at = 1000; at < 1000 + 200 * 34; at += 34)
            camera.frameArrived(true, at);
    });
    int64_t lastFrameTime = 0;
    for (int i = 0; i < 50; ++i) {
        camera.setQuality(1000 + i, 50);
        camera.setMotionLevel(i, 100);
        camera.takeNewestFrame(lastFrameTime);
    }
    capture.join();
    EXPECT_EQ(camera.settings().bandwidth, 1049);
}

// Stopping must not wait for a frame buffer while it holds the camera lock:
// the holder may need that lock before it lets the buffer go.
TEST_F(CoreCameraTest, StoppingWaitsForAHeldBufferOutsideTheCameraLock)
{
    startAt(30);
    ASSERT_TRUE(camera.buffers().acquire(1, true));
    std::thread holder;
    // Runs inside setMode, when the device is stopped. The new thread needs the camera lock before
    // it frees buffer 1, so if setMode waited for that buffer with the lock held, neither thread
    // could go on and the test would hang.
    device.onStop = [&] {
        holder = std::thread([&] {
            (void)camera.width(); // takes the camera lock
            camera.buffers().release(1, true);
        });
    };
    camera.setMode(64, 48, 30, true);
    holder.join();
    EXPECT_EQ(camera.buffers().data(1), nullptr);
    EXPECT_EQ(camera.width(), 64);
}

} // namespace
} // namespace coreplayer::test
