// The video texture's controller over the media player stand-in and the
// shell's display link on a virtual run loop: a pixel buffer taken at a
// link tick for the time its frame shows (judged by ffmpeg's decoding),
// the link pausing until asked again, the frame-ready and start notices,
// isTexValid, the end of play with its visual tracks, seeking, a URL error
// and an abandoned start.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FfmpegTestMovie.h"
#include "host/avplayer/AvPlayer.h"
#include "host/avplayer/AvPlayerItem.h"
#include "host/runloop/VirtualClock.h"
#include "host/runloop/VirtualRunLoop.h"
#include "host/videotexture/PixelBuffer.h"
#include "platform/ios/stage/DisplayLink.h"
#include "platform/ios/video/CTVideoTextureController.h"
#include "platform/ios/video/PlatformStreamClient.h"
#include "platform/ios/video/VideoTextureClient.h"

namespace vyr {
namespace {

namespace fs = std::filesystem;
using Statuses = std::vector<std::string>;

// The texture's stream, noting what it hears.
class TextureStreamRecorder : public VideoTextureClient, public PlatformStreamClient {
public:
    // The address of scriptTexture stands for the script's object: only that pointer answers with
    // this recorder. Setting a null texture therefore leaves the controller without a stream,
    // which is how a test cuts it off.
    PlatformStreamClient* streamOf(void* texture) override { return texture == &scriptTexture ? this : nullptr; }
    bool bufferFullWhenLikelyToKeepUp() override { return false; }
    bool enterPlayer(const std::function<void()>& body) override
    {
        // The body runs before this returns and entry always succeeds, so a player in teardown is
        // not exercised with this recorder.
        body();
        return true;
    }

    void sendStatus(const char* code, const char* level) override { statuses.push_back(std::string(code) + " " + level); }
    void setVideoSize(int32_t width, int32_t height) override { sizes.push_back({width, height}); }
    void deliverPlayStatus() override {}
    void notifyPlatformStarted() override { ++starts; }
    void notifyPlatformFrame() override { ++frames; }
    bool mayPlayOnPlatform(const char*) override { return true; }

    // Emptying the list as it is read lets each check see only the statuses sent since the last
    // take. The sizes and both counters are not reset and run on through a test.
    std::vector<std::string> take() { return std::exchange(statuses, {}); }

    int32_t scriptTexture = 0;
    std::vector<std::string> statuses;
    std::vector<std::pair<int32_t, int32_t>> sizes;
    int32_t starts = 0;
    int32_t frames = 0;
};

class CTVideoTextureControllerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps test processes running side by side from sharing, and then
        // deleting, one folder.
        folder = new fs::path(fs::path(testing::TempDir()) / ("video-texture-ctl-" + std::to_string(getpid())));
        fs::create_directories(*folder);
        // The tests lean on these values: pictures of 320 by 240, 25 a second, so a new one each
        // 40 ms, and a length of 2 seconds, which makes 2000 ms the first position a seek refuses.
        // The clip has a picture track and a sound track, in that order.
        movie = new videotest::FfmpegTestMovie(*folder / "clip.mp4", 320, 240, 25, 2, true,
                                               "-c:v libx264 -pix_fmt yuv420p -c:a aac -movflags +faststart");
    }
    static void TearDownTestSuite()
    {
        delete movie;
        fs::remove_all(*folder);
        delete folder;
    }

    void SetUp() override
    {
        // A fatal failure here skips the test's body, so no test runs against a clip that could
        // not be made.
        ASSERT_TRUE(movie->made());
        clock.install();
        host::RunLoop::installMain(&loop);
        controller = std::make_unique<CTVideoTextureController>(stream);
        controller->setVideoTexture(&stream.scriptTexture);
    }
    void TearDown() override
    {
        // The controller goes first, while the main run loop and the clock it was made under are
        // still installed. The rest is undone in the reverse of the order in SetUp.
        controller.reset();
        host::RunLoop::installMain(nullptr);
        clock.uninstall();
    }

    // Plays the movie up to its Play.Start.
    void playToStart()
    {
        controller->initAndPlayMovie(movie->fileUrl());
        // Advancing by zero runs what is already queued without moving the time. The player's
        // ticks then follow as a separate step.
        loop.advanceMs(0);
        loop.advanceMs(3 * host::AvPlayer::kTickMs);
    }

