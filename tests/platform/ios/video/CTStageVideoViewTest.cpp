// The stage video plane over the media player stand-in, with movies the
// ffmpeg program makes and a recorder for the stage video's and the
// stream's sides: the URL forms and the stream's checks, when play starts
// and what it reports, failure, seeking, the buffer notices under the
// compatibility flag, the one installed item, the provisional size, layout,
// the end of play, a player pending teardown and one torn down.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FfmpegTestMovie.h"
#include "LoopbackFileServer.h"
#include "StageVideoRecorder.h"
#include "host/avplayer/AvAsset.h"
#include "host/avplayer/AvPlayer.h"
#include "host/avplayer/AvPlayerItem.h"
#include "host/foundation/NotificationCenter.h"
#include "host/runloop/VirtualClock.h"
#include "host/videotexture/PixelBuffer.h"
#include "host/runloop/VirtualRunLoop.h"
#include "platform/ios/video/CTStageVideoView.h"
#include "platform/ios/video/CTVideoView.h"
#include "platform/ios/video/CTVideoViewController.h"

namespace vyr {
namespace {

namespace fs = std::filesystem;
using Statuses = std::vector<std::string>;

// Drives a stage video plane on a virtual clock and run loop, so time moves only when a test
// advances it. The movies are made once for the suite and shared, so a test that needs to damage a
// file must copy it first. The recorder is built from the root path, which therefore has to exist
// before the first fixture object does.
class CTStageVideoViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps test processes that run side by side out of each other's
        // directories.
        root = new fs::path(fs::path(testing::TempDir()) / ("stage-video-" + std::to_string(getpid())));
        fs::create_directories(*root / "app");
        fs::create_directories(*root / "store");
        // Two seconds at 25 frames a second, with sound; the tests rely on the 2000 ms length, the
        // frame rate and the 320 by 240 size. The second movie has a different size, so that the
        // tests can tell which of the two is playing.
        clip = new videotest::FfmpegTestMovie(*root / "app/clip.mp4", 320, 240, 25, 2, true,
                                              "-c:v libx264 -pix_fmt yuv420p -c:a aac -movflags +faststart");
        small = new videotest::FfmpegTestMovie(*root / "app/small.mp4", 160, 120, 25, 1, false,
                                               "-c:v libx264 -pix_fmt yuv420p");
        const std::string app = (*root / "app").string();
        // The playlist is cut from clip.mp4, so it can only be made after the clip. Its upper-case
        // extension is there for the check that playlists are recognised in any case. If any step
        // fails, made stays false.
        made = clip->made() && small->made()
               && std::system(("ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440 -t 1 -c:a aac '" + app
                               + "/tone.m4a' && ffmpeg -loglevel error -y -i '" + app
                               + "/clip.mp4' -c copy -f hls -hls_time 1 -hls_list_size 0 '" + app + "/list.M3U8'")
                                  .c_str())
                      == 0;
        // Exists but cannot be parsed, which makes it a different failure from a missing file: the
        // URL resolves and the item fails later.
        std::ofstream(*root / "app/bad.mp4") << "not a movie";
        fs::copy_file(clip->path(), *root / "store/kept.mp4", fs::copy_options::overwrite_existing);
    }
    static void TearDownTestSuite()
    {
        delete clip;
        delete small;
        fs::remove_all(*root);
        delete root;
    }

    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so missing movies show up as one
        // plain cause instead of many odd mismatches. The clock and loop are installed before the
        // plane is created, so that it finds them in place.
        ASSERT_TRUE(made);
        clock.install();
        host::RunLoop::installMain(&loop);
        plane = CTStageVideoView::create(&recorder, recorder);
        plane->attach();
    }
    void TearDown() override
    {
        // The plane goes first, while the main loop and clock are still installed, since its
        // player keeps a timer on that loop. A test that has already reset the plane does no harm,
        // as resetting an empty pointer does nothing.
        plane.reset();
        host::RunLoop::installMain(nullptr);
        clock.uninstall();
    }

    // Plays the URL and lets the asset's load complete.
    void play(const char* url)
    {
        // Advancing by zero runs the work that is already due without letting a player tick pass.
        // The item is installed afterwards but not yet ready. Tests that need the load still
        // pending, or a different loop, call the plane directly instead.
        plane->play(url);
        loop.advanceMs(0);
    }
    // For a local movie the first tick makes the item ready, the second shows the first picture
    // and reports Play.Start, and the third reports Buffer.Full. The tick counts in the tests
    // follow from this.
    void ticks(int32_t count) { loop.advanceMs(uint64_t(count) * host::AvPlayer::kTickMs); }
    // Null while there is no player, so a test that goes on to use the result needs an installed
    // item.
    host::AvPlayerItem* item() { return plane->controller().player() ? plane->controller().player()->currentItem() : nullptr; }

    static fs::path* root;
    static videotest::FfmpegTestMovie* clip;
    static videotest::FfmpegTestMovie* small;
    static bool made;
    host::VirtualClock clock{2000};
    // Built on the clock, so it has to be declared after it; likewise the plane comes after the
    // recorder it refers to and is destroyed before it.
    host::VirtualRunLoop loop{clock};
    StageVideoRecorder recorder{*root / "app", *root / "store"};
    std::unique_ptr<CTStageVideoView> plane;
};

