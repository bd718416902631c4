#include "host/avcapture/CaptureSession.h"

#include "host/runloop/VirtualClock.h"
#include "host/uikit/DeviceProfile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace host {
namespace {

// The frame number the pattern writes into the first pixel.
uint32_t counterOf(PixelBuffer& frame)
{
    frame.lockBaseAddress();
    uint32_t counter = 0;
    std::memcpy(&counter, frame.baseAddress(), 4);
    frame.unlockBaseAddress();
    return counter;
}

// Collects what a session delivers, for the test thread to wait on.
class FrameCatcher {
public:
    CaptureSession::Delegate delegate()
    {
        return [this](const std::shared_ptr<PixelBuffer>& frame) {
            std::lock_guard<std::mutex> hold(m_lock);
            m_frames.push_back(frame);
            m_thread = std::this_thread::get_id();
            m_arrived.notify_all();
        };
    }

    // The bound is far beyond any delivery: the answer does not depend on it.
    std::shared_ptr<PixelBuffer> waitFor(size_t count)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_arrived.wait_for(hold, std::chrono::seconds(20), [&] { return m_frames.size() >= count; });
        return m_frames.size() >= count ? m_frames[count - 1] : nullptr;
    }

    std::thread::id thread()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_thread;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_arrived;
    std::vector<std::shared_ptr<PixelBuffer>> m_frames;
    std::thread::id m_thread;
};

class CaptureSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.install();
        granting.grantedPermissions = {"camera"};
        DeviceProfile::install(&granting);
    }
    void TearDown() override { DeviceProfile::install(nullptr); }

    std::shared_ptr<CaptureDevice> backCamera()
    {
        return std::make_shared<CaptureDevice>("Back Camera", CapturePosition::kBack,
                                               std::vector<CapturePreset>{CapturePreset::kMedium, CapturePreset::k640x480});
    }

    VirtualClock clock{1000};
    DeviceProfile granting;
};

TEST_F(CaptureSessionTest, NoDeviceOpensWithoutTheUsersConsent)
{
    DeviceProfile nothingGranted;
    DeviceProfile::install(&nothingGranted);
    CaptureSession session;
    EXPECT_FALSE(session.addInput(backCamera()));
    EXPECT_FALSE(session.startRunning());
    EXPECT_FALSE(session.isRunning());

    DeviceProfile::install(&granting);
    EXPECT_TRUE(session.addInput(backCamera()));
    EXPECT_TRUE(session.startRunning());
    session.stopRunning();
    EXPECT_FALSE(session.isRunning());
}

TEST_F(CaptureSessionTest, PresetsTheDeviceDoesNotSupportKeepTheCurrentOne)
{
    CaptureSession session;
    ASSERT_TRUE(session.addInput(backCamera()));
    EXPECT_TRUE(session.canSetSessionPreset(CapturePreset::k640x480));
    EXPECT_FALSE(session.canSetSessionPreset(CapturePreset::k1280x720));
    session.setSessionPreset(CapturePreset::k1280x720);
    EXPECT_EQ(session.sessionPreset(), CapturePreset::kMedium);
    session.setSessionPreset(CapturePreset::k640x480);
    EXPECT_EQ(session.sessionPreset(), CapturePreset::k640x480);
}

TEST_F(CaptureSessionTest, FramesComeOnTheSessionsThreadAtTheClocksFrameTimes)
{
    CaptureSession session;
    FrameCatcher catcher;
    ASSERT_TRUE(session.addInput(backCamera()));
    session.setDelegate(catcher.delegate());
    session.setFrameRate(10);
    ASSERT_TRUE(session.startRunning());

    // Frame 0 is due at the start.
    std::shared_ptr<PixelBuffer> first = catcher.waitFor(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(counterOf(*first), 0xFF000000u);
    EXPECT_EQ(first->width(), 480);
    EXPECT_EQ(first->height(), 360);
    EXPECT_NE(catcher.thread(), std::this_thread::get_id());

    // Three frame times pass at once: only the newest is delivered.
    clock.advanceMs(300);
    session.clockMoved();
    std::shared_ptr<PixelBuffer> late = catcher.waitFor(2);
    ASSERT_TRUE(late);
    EXPECT_EQ(counterOf(*late), 0xFF000003u);
    session.stopRunning();
    EXPECT_EQ(session.framesDelivered(), 2u);
    EXPECT_EQ(session.framesDiscarded(), 2u);
}

// At 30 frames a second frame 63 is due at exactly 2100 ms, where
// 2100 / period rounds just under 63: the newest frame due is still 63, sent
// once, and the ones before it are discarded.
TEST_F(CaptureSessionTest, AFrameDueExactlyNowIsTheNewestThoughTheDivisionRoundsUnder)
{
    CaptureSession session;
    FrameCatcher catcher;
    ASSERT_TRUE(session.addInput(backCamera()));
    session.setDelegate(catcher.delegate());
    session.setFrameRate(30);
    ASSERT_TRUE(session.startRunning());
    ASSERT_TRUE(catcher.waitFor(1));

    clock.advanceMs(2100);
    session.clockMoved();
    std::shared_ptr<PixelBuffer> due = catcher.waitFor(2);
    ASSERT_TRUE(due);
    EXPECT_EQ(counterOf(*due), 0xFF000000u | 63u);
    session.stopRunning();
    EXPECT_EQ(session.framesDelivered(), 2u);
    EXPECT_EQ(session.framesDiscarded(), 62u);
}

TEST_F(CaptureSessionTest, ThePatternMovesItsBlocksAPixelAFrame)
{
    PatternFrameSource pattern;
    std::vector<uint8_t> frame(64 * 32 * 4);
    pattern.render(frame.data(), 64, 32, 64 * 4, 5);
    for (int32_t y : {1, 17, 31}) {
        for (int32_t x : {1, 10, 11, 27, 63}) {
            uint32_t pixel = 0;
            std::memcpy(&pixel, &frame[(size_t(y) * 64 + size_t(x)) * 4], 4);
            EXPECT_EQ(pixel, PatternFrameSource::pixelAt(x, y, 64, 5)) << x << ", " << y;
            // The block a pixel shows moves with the frame.
            EXPECT_EQ(PatternFrameSource::pixelAt(x, y, 64, 5) >> 16 & 0xFF,
                      PatternFrameSource::pixelAt(x + 1, y, 64, 4) >> 16 & 0xFF)
                << x << ", " << y;
        }
    }
}

TEST_F(CaptureSessionTest, TestsSetTheProcesssDevices)
{
    CaptureDevice::setVideoDevices({backCamera()});
    ASSERT_EQ(CaptureDevice::videoDevices().size(), 1u);
    EXPECT_EQ(CaptureDevice::videoDevices()[0]->localizedName(), "Back Camera");
    CaptureDevice::setVideoDevices({});
    EXPECT_TRUE(CaptureDevice::videoDevices().empty());
}

TEST(CapturePresetSizeTest, SizesOfThePresets)
{
    EXPECT_EQ(sizeOfPreset(CapturePreset::kLow).width, 192);
    EXPECT_EQ(sizeOfPreset(CapturePreset::kMedium).height, 360);
    EXPECT_EQ(sizeOfPreset(CapturePreset::k640x480).width, 640);
    EXPECT_EQ(sizeOfPreset(CapturePreset::k1280x720).height, 720);
}

} // namespace
} // namespace host