    double psnrOf(const std::shared_ptr<host::PixelBuffer>& picture, int32_t n)
    {
        // A missing picture scores 0, so a caller's lower limit fails with a message instead of
        // the test crashing.
        if (!picture)
            return 0;
        // The base address is read only between the lock and the unlock. The length counts four
        // bytes a pixel with no padding between rows, 320 x 240 x 4 = 307200 here.
        picture->lockBaseAddress();
        const double judged
            = movie->psnrAgainst(picture->baseAddress(), size_t(picture->width()) * picture->height() * 4, n);
        picture->unlockBaseAddress();
        return judged;
    }
    // The picture shown at the player's time one display period from now.
    int32_t pictureDueNextPeriod()
    {
        const double at = controller->player()->currentSeconds() + DisplayLink::kPeriodMs / 1000;
        // The half millisecond guards the floor against a time that falls just short of a
        // picture's start. At 25 a second, 0.4799 s would give 11.9975 and so picture 11; with the
        // margin it gives 12.01 and picture 12.
        return int32_t(std::floor((at + 0.0005) * movie->rate()));
    }

    static fs::path* folder;
    static videotest::FfmpegTestMovie* movie;
    host::VirtualClock clock{3000};
    host::VirtualRunLoop loop{clock};
    TextureStreamRecorder stream;
    std::unique_ptr<CTVideoTextureController> controller;
};

fs::path* CTVideoTextureControllerTest::folder = nullptr;
videotest::FfmpegTestMovie* CTVideoTextureControllerTest::movie = nullptr;

TEST_F(CTVideoTextureControllerTest, EachLinkTickTakesTheBufferOfTheNextFrameAndPausesUntilAskedAgain)
{
    EXPECT_EQ(controller->pixelBuffer(), nullptr);
    EXPECT_FALSE(controller->isTexValid());
    playToStart();
    // The size and the start notice have arrived by now as well, and the link is running before
    // any further time passes.
    EXPECT_EQ(stream.take(), (Statuses{"NetStream.Play.Start status", "NetStream.Buffer.Full status"}));
    EXPECT_EQ(stream.starts, 1);
    EXPECT_EQ(stream.sizes, (std::vector<std::pair<int32_t, int32_t>>{{320, 240}}));
    EXPECT_EQ(controller->width(), 320);
    EXPECT_EQ(controller->height(), 240);
    EXPECT_TRUE(controller->isTexValid());
    ASSERT_TRUE(controller->displayLinkRunning());

    // The first tick takes a buffer and the link pauses; the output's
    // notice of coming pictures starts it once more.
    loop.advanceMs(400);
    EXPECT_FALSE(controller->displayLinkRunning());
    const int32_t taken = stream.frames;
    // Only a lower limit is checked, because the output's notice can restart the link and bring a
    // further picture. The later checks count from this number.
    EXPECT_GE(taken, 1);
    std::shared_ptr<host::PixelBuffer> first = controller->pixelBuffer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width(), 320);
    loop.advanceMs(300);
    // 300 ms covers several pictures of the movie, so an unchanged count shows that the link was
    // at rest and not merely between two pictures.
    EXPECT_EQ(stream.frames, taken) << "paused";
    EXPECT_EQ(controller->pixelBuffer(), first);

    // The expected picture is worked out before the link resumes, because advancing the loop moves
    // the player's time as well.
    const int32_t due = pictureDueNextPeriod();
    controller->resumeDisplayLink();
    // 17 ms leaves room for a single tick: one more frame is counted and the link has paused
    // itself again.
    loop.advanceMs(17);
    EXPECT_EQ(stream.frames, taken + 1);
    EXPECT_FALSE(controller->displayLinkRunning());
    std::shared_ptr<host::PixelBuffer> second = controller->pixelBuffer();
    ASSERT_NE(second, first);
    EXPECT_GE(psnrOf(second, due), 40) << "picture " << due;
    // Neighbouring pictures can look much alike, so passing the limit alone would not prove the
    // choice. The buffer must also match the due picture better than the one before it.
    EXPECT_LT(psnrOf(second, due - 1), psnrOf(second, due));
    EXPECT_TRUE(controller->isTexValid());

    // With the time standing, once the picture of the paused time is taken
    // no new one comes: the texture is not valid and the link keeps
    // running, until play goes on.
    controller->pause(true);
    controller->resumeDisplayLink();
    loop.advanceMs(50);
    // The first resume may still take the picture of the paused time. The count and the buffer are
    // noted only after that, so the second resume is measured from a settled state.
    const int32_t standing = stream.frames;
    std::shared_ptr<host::PixelBuffer> held = controller->pixelBuffer();
    controller->resumeDisplayLink();
    loop.advanceMs(50);
    EXPECT_EQ(stream.frames, standing);
    EXPECT_FALSE(controller->isTexValid());
    EXPECT_TRUE(controller->displayLinkRunning());
    EXPECT_EQ(controller->pixelBuffer(), held) << "the last buffer stays";
    controller->pause(false);
    loop.advanceMs(50);
    // The link was left running, so play going on brings the next picture without another resume,
    // and then just one.
    EXPECT_EQ(stream.frames, standing + 1);
}