fs::path* CTStageVideoViewTest::root = nullptr;
videotest::FfmpegTestMovie* CTStageVideoViewTest::clip = nullptr;
videotest::FfmpegTestMovie* CTStageVideoViewTest::small = nullptr;
bool CTStageVideoViewTest::made = false;

TEST_F(CTStageVideoViewTest, AttachingPutsTheVideoViewBelowTheStageAndDestructionTakesItAway)
{
    // The set-up has already attached the plane, so the view is expected to be there without any
    // play.
    ASSERT_EQ(recorder.superview.subviews().size(), 1u);
    EXPECT_EQ(recorder.superview.subviews()[0], &plane->videoView());
    EXPECT_EQ(recorder.videoView, &plane->videoView());
    plane.reset();
    EXPECT_TRUE(recorder.superview.subviews().empty());
    EXPECT_EQ(recorder.videoView, nullptr);
}

TEST_F(CTStageVideoViewTest, ApplicationUrlsResolveInAnyCaseAfterWhiteSpaceAndMissingFilesAreNotFound)
{
    const struct {
        const char* url;
        bool found;
    } cases[] = {
        {"app:/clip.mp4", true},          {"APP:/clip.mp4", true},         {" \tapp:/clip.mp4", true},
        {"App-Storage:/kept.mp4", true},  {"app:/missing.mp4", false},     {"app:/../clip.mp4", false},
        {"app-storage:/clip.mp4", false}, {"", false},                     {"not a url", false},
    };
    for (const auto& c : cases) {
        // No tick follows, so a URL that is found has reported nothing yet, while one that is not
        // found has already given its error. The clip lies only in the application directory and
        // the kept file only in storage, so a mix-up of the two schemes would show.
        play(c.url);
        EXPECT_EQ(plane->playing(), c.found) << c.url;
        EXPECT_EQ(recorder.takeStatuses(), c.found ? Statuses{} : Statuses{"NetStream.Play.StreamNotFound error"})
            << c.url;
        EXPECT_EQ(plane->controller().haveItem(), c.found) << c.url;
        EXPECT_TRUE(recorder.checkedUrls.empty()) << "an application file has passed the File's checks";
        // Stopping a playing case reports Play.Stop; the statuses are drained so that the next
        // case starts from an empty list.
        plane->stop();
        recorder.takeStatuses();
    }
}

TEST_F(CTStageVideoViewTest, ARefusedUrlNeverReachesTheMediaPlayer)
{
    LoopbackFileServer server(clip->path());
    const std::string url = server.url("clip.mp4");
    recorder.permitsUrls = false;
    play(url.c_str());
    // Several ticks pass so that a request made late would still be counted by the server.
    ticks(5);
    EXPECT_EQ(recorder.checkedUrls, Statuses{url});
    EXPECT_FALSE(plane->playing());
    EXPECT_FALSE(plane->controller().haveItem());
    EXPECT_EQ(server.requests(), 0);
    EXPECT_TRUE(recorder.takeStatuses().empty()) << "the stream told its own refusal";

    recorder.permitsUrls = true;
    play(url.c_str());
    ticks(3);
    EXPECT_TRUE(plane->playing());
    // A lower bound only, because the number of requests needed to read the movie is not what is
    // being tested.
    EXPECT_GE(server.requests(), 1);
    EXPECT_EQ(recorder.takeStatuses(), (Statuses{"NetStream.Play.Start status", "NetStream.Buffer.Full status"}));
}

