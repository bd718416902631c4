/*
 * Runs capture sessions on a virtual clock and checks which frames reach the delegate, with what
 * pixels and how many are discarded. A session is given an input, a delegate and a frame rate
 * before it starts. It delivers on a thread of its own, so the tests move the clock, call
 * clockMoved() and then wait in a FrameCatcher for the frame. Frames come from a drawn pattern
 * that carries its frame number, or from clips that ffmpeg makes and decodes as the judge.
 */
#include "host/avcapture/CaptureSession.h"
#include "host/avcapture/ClipFrameSource.h"

#include "host/runloop/VirtualClock.h"
#include "host/uikit/DeviceProfile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace host {
namespace {

// The frame number the pattern writes into the first pixel.
uint32_t counterOf(PixelBuffer& frame)
{
    // The pixels are read under the buffer's lock, and memcpy avoids reading bytes through a
    // pointer of another type. Frame 3 reads as 0xFF000003, the top byte being set in each value
    // the tests expect.
    frame.lockBaseAddress();
    uint32_t counter = 0;
    std::memcpy(&counter, frame.baseAddress(), 4);
    frame.unlockBaseAddress();
    return counter;
}

// Collects what a session delivers, for the test thread to wait on.
class FrameCatcher {
public:
    // The returned function holds a pointer to this catcher, so deliveries must have ended before
    // it is destroyed; the tests call stopRunning() first.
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
        // count is the total since the catcher was made, not the number of further frames:
        // waitFor(2) gives the second frame even if it came before the call. Null means that the
        // time ran out.
        std::unique_lock<std::mutex> hold(m_lock);
        // The condition is tested under the lock before and after each wait, so neither an early
        // delivery nor a spurious wake-up leads to a wrong answer.
        m_arrived.wait_for(hold, std::chrono::seconds(20), [&] { return m_frames.size() >= count; });
        return m_frames.size() >= count ? m_frames[count - 1] : nullptr;
    }

    // The id is written on the delivering thread, so it is read under the same lock.
    std::thread::id thread()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_thread;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_arrived;
    // Holding the frames keeps their pixels readable after the delegate has returned.
    std::vector<std::shared_ptr<PixelBuffer>> m_frames;
    std::thread::id m_thread;
};

class CaptureSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.install();
        granting.grantedPermissions = {"camera"};
        // Installed by address, with granting a member of the fixture, so TearDown has to take it
        // out again before the fixture goes.
        DeviceProfile::install(&granting);
    }
    void TearDown() override { DeviceProfile::install(nullptr); }

    std::shared_ptr<CaptureDevice> backCamera()
    {
        // Two presets and no more, which is what makes k1280x720 the refused one below.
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
    // Without consent the input is turned away, and a session left without an input does not
    // start.
    EXPECT_FALSE(session.addInput(backCamera()));
    EXPECT_FALSE(session.startRunning());
    EXPECT_FALSE(session.isRunning());

    // The same session takes the input now, so the refusal left nothing behind and consent is
    // looked up at the time of the call.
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
    // An unsupported preset is ignored without an error, so callers that need to know have to ask
    // canSetSessionPreset() first.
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
    // The size follows the session's preset, kMedium by default, which is 480 by 360.
    EXPECT_EQ(first->width(), 480);
    EXPECT_EQ(first->height(), 360);
    EXPECT_NE(catcher.thread(), std::this_thread::get_id());

    // Three frame times pass at once: only the newest is delivered.
    clock.advanceMs(300);
    // The session's thread waits on a clock that moves by hand, so it is told to look at it again.
    session.clockMoved();
    std::shared_ptr<PixelBuffer> late = catcher.waitFor(2);
    ASSERT_TRUE(late);
    EXPECT_EQ(counterOf(*late), 0xFF000003u);
    // Stopped before the counts are read, so that no delivery can change them. Frames 0 and 3 were
    // delivered, 1 and 2 discarded.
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
    // Frame 0 has to arrive before the clock moves; otherwise it could itself be passed over as
    // late and the counts below would differ.
    ASSERT_TRUE(catcher.waitFor(1));

    clock.advanceMs(2100);
    session.clockMoved();
    std::shared_ptr<PixelBuffer> due = catcher.waitFor(2);
    ASSERT_TRUE(due);
    EXPECT_EQ(counterOf(*due), 0xFF000000u | 63u);
    session.stopRunning();
    EXPECT_EQ(session.framesDelivered(), 2u);
    // Frames 1 to 62 were passed over; 0 and 63 were delivered.
    EXPECT_EQ(session.framesDiscarded(), 62u);
}

