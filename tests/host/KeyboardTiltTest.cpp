// The motion of interactive runs: the keyboard's tilt, SDL2's readings in
// the platform's units, and the thread that pumps readings into the motion
// provider only while its accelerometer is started.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/motion/AccelerationPump.h"
#include "host/motion/KeyboardTilt.h"
#include "host/motion/MotionProvider.h"
#include "host/motion/SdlAccelerometer.h"

namespace host {
namespace {

// Readings are in units of gravity, with (0, 0, -1) for a device lying flat. Each arrow press
// turns it by 15 degrees: three give 45 degrees, where two axes share gravity as sqrt(0.5) each,
// and six give 90 degrees. A seventh changes nothing, and opposite keys cancel out.
TEST(KeyboardTiltTest, ArrowKeysTiltTheDeviceByStepsUpToAnEdgeAndSpaceJerksOneReading)
{
    struct Case {
        std::vector<uint32_t> specialKeys;
        double reading[3];
    };
    const double half = std::sqrt(0.5);
    const Case cases[] = {
        {{}, {0, 0, -1}},
        {{KeyboardTilt::kUp, KeyboardTilt::kUp, KeyboardTilt::kUp}, {0, -half, -half}},
        {std::vector<uint32_t>(7, KeyboardTilt::kUp), {0, -1, 0}},
        {{KeyboardTilt::kDown, KeyboardTilt::kDown, KeyboardTilt::kDown}, {0, half, -half}},
        {std::vector<uint32_t>(6, KeyboardTilt::kRight), {1, 0, 0}},
        {std::vector<uint32_t>(6, KeyboardTilt::kLeft), {-1, 0, 0}},
        {{KeyboardTilt::kLeft, KeyboardTilt::kRight}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        // Tilt adds up over key presses, so each case needs a fresh device.
        KeyboardTilt tilt;
        for (uint32_t key : c.specialKeys)
            EXPECT_TRUE(tilt.keyDown(key, true));
        double reading[3];
        tilt.reading(reading);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(reading[i], c.reading[i], 1e-12) << c.specialKeys.size() << " keys, axis " << i;
    }
    KeyboardTilt tilt;
    // The flag tells special keys from characters, whose numbers overlap: the same number counts
    // with one flag and is refused with the other.
    EXPECT_FALSE(tilt.keyDown(KeyboardTilt::kUp, false)) << "the character 14 tilts nothing";
    EXPECT_FALSE(tilt.keyDown(13, true));
    EXPECT_FALSE(tilt.keyDown(' ', true)) << "a special key numbered like the space bar";
    EXPECT_TRUE(tilt.keyDown(KeyboardTilt::kSpace, false));
    double jerked[3];
    double after[3];
    // Taking a reading uses up the jerk, so the order of these two calls matters. The jerk is
    // added to gravity, hence kJerk - 1 on the third axis.
    tilt.reading(jerked);
    tilt.reading(after);
    EXPECT_DOUBLE_EQ(jerked[0], KeyboardTilt::kJerk);
    EXPECT_DOUBLE_EQ(jerked[2], KeyboardTilt::kJerk - 1);
    EXPECT_DOUBLE_EQ(after[2], -1) << "a jerk lasts one reading";
}

TEST(SdlAccelerometerTest, ReadingsInMetresPerSecondSquaredBecomeTheGravityThePlatformReads)
{
    // SDL gives the push that holds the device up, in metres per second squared; the platform
    // gives gravity itself, in units of g. Each value is therefore divided by -9.80665: -19.6133
    // becomes 2 and 4.903325 becomes -0.5.
    const struct {
        float sdl[3];
        double platform[3];
    } cases[] = {
        {{0, 9.80665f, 0}, {0, -1, 0}},
        {{0, 0, 9.80665f}, {0, 0, -1}},
        {{-19.6133f, 4.903325f, 0}, {2, -0.5, 0}},
    };
    for (const auto& c : cases) {
        double platform[3];
        SdlAccelerometer::platformAcceleration(c.sdl, platform);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(platform[i] + 0.0, c.platform[i], 1e-6) << i;
    }
    MotionProvider provider;
    std::string reason;
    // Both outcomes pass, as the machine may or may not have a sensor; a failure must come with
    // its reason.
    if (!SdlAccelerometer::open(provider, &reason))
        EXPECT_FALSE(reason.empty()) << "a machine without an accelerometer is told why";
}

// Written by the pump's thread and read by the test's, so samples is touched under the lock while
// the pump runs.
struct Heard {
    std::mutex lock;
    std::condition_variable more;
    std::vector<MotionSample> samples;
};

// A plain function, with the Heard passed as its context; that object must outlive the deliveries.
void hear(void* context, const MotionSample& sample)
{
    auto* heard = static_cast<Heard*>(context);
    std::lock_guard<std::mutex> hold(heard->lock);
    heard->samples.push_back(sample);
    heard->more.notify_all();
}

TEST(AccelerationPumpTest, ReadingsFlowOnlyWhileTheAccelerometerIsStartedAndStopWithThePump)
{
    MotionProvider provider;
    Heard heard;
    int32_t reads = 0;
    // Runs on the pump's thread. The count has no lock because the test reads it after stop() has
    // waited for that thread.
    AccelerationPump pump(provider, [&reads](double, double (&acceleration)[3]) {
        ++reads;
        acceleration[0] = 0.25;
        acceleration[1] = -1;
        acceleration[2] = 0;
        return true;
    });
    std::string error;
    // The pump starts first, while the accelerometer is still off. A reading taken in that gap
    // would raise reads without a sample and break the equality at the end.
    ASSERT_TRUE(pump.start(&error)) << error;
    provider.start(MotionSample::kAcceleration, 0.01, &hear, &heard);
    {
        std::unique_lock<std::mutex> hold(heard.lock);
        // The lock is held just for this block: the pump's thread needs it in hear(), so calling
        // stop() with it held could leave each waiting for the other.
        ASSERT_TRUE(heard.more.wait_for(hold, std::chrono::seconds(10), [&] { return heard.samples.size() >= 3; }));
        EXPECT_EQ(heard.samples[0].kind, MotionSample::kAcceleration);
        EXPECT_EQ(heard.samples[0].values[0], 0.25);
        EXPECT_LT(heard.samples[0].seconds, heard.samples[2].seconds) << "stamped by the pump's own clock";
    }
    // The pump stops before the provider, so no reading is made that the provider would no longer
    // deliver.
    pump.stop();
    provider.stop(MotionSample::kAcceleration);
    EXPECT_EQ(size_t(reads), heard.samples.size()) << "nothing is read while the accelerometer is not started";
}

// A stop asked for from the pump's own thread cannot wait for that thread:
// it says so, and the thread still reads no more.
TEST(AccelerationPumpTest, AStopFromTheReadingSaysItCannotWaitAndNoReadingFollows)
{
    MotionProvider provider;
    Heard heard;
    std::mutex lock;
    std::condition_variable stopped;
    int32_t reads = 0;
    bool stopReturned = false;
    bool stopJoined = true;
    std::string stopError;
    // The reading needs the pump that is being built from it, so it goes through this pointer,
    // which is set before the thread starts.
    AccelerationPump* self = nullptr;
    AccelerationPump pump(provider, [&](double, double (&acceleration)[3]) {
        std::string error;
        const bool joined = self->stop(&error);
        // Taken after stop() returns. As that call cannot wait for the thread, this lock is what
        // lets the test read the results.
        std::lock_guard<std::mutex> hold(lock);
        ++reads;
        stopReturned = true;
        stopJoined = joined;
        stopError = error;
        stopped.notify_all();
        acceleration[0] = acceleration[1] = acceleration[2] = 0;
        return true;
    });
    self = &pump;
    std::string error;
    ASSERT_TRUE(pump.start(&error)) << error;
    provider.start(MotionSample::kAcceleration, 0.005, &hear, &heard);
    {
        std::unique_lock<std::mutex> hold(lock);
        ASSERT_TRUE(stopped.wait_for(hold, std::chrono::seconds(10), [&] { return stopReturned; }));
        EXPECT_FALSE(stopJoined);
        // Checks just the start of the message; the reason after it may vary.
        EXPECT_EQ(stopError.rfind("motion thread not joined: ", 0), 0u) << stopError;
    }
    // Ten reading intervals: a thread still running would have read again.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    provider.stop(MotionSample::kAcceleration);
    std::lock_guard<std::mutex> hold(lock);
    EXPECT_EQ(reads, 1);
}

} // namespace
} // namespace host