TEST_F(CTStageVideoViewTest, AScriptsOwnFileUrlPassesTheStreamsChecksInAnyCase)
{
    recorder.permitsUrls = false;
    const std::string path = clip->path().string();
    for (const std::string& url : {"file://" + path, "FILE://" + path, " File://" + path}) {
        recorder.checkedUrls.clear();
        play(url.c_str());
        ticks(2);
        // The stream is asked once, with the leading space removed but the letters of the scheme
        // left as the script wrote them.
        EXPECT_EQ(recorder.checkedUrls, Statuses{url.substr(url.find_first_not_of(' '))}) << url;
        EXPECT_FALSE(plane->playing()) << url;
        EXPECT_FALSE(plane->controller().haveItem()) << url;
    }
    EXPECT_TRUE(recorder.takeStatuses().empty()) << "the stream told its own refusal";
}

TEST_F(CTStageVideoViewTest, PlayStartWaitsForTheVideoLayerButComesAtOnceForSoundAlone)
{
    // Both passes see the same sequence of statuses; the domain flag changes only the text of the
    // render state, which names the codec when it is set.
    for (const bool makerDomain : {false, true}) {
        recorder.makerDomain = makerDomain;
        recorder.renderStates.clear();
        play("app:/clip.mp4");
        ticks(1);
        EXPECT_EQ(recorder.sizes.back(), std::make_pair(320, 240)) << "the size is known when ready";
        EXPECT_TRUE(recorder.takeStatuses().empty()) << "the layer shows no picture yet";
        EXPECT_TRUE(plane->controller().waitingForLayer());
        // The loop does not clear the list of shown values, so in the second pass it is the hidden
        // flag that has to hold.
        EXPECT_TRUE(plane->videoView().hidden() || recorder.shown.empty());
        ticks(1);
        EXPECT_FALSE(plane->controller().waitingForLayer());
        EXPECT_EQ(recorder.takeStatuses(), Statuses{"NetStream.Play.Start status"});
        EXPECT_EQ(recorder.renderStates,
                  Statuses{makerDomain ? "accelerated Unknown iOS,H264,,,StageVideo" : "accelerated Unknown (null)"});
        EXPECT_FALSE(plane->videoView().hidden());
        EXPECT_FALSE(recorder.stageLayerOpaque);
        EXPECT_EQ(recorder.shown.back(), true);
        EXPECT_EQ(plane->controller().player()->rate(), 1);
        EXPECT_NEAR(plane->duration(), 2.0, 1e-6);
        plane->stop();
        recorder.takeStatuses();
    }
    play("app:/tone.m4a");
    // One tick is enough here, where the clip needs two: readiness alone starts play when there is
    // no picture to wait for.
    ticks(1);
    EXPECT_EQ(recorder.takeStatuses(), Statuses{"NetStream.Play.Start status"}) << "no video track to wait for";
    EXPECT_FALSE(plane->controller().videoTrack());
    EXPECT_GT(plane->bytesTotal(), 0);
}

TEST_F(CTStageVideoViewTest, AnItemThatFailsIsUnavailableThenPlayFailed)
{
    recorder.makerDomain = true;
    play("app:/bad.mp4");
    // When the load fails an item is still installed, made from the URL instead of the asset, so
    // the failure arrives through the item's own status at the next tick.
    EXPECT_TRUE(item()->madeFromUrl()) << "the asset failed to load";
    ticks(1);
    EXPECT_EQ(recorder.renderStates, Statuses{"unavailable Unknown iOS,StageVideoView"});
    EXPECT_EQ(recorder.takeStatuses(), Statuses{"NetStream.Play.Failed error"});
    EXPECT_FALSE(plane->playing());
    EXPECT_TRUE(plane->videoView().hidden());
    EXPECT_FALSE(plane->controller().haveItem());
}