TEST_F(CaptureSessionTest, ThePatternMovesItsBlocksAPixelAFrame)
{
    PatternFrameSource pattern;
    std::vector<uint8_t> frame(64 * 32 * 4);
    // Draws frame 5 at 64 by 32 with rows of 64 * 4 bytes and no padding, so pixel x, y starts at
    // byte (y * 64 + x) * 4.
    pattern.render(frame.data(), 64, 32, 64 * 4, 5, 0);
    for (int32_t y : {1, 17, 31}) {
        for (int32_t x : {1, 10, 11, 27, 63}) {
            uint32_t pixel = 0;
            std::memcpy(&pixel, &frame[(size_t(y) * 64 + size_t(x)) * 4], 4);
            // The drawn picture has to agree with the per-pixel formula. The check after it
            // compares one colour byte at x in frame 5 with x + 1 in frame 4, so the blocks move
            // one pixel to the left a frame.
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
    // The list belongs to the process and would otherwise stay set for the tests that follow.
    CaptureDevice::setVideoDevices({});
    EXPECT_TRUE(CaptureDevice::videoDevices().empty());
}

// Clips ffmpeg makes, losslessly, once for the suite, with ffmpeg's own
// decoding of each into BGRA frames beside it as the judge of what the
// device shows: five frames of the test picture at ten a second.
class ClipFrameSourceTest : public CaptureSessionTest {
protected:
    static void SetUpTestSuite()
    {
        // A writable array, because mkdtemp puts the name it chose in place of the Xs. If it
        // fails, folder stays null and the tests stop at their first assertion.
        char pattern[] = "/tmp/vyr-clip-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        folder = new std::string(pattern);
        const std::string ffmpeg = std::string(FFMPEG_PROGRAM) + " -v error -nostdin -y ";
        // The first size is that of the medium preset and needs no fitting; the second is half of
        // it both ways.
        for (const char* size : {"480x360", "240x180"}) {
            const std::string clip = *folder + "/" + size + ".mov";
            const std::string judged = *folder + "/" + size + ".bgra";
            // A judge is stored only when both ffmpeg runs succeed. Otherwise looking up the size
            // gives an empty vector, which the tests catch by its length. The png codec loses
            // nothing, so frames can be compared byte for byte.
            if (std::system((ffmpeg + "-f lavfi -i testsrc=size=" + size + ":rate=10 -frames:v 5 -c:v png '" + clip
                             + "'")
                                .c_str())
                    == 0
                && std::system((ffmpeg + "-i '" + clip + "' -f rawvideo -pix_fmt bgra '" + judged + "'").c_str()) == 0) {
                std::ifstream in(judged, std::ios::binary);
                judges()[size] = std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
            }
        }
    }
    static void TearDownTestSuite()
    {
        if (folder)
            std::system(("rm -rf '" + *folder + "'").c_str());
        delete folder;
        folder = nullptr;
        judges().clear();
    }

    static std::map<std::string, std::vector<uint8_t>>& judges()
    {
        // Built at the first call, so it does not depend on the order in which the program's other
        // statics are made.
        static std::map<std::string, std::vector<uint8_t>> frames;
        return frames;
    }
    static std::string url(const std::string& size) { return "file://" + *folder + "/" + size + ".mov"; }

    static std::string* folder;
};

std::string* ClipFrameSourceTest::folder = nullptr;

// The bytes of a delivered frame.
std::vector<uint8_t> bytesOf(PixelBuffer& frame)
{
    frame.lockBaseAddress();
    // Takes the rows as packed, 4 bytes a pixel, with nothing between them.
    std::vector<uint8_t> bytes(frame.baseAddress(), frame.baseAddress() + size_t(frame.width()) * frame.height() * 4);
    frame.unlockBaseAddress();
    return bytes;
}

TEST_F(ClipFrameSourceTest, TheDeviceShowsTheClipsFramesAtTheCapturesTimesAndStartsItAgainAtItsEnd)
{
    ASSERT_TRUE(folder);
    const std::vector<uint8_t>& judged = judges()["480x360"];
    const size_t frameBytes = 480 * 360 * 4;
    // Five whole frames, so that the slices cut out below stay inside the vector.
    ASSERT_EQ(judged.size(), 5 * frameBytes);
    std::string why;
    std::shared_ptr<ClipFrameSource> source = ClipFrameSource::open(url("480x360"), why);
    ASSERT_TRUE(source) << why;
    std::shared_ptr<CaptureDevice> device = backCamera();
    device->setSource(source);

    CaptureSession session;
    FrameCatcher catcher;
    ASSERT_TRUE(session.addInput(device));
    session.setDelegate(catcher.delegate());
    session.setFrameRate(10);
    ASSERT_TRUE(session.startRunning());
    // The advances add up: 0, 300 and 700 ms at ten frames a second are capture frames 0, 3 and 7.
    // The clip has five frames, so the seventh starts over and shows 7 - 5 = 2.
    const struct {
        int32_t advanceMs;
        size_t clipFrame;
    } steps[] = {{0, 0}, {300, 3}, {400, 2}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        clock.advanceMs(steps[i].advanceMs);
        session.clockMoved();
        // Each step brings exactly one delivery, the newest frame due, so step i waits for frame i
        // + 1.
        std::shared_ptr<PixelBuffer> frame = catcher.waitFor(i + 1);
        ASSERT_TRUE(frame);
        const size_t from = steps[i].clipFrame * frameBytes;
        // Comparing inside EXPECT_TRUE keeps a failure from printing vectors of 691200 bytes.
        EXPECT_TRUE(bytesOf(*frame) == std::vector<uint8_t>(judged.begin() + from, judged.begin() + from + frameBytes));
    }
    session.stopRunning();
}

TEST_F(ClipFrameSourceTest, AClipOfAnotherSizeIsFittedToTheSessionsByNearestPixel)
{
    ASSERT_TRUE(folder);
    const std::vector<uint8_t>& judged = judges()["240x180"];
    ASSERT_EQ(judged.size(), 5u * 240 * 180 * 4);
    std::string why;
    std::shared_ptr<ClipFrameSource> source = ClipFrameSource::open(url("240x180"), why);
    ASSERT_TRUE(source) << why;
    std::vector<uint8_t> frame(480 * 360 * 4);
    source->render(frame.data(), 480, 360, 480 * 4, 0, 0);
    // The points include the corners and two neighbours that share a clip pixel: 0 and 1 both come
    // from 0, and 479 from 239, the clip's last column. Halving with integer division gives the
    // pixel expected.
    for (int32_t y : {0, 1, 100, 359}) {
        for (int32_t x : {0, 1, 250, 479}) {
            const size_t at = (size_t(y) * 480 + size_t(x)) * 4;
            const size_t clipAt = (size_t(y / 2) * 240 + size_t(x / 2)) * 4;
            EXPECT_TRUE(std::equal(frame.begin() + at, frame.begin() + at + 4, judged.begin() + clipAt))
                << x << ", " << y;
        }
    }
}

TEST_F(ClipFrameSourceTest, OnlyAFileWithAVideoIsAClip)
{
    ASSERT_TRUE(folder);
    std::ofstream(*folder + "/words.mov") << "not a movie";
    // A missing file, a file that is no movie and a web URL are refused alike, and the caller gets
    // a reason in the string.
    for (const std::string& wrong : {"file://" + *folder + "/missing.mov", "file://" + *folder + "/words.mov",
                                     std::string("http://127.0.0.1:1/clip.mov")}) {
        std::string why;
        EXPECT_FALSE(ClipFrameSource::open(wrong, why)) << wrong;
        EXPECT_FALSE(why.empty()) << wrong;
    }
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