TEST_F(CTVideoTextureControllerTest, PausingFollowsTheLinkAndTheEndCompletesPlayWithItsTracksOff)
{
    playToStart();
    // The start's statuses are dropped here, so the next take must hold the stop alone.
    stream.take();
    controller->pause(true);
    // No loop turn lies between the call and the check: pausing stops the link and sets the
    // player's rate to 0 within the call itself, and going on restarts the link the same way.
    EXPECT_FALSE(controller->displayLinkRunning());
    EXPECT_EQ(controller->player()->rate(), 0);
    controller->pause(false);
    EXPECT_TRUE(controller->displayLinkRunning());

    // The clip lasts 2000 ms, so 2100 ms carries play past its end.
    loop.advanceMs(2100);
    EXPECT_EQ(stream.take(), Statuses{"NetStream.Play.Stop status"});
    EXPECT_EQ(controller->playState(), CTMovieController::kStopped);
    EXPECT_FALSE(controller->displayLinkRunning());
    host::AvPlayerItem* item = controller->player()->currentItem();
    ASSERT_EQ(item->tracks().size(), 2u);
    EXPECT_FALSE(item->tracks()[0].enabled) << "the picture track";
    EXPECT_TRUE(item->tracks()[1].enabled) << "the sound track";

    // A position must lie below the duration. 2000 ms equals it, so the seek gives the error and
    // no notify.
    controller->seek(2000);
    EXPECT_EQ(stream.take(), Statuses{"NetStream.Seek.InvalidTime error"}) << "exactly the duration";
    // A valid seek after the end undoes what the end did: the picture track is enabled and the
    // link runs again, both before the loop turns.
    controller->seek(500);
    EXPECT_EQ(stream.take(), (Statuses{"NetStream.Buffer.Empty status", "NetStream.Seek.Notify status"}));
    EXPECT_TRUE(item->tracks()[0].enabled);
    EXPECT_TRUE(controller->displayLinkRunning());
}

TEST_F(CTVideoTextureControllerTest, AUrlErrorFailsPlayAndNothingIsSentWithoutAStream)
{
    controller->urlError();
    EXPECT_EQ(stream.take(), Statuses{"NetStream.Play.Failed error"});
    // From here streamOf answers null, so the second error and the whole start of play have
    // nowhere to report.
    controller->setVideoTexture(nullptr);
    controller->urlError();
    playToStart();
    EXPECT_TRUE(stream.statuses.empty());
    EXPECT_EQ(stream.starts, 0);
    EXPECT_TRUE(controller->isTexValid()) << "play went on all the same";

    controller->initAndPlayMovie("file://" + (*folder / "missing.mp4").string());
    // The stream is attached again before the loop turns. The missing file is found out only
    // during the turns below, so its failure is heard.
    controller->setVideoTexture(&stream.scriptTexture);
    loop.advanceMs(0);
    loop.advanceMs(host::AvPlayer::kTickMs);
    EXPECT_EQ(stream.take(), Statuses{"NetStream.Play.Failed error"});
    EXPECT_FALSE(controller->haveItem());
}

TEST_F(CTVideoTextureControllerTest, AStartAbandonedBeforeItsTracksLoadedMakesNoItem)
{
    controller->initAndPlayMovie(movie->fileUrl());
    // The start is called off before the loop has turned once, so its queued work finds the flag
    // down and makes no player. The single stop status comes from the calls here, not from a movie
    // that ended.
    controller->setStartInitialization(false);
    controller->stop();
    controller->playComplete();
    loop.advanceMs(0);
    loop.advanceMs(50);
    EXPECT_EQ(controller->player(), nullptr);
    EXPECT_FALSE(controller->displayLinkRunning());
    EXPECT_EQ(stream.take(), Statuses{"NetStream.Play.Stop status"}) << "the texture's own stop";
}

} // namespace
} // namespace vyr