TEST_F(CTStageVideoViewTest, ALayerThatCanNeverShowAPictureFailsPlayAndStopsPolling)
{
    // The file goes once the item is ready, before the layer reads it.
    const fs::path gone = *root / "app/gone.mp4";
    // A copy is used because the file is removed below and the other tests still need the shared
    // clip.
    fs::copy_file(clip->path(), gone, fs::copy_options::overwrite_existing);
    play("app:/gone.mp4");
    ticks(1);
    ASSERT_TRUE(plane->controller().waitingForLayer());
    fs::remove(gone);
    ticks(3);
    EXPECT_FALSE(plane->controller().waitingForLayer());
    EXPECT_EQ(recorder.takeStatuses(), Statuses{"NetStream.Play.Failed error"});
    // The failure comes from the layer and not from the item, and the domain flag is not set, so
    // the text differs from that of a failed item.
    EXPECT_EQ(recorder.renderStates, Statuses{"unavailable Unknown (null)"});
    EXPECT_FALSE(plane->playing());
    EXPECT_FALSE(plane->controller().haveItem());
}

TEST_F(CTStageVideoViewTest, CleanupLetsThePlayerAndItsTimerGo)
{
    const int32_t timersBefore = loop.timerCount();
    play("app:/clip.mp4");
    ticks(2);
    ASSERT_NE(plane->controller().player(), nullptr);
    // A weak pointer shows whether the controller, the layer and the timer have all let go; a
    // strong one would itself keep the player alive and hide a leak.
    const std::weak_ptr<host::AvPlayer> player = plane->controller().player();
    plane->controller().cleanup();
    EXPECT_EQ(plane->controller().player(), nullptr);
    EXPECT_TRUE(player.expired()) << "nothing else holds it";
    EXPECT_EQ(plane->videoView().layer().player(), nullptr);
    EXPECT_EQ(loop.timerCount(), timersBefore);
    EXPECT_EQ(plane->time(), 0);

    play("app:/clip.mp4");
    ticks(2);
    // The statuses were not taken before the cleanup, so both starts are listed. That no Play.Stop
    // stands between them shows that cleanup on its own does not report an end of play.
    EXPECT_EQ(recorder.takeStatuses(), (Statuses{"NetStream.Play.Start status", "NetStream.Play.Start status"}));
}

TEST_F(CTStageVideoViewTest, APlayerTheRunLoopGivesNoTimerFailsPlay)
{
    // Gives no timer to anyone, with 0 as the identifier for failure, but otherwise runs like the
    // normal loop, so that the load can still complete.
    struct : host::VirtualRunLoop {
        using VirtualRunLoop::VirtualRunLoop;
        int32_t addTimer(uint32_t, Callback, void*) override { return 0; }
    } refusing{clock};
    host::RunLoop::installMain(&refusing);
    // The helper would advance the fixture's loop, while the load is waiting on this one.
    plane->play("app:/clip.mp4");
    refusing.advanceMs(0);
    // Must be put back before the test ends, because the refusing loop is a local and is destroyed
    // before TearDown runs. The second play also needs timers again.
    host::RunLoop::installMain(&loop);
    EXPECT_EQ(recorder.takeStatuses(), Statuses{"NetStream.Play.Failed error"});
    EXPECT_EQ(recorder.renderStates, Statuses{"unavailable Unknown (null)"});
    EXPECT_FALSE(plane->playing());
    EXPECT_FALSE(plane->controller().haveItem()) << "a later start may install its item";
    play("app:/clip.mp4");
    ticks(2);
    EXPECT_EQ(recorder.takeStatuses(), Statuses{"NetStream.Play.Start status"});
}

TEST_F(CTStageVideoViewTest, SeekingToTheDurationIsInvalidAndBeforeItNotifiesAndRebuffers)
{
    EXPECT_FALSE(plane->seek(0)) << "no player yet";
    EXPECT_EQ(recorder.takeStatuses(), Statuses{"NetStream.Seek.InvalidTime error"});
    play("app:/clip.mp4");
    ticks(3);
    recorder.takeStatuses();
    // The clip lasts 2000 ms, and a seek to exactly that time is refused; 1999 is the last whole
    // millisecond accepted.
    EXPECT_FALSE(plane->seek(2000));
    EXPECT_EQ(recorder.takeStatuses(), Statuses{"NetStream.Seek.InvalidTime error"});
    EXPECT_TRUE(plane->seek(1999));
    EXPECT_EQ(recorder.takeStatuses(), (Statuses{"NetStream.Buffer.Empty status", "NetStream.Seek.Notify status"}));
    ticks(1);
    EXPECT_EQ(recorder.takeStatuses(), Statuses{"NetStream.Buffer.Full status"});
    // A tick has passed since the seek, yet the time still stands at the target, because the tick
    // went into refilling the buffer.
    EXPECT_NEAR(plane->time(), 1.999, 1e-3);
}

TEST_F(CTStageVideoViewTest, BufferFullFollowsTheBufferOrTheKeepingUpByTheCompatibilityFlag)
{
    const struct {
        bool flag;
        const char* keyPath;
        bool full;
    } cases[] = {
        {false, host::AvPlayerItem::kPlaybackBufferFull, true},
        {false, host::AvPlayerItem::kPlaybackLikelyToKeepUp, false},
        {true, host::AvPlayerItem::kPlaybackBufferFull, false},
        {true, host::AvPlayerItem::kPlaybackLikelyToKeepUp, true},
    };
    play("app:/clip.mp4");
    ticks(3);
    recorder.takeStatuses();
    for (const auto& c : cases) {
        recorder.compatibilityFlag = c.flag;
        // Calls the observer directly, so that each key path can be tried alone; in normal play
        // the two may change together and the flag's effect would not show.
        plane->controller().observeValueForKeyPath(c.keyPath, item());
        EXPECT_EQ(recorder.takeStatuses(), c.full ? Statuses{"NetStream.Buffer.Full status"} : Statuses{})
            << c.flag << " " << c.keyPath;
    }
    // A seek empties the buffer and it fills again at the next tick: Empty,
    // then Full once whichever way the flag stands.
    for (const bool flag : {false, true}) {
        recorder.compatibilityFlag = flag;
        plane->seek(500);
        ticks(1);
        // Exactly one Buffer.Full is expected: reacting to both key paths would report it twice,
        // and reacting to neither would leave it out.
        EXPECT_EQ(recorder.takeStatuses(), (Statuses{"NetStream.Buffer.Empty status", "NetStream.Seek.Notify status",
                                                     "NetStream.Buffer.Full status"}))
            << flag;
    }
}

TEST_F(CTStageVideoViewTest, ASecondItemWithoutStopChangesNothingAndALateLoadIsDropped)
{
    play("app:/clip.mp4");
    const std::shared_ptr<host::AvPlayer> player = plane->controller().player();
    host::AvPlayerItem* first = item();
    // With a player already in place the call is ignored: neither the player nor its item is
    // replaced, and the size reported later is still the clip's.
    plane->controller().initializePlayer(host::AvPlayerItem::withUrl(small->fileUrl()));
    EXPECT_EQ(plane->controller().player(), player);
    EXPECT_EQ(item(), first);
    ticks(2);
    EXPECT_EQ(recorder.sizes.back(), std::make_pair(320, 240));

    // A start whose load completes after a later start is dropped: the
    // later one's movie plays.
    plane->play("app:/clip.mp4");
    plane->play("app:/small.mp4");
    // Both loads are pending until this point, because nothing ran between the two starts. This
    // lets them complete in the same step, and the first must not install its item.
    loop.advanceMs(0);
    ticks(1);
    ASSERT_NE(item(), nullptr);
    EXPECT_EQ(item()->asset()->url(), small->fileUrl());
    EXPECT_EQ(recorder.sizes.back(), std::make_pair(160, 120));
}

TEST_F(CTStageVideoViewTest, TheProvisionalSizeIsTheNewMoviesOwn)
{
    play("app:/clip.mp4");
    EXPECT_EQ(plane->frameWidth(), 320) << "before the item is ready";
    EXPECT_EQ(plane->frameHeight(), 240);
    ticks(3);
    play("app:/small.mp4");
    // The new item is not ready yet, so the size can only come from what the load has already
    // found out about the movie, not from the item.
    EXPECT_EQ(item()->status(), host::AvPlayerItem::Status::Unknown);
    EXPECT_EQ(plane->frameWidth(), 160) << "not the previous movie's";
    EXPECT_EQ(plane->frameHeight(), 120);
}

TEST_F(CTStageVideoViewTest, APlaylistPlaysFromItsUrlNeverFromTheLoadedAsset)
{
    // Only the extension of the path counts, in any case. The query is ignored, a directory named
    // m3u8 does not make a playlist, and neither does the shorter extension m3u.
    EXPECT_TRUE(CTMovieController::isPlaylistUrl("http://h/live/list.m3u8?token=1"));
    EXPECT_TRUE(CTMovieController::isPlaylistUrl("file:///a/B.M3u8"));
    EXPECT_FALSE(CTMovieController::isPlaylistUrl("http://h/m3u8/clip.mp4"));
    EXPECT_FALSE(CTMovieController::isPlaylistUrl("http://h/clip.m3u"));
    play("app:/clip.mp4");
    EXPECT_FALSE(item()->madeFromUrl());
    play("app:/list.M3U8");
    ASSERT_NE(item(), nullptr);
    EXPECT_TRUE(item()->madeFromUrl());
    recorder.takeStatuses();
    ticks(2);
    EXPECT_EQ(recorder.takeStatuses(), Statuses{"NetStream.Play.Start status"});
}

TEST_F(CTStageVideoViewTest, LayoutPlacesTheViewAtTheScreenScaleAndAnEmptyDestinationHidesIt)
{
    recorder.scale = 2;
    play("app:/clip.mp4");
    ticks(2);
    ASSERT_FALSE(plane->videoView().hidden());
    const struct {
        coreplayer::SRECT viewport;
        double zoom;
        host::ViewRect frame;
    } cases[] = {
        // 640 x 480 device pixels at 100, 50: 320 x 240 points at 50, 25.
        {{100, 740, 50, 530}, 1, {50, 25, 320, 240}},
        // Zoomed in twice, the middle half of the frame fills the viewport.
        {{100, 740, 50, 530}, 2, {-30, -35, 640, 480}},
    };
    for (const auto& c : cases) {
        plane->setPanZoom(c.zoom, c.zoom, 0, 0);
        plane->setViewport(c.viewport);
        plane->updatePlacement(true, false);
        EXPECT_EQ(plane->videoView().frame(), c.frame) << c.zoom;
    }
    // Left and right are both 100, so the width is zero. Hiding the view has to go with making the
    // stage layer opaque again and telling the stage video that nothing is shown.
    plane->setViewport(coreplayer::SRECT{100, 100, 50, 530});
    plane->updatePlacement(true, false);
    EXPECT_TRUE(plane->videoView().hidden());
    EXPECT_EQ(recorder.shown.back(), false);
    EXPECT_TRUE(recorder.stageLayerOpaque);
}

TEST_F(CTStageVideoViewTest, OneSecondIntoPlayTheViewShowsFfmpegsPictureWhereLayoutPutIt)
{
    recorder.scale = 2;
    play("app:/clip.mp4");
    ticks(2);
    ASSERT_EQ(recorder.takeStatuses(), Statuses{"NetStream.Play.Start status"});
    plane->setViewport(coreplayer::SRECT{100, 740, 50, 530});
    plane->updatePlacement(true, false);
    // The time runs from the full buffer, a tick after the start.
    ticks(1);
    loop.advanceMs(1000);
    // At 25 frames a second, 1.0 s is the start of frame 25 counted from zero, which is the frame
    // compared below.
    ASSERT_NEAR(plane->time(), 1.0, 1e-6);
    EXPECT_EQ(plane->videoView().frame(), (host::ViewRect{50, 25, 320, 240}));
    EXPECT_FALSE(plane->videoView().hidden());
    std::shared_ptr<host::PixelBuffer> picture = plane->videoView().layer().displayedPicture();
    ASSERT_NE(picture, nullptr);
    picture->lockBaseAddress();
    // Counts four bytes a pixel with no padding at the end of a row. The buffer stays locked until
    // the last comparison, since the base address is only valid for reading while it is locked.
    const size_t bytes = size_t(picture->width()) * picture->height() * 4;
    const double shown = clip->psnrAgainst(picture->baseAddress(), bytes, 25);
    EXPECT_GE(shown, 40);
    // Neighbouring frames can look much alike, so a high score alone would not catch a picture
    // that is one frame off; the right frame must also score better than both neighbours.
    EXPECT_LT(clip->psnrAgainst(picture->baseAddress(), bytes, 24), shown) << "not the picture before";
    EXPECT_LT(clip->psnrAgainst(picture->baseAddress(), bytes, 26), shown) << "nor the one after";
    picture->unlockBaseAddress();
}

TEST_F(CTStageVideoViewTest, TheEndStopsPlayWithTheCompletionFromVersion12)
{
    for (const int32_t version : {11, 12}) {
        recorder.version = version;
        recorder.completions = 0;
        play("app:/clip.mp4");
        ticks(3);
        recorder.takeStatuses();
        // Runs past the two seconds of the clip, so the end is reached by playing and not by a
        // call to stop.
        loop.advanceMs(2100);
        EXPECT_EQ(recorder.takeStatuses(), Statuses{"NetStream.Play.Stop status"}) << version;
        EXPECT_EQ(recorder.completions, version >= 12 ? 1 : 0) << version;
        EXPECT_EQ(plane->controller().playState(), CTMovieController::kStopped);
        // Stopping after the natural end must not report a second Play.Stop.
        plane->stop();
        EXPECT_TRUE(recorder.takeStatuses().empty()) << "play has ended already";
    }
    play("app:/clip.mp4");
    ticks(3);
    recorder.takeStatuses();
    // Here play is cut off midway, so it is this call that reports the end; it also hides the view
    // and drops the size to zero.
    plane->stop();
    EXPECT_EQ(recorder.takeStatuses(), Statuses{"NetStream.Play.Stop status"});
    EXPECT_TRUE(plane->videoView().hidden());
    EXPECT_EQ(plane->frameWidth(), 0);
}

TEST_F(CTStageVideoViewTest, NothingReachesAPlayerPendingTeardown)
{
    recorder.teardownPending = true;
    // The missing file would normally report StreamNotFound. The pending teardown is carried out
    // in place of that report, and only once, however many calls follow.
    play("app:/missing.mp4");
    EXPECT_TRUE(recorder.statuses.empty());
    EXPECT_EQ(recorder.teardowns, 1);
    play("app:/clip.mp4");
    ticks(3);
    EXPECT_EQ(recorder.teardowns, 1);
    EXPECT_EQ(recorder.reachedAfterTeardown, 0);
    EXPECT_TRUE(recorder.statuses.empty());
}

TEST_F(CTStageVideoViewTest, NothingReachesAStageVideoThatIsGone)
{
    recorder.live = false;
    play("app:/missing.mp4");
    play("app:/clip.mp4");
    ticks(3);
    EXPECT_TRUE(recorder.statuses.empty());
    EXPECT_TRUE(recorder.renderStates.empty());
    // The set-up attached the plane while the stage video was still live, so the empty list also
    // shows that attaching alone reports nothing as shown.
    EXPECT_TRUE(recorder.shown.empty());
}

TEST_F(CTStageVideoViewTest, AnItemFailingIntoATeardownReachesNothingOfThePlayerAfterIt)
{
    play("app:/bad.mp4");
    // Set only after the load, so the teardown is met in the middle of handling the failed item.
    // The code that follows it must notice that the player has gone before it reports anything.
    recorder.teardownPending = true;
    ticks(1);
    EXPECT_EQ(recorder.teardowns, 1);
    EXPECT_EQ(recorder.reachedAfterTeardown, 0);
    EXPECT_TRUE(recorder.takeStatuses().empty()) << "no Play.Failed to a player that is gone";
    EXPECT_TRUE(recorder.renderStates.empty());
    EXPECT_FALSE(plane->playing());
    EXPECT_FALSE(plane->controller().haveItem()) << "the media player still stops";

    // Later calls find the player gone at once.
    for (const char* url : {"app:/clip.mp4", "app:/missing.mp4", "http://127.0.0.1:9/clip.mp4"})
        play(url);
    ticks(3);
    // Stopping is tried as well, since it too would report a status and could otherwise set off a
    // second teardown.
    plane->stop();
    EXPECT_EQ(recorder.teardowns, 1);
    EXPECT_EQ(recorder.reachedAfterTeardown, 0);
    EXPECT_TRUE(recorder.statuses.empty());
}

} // namespace
} // namespace vyr
