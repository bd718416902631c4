// The platform media player's stand-in over an H.264 and AAC movie the
// ffmpeg program makes: the asset's tracks loading on the main run loop,
// the item's status and buffer notices at the player's ticks, the player's
// time on a virtual clock with pause, seek and the end notice, the layer's
// and the video output's pictures judged by ffmpeg's own decoding, the same
// movie from a loopback web server, and the URLs it refuses to read.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FfmpegTestMovie.h"
#include "LoopbackFileServer.h"
#include "LoopbackSocketServer.h"
#include "host/avplayer/AvAsset.h"
#include "host/avplayer/AvMovieSource.h"
#include "host/avplayer/AvPlayer.h"
#include "host/avplayer/AvPlayerItem.h"
#include "host/avplayer/AvPlayerItemVideoOutput.h"
#include "host/avplayer/AvPlayerLayer.h"
#include "host/avplayer/KeyValueObserver.h"
#include "host/foundation/NotificationCenter.h"
#include "host/runloop/VirtualClock.h"
#include "host/runloop/VirtualRunLoop.h"
#include "host/videotexture/PixelBuffer.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// What the item told its observer, in order.
class HeardValues : public KeyValueObserver {
public:
    // The object argument is dropped, so the list cannot tell two items apart; a test therefore
    // gives each item it watches its own HeardValues.
    void observeValueForKeyPath(const std::string& keyPath, const void*) override { heard.push_back(keyPath); }
    // Registers for the four paths whose notices the tests compare as exact, ordered lists. A path
    // left out here would silently be missing from those lists.
    void observeAll(AvPlayerItem& item)
    {
        for (const char* path : {AvPlayerItem::kStatus, AvPlayerItem::kPlaybackBufferFull,
                                 AvPlayerItem::kPlaybackBufferEmpty, AvPlayerItem::kPlaybackLikelyToKeepUp})
            item.addObserver(this, path);
    }
    // Hands over what was heard and leaves the list empty, so a check sees just the notices since
    // the previous take().
    std::vector<std::string> take() { return std::exchange(heard, {}); }

    std::vector<std::string> heard;
};

class AvPlayerTest : public ::testing::Test {
protected:
    // Encoding happens once and the tests share the result: 25 pictures a second for 2 seconds, so
    // picture n starts at n / 25 s, and picture 25 at 1.0 s. The numbers in the tests below rest
    // on this. The process id in the folder's name keeps parallel runs out of each other's files,
    // and the space in the movie's name is why the shell commands put quotes around its path.
    static void SetUpTestSuite()
    {
        folder = new fs::path(fs::path(testing::TempDir()) / ("av-player-" + std::to_string(getpid())));
        fs::create_directories(*folder);
        movie = new videotest::FfmpegTestMovie(*folder / "clip movie.mp4", 320, 240, 25, 2, true,
                                               "-c:v libx264 -pix_fmt yuv420p -c:a aac -movflags +faststart");
    }
    static void TearDownTestSuite()
    {
        // The path object is deleted last because remove_all still reads it.
        delete movie;
        fs::remove_all(*folder);
        delete folder;
    }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its movie.
        ASSERT_TRUE(movie->made());
        clock.install();
        RunLoop::installMain(&loop);
        // The callback captures nothing and gets the fixture back through its first argument. It
        // notes the object of the notice, which the tests compare with the item that ended.
        endObserver = NotificationCenter::current().addObserver(
            AvPlayerItem::kDidPlayToEndTimeNotification,
            [](void* self, const void* object) { static_cast<AvPlayerTest*>(self)->ended.push_back(object); }, this);
    }
    void TearDown() override
    {
        // The registration holds a bare pointer to this fixture, which gtest destroys after the
        // test, so it has to be gone before then.
        NotificationCenter::current().removeObserver(endObserver);
        RunLoop::installMain(nullptr);
        clock.uninstall();
    }

    // A player of the item, its tick's first firing kTickMs from now.
    std::shared_ptr<AvPlayer> playerOf(const std::shared_ptr<AvPlayerItem>& item)
    {
        // EXPECT and not ASSERT, because gtest's fatal assertions can only be used in functions
        // that return void.
        std::shared_ptr<AvPlayer> player = AvPlayer::withPlayerItem(item);
        EXPECT_NE(player, nullptr);
        return player;
    }
    // Moves the loop by whole tick periods, so a player made just before has ticked count times on
    // return.
    void ticks(int32_t count) { loop.advanceMs(uint64_t(count) * AvPlayer::kTickMs); }

    // Compares a picture with ffmpeg's decoding of picture n; higher is closer, and the tests ask
    // for at least 40. A missing picture scores 0, which fails such a check without touching a
    // null pointer. The length passed takes rows as packed with 4 bytes a pixel, here 320 * 240 *
    // 4 = 307200.
    double psnrOf(const std::shared_ptr<PixelBuffer>& picture, int32_t n)
    {
        if (!picture)
            return 0;
        // The pixels are read between lock and unlock, so the score is kept in a local and
        // returned after the unlock.
        picture->lockBaseAddress();
        const double judged = movie->psnrAgainst(picture->baseAddress(), size_t(picture->width()) * picture->height() * 4, n);
        picture->unlockBaseAddress();
        return judged;
    }

    static fs::path* folder;
    static videotest::FfmpegTestMovie* movie;
    // Must stay declared before the loop, which is constructed from it. Starting at 5000 keeps
    // clock time and player time apart: a player that reported the clock's own reading would not
    // pass the checks for 0 or 1.0 s.
    VirtualClock clock{5000};
    VirtualRunLoop loop{clock};
    int32_t endObserver = 0;
    // Addresses from the end notices, in order, kept to be counted and compared and not to be
    // dereferenced.
    std::vector<const void*> ended;
};

fs::path* AvPlayerTest::folder = nullptr;
videotest::FfmpegTestMovie* AvPlayerTest::movie = nullptr;

// Loading is asked for first and finished by the loop, and what the asset then reports is held
// against ffprobe's reading of the same file.
TEST_F(AvPlayerTest, TheTracksLoadOnTheMainRunLoopWithTheirSizesAndSampleBytes)
{
    std::shared_ptr<AvAsset> asset = AvAsset::withUrl(movie->fileUrl());
    int32_t completions = 0;
    asset->loadTracksAsynchronously([&] { ++completions; });
    EXPECT_EQ(asset->tracksStatus(), AvAsset::Status::Loading);
    EXPECT_EQ(completions, 0) << "not before the loop turns";
    // No time passes, but work already queued on the loop runs, and that is where the load
    // completes.
    loop.advanceMs(0);
    ASSERT_EQ(completions, 1);
    ASSERT_EQ(asset->tracksStatus(), AvAsset::Status::Loaded);
    // Fatal because the code below indexes both tracks.
    ASSERT_EQ(asset->tracks().size(), 2u);
    // ffprobe counts the packets' bytes of each stream.
    const fs::path sizes = *folder / "sizes.txt";
    ASSERT_EQ(std::system(("ffprobe -loglevel error -show_entries packet=stream_index,size -of csv=p=0 '"
                           + movie->path().string() + "' > '" + sizes.string() + "'")
                              .c_str()),
              0);
    // One total for the video and one for the sound, added up from lines such as "0,1234": the
    // stream's index, then the packet's size.
    int64_t bytes[2] = {0, 0};
    std::ifstream in(sizes);
    for (std::string line; std::getline(in, line);) {
        int32_t stream = 0;
        long long size = 0;
        // A line without both numbers is skipped. Stream 0 counts as the video and anything else
        // as the sound, which holds as long as the movie's video is its first stream.
        if (std::sscanf(line.c_str(), "%d,%lld", &stream, &size) == 2)
            bytes[stream == 0 ? 0 : 1] += size;
    }
    const AvAssetTrack& video = asset->tracks()[0];
    const AvAssetTrack& sound = asset->tracks()[1];
    EXPECT_EQ(video.mediaType, AvAssetTrack::kVideo);
    EXPECT_EQ(video.naturalWidth, 320);
    EXPECT_EQ(video.naturalHeight, 240);
    EXPECT_EQ(video.totalSampleDataLength, bytes[0]);
    EXPECT_EQ(sound.mediaType, AvAssetTrack::kAudio);
    EXPECT_EQ(sound.naturalWidth, 0);
    EXPECT_EQ(sound.totalSampleDataLength, bytes[1]);
    // AAC sound comes in packets of fixed length that need not end at exactly 2 s, hence the 50 ms
    // of room.
    EXPECT_NEAR(asset->durationMicros() / 1e6, 2.0, 0.05);
}

TEST_F(AvPlayerTest, ALivePlaylistLoadsItsTracksWithoutReadingToAnEndThatNeverComes)
{
    // Without its end mark the playlist is live: its reader waits for more.
    const std::string list = (*folder / "live.m3u8").string();
    // Cuts the movie into segments of about a second without encoding it again, with list size 0
    // so that none drops out of the playlist. The && makes the exit status cover both steps: a
    // failed ffmpeg run never reaches sed.
    ASSERT_EQ(std::system(("ffmpeg -loglevel error -y -i '" + movie->path().string()
                           + "' -c copy -f hls -hls_time 1 -hls_list_size 0 '" + list + "' && sed -i '/ENDLIST/d' '"
                           + list + "'")
                              .c_str()),
              0);
    std::shared_ptr<AvAsset> asset = AvAsset::withUrl("file://" + list);
    asset->loadTracksAsynchronously(nullptr);
    loop.advanceMs(0);
    // The load has to finish within this one turn of the loop; a reader that went on to look for
    // the playlist's end would not come back to report Loaded.
    ASSERT_EQ(asset->tracksStatus(), AvAsset::Status::Loaded) << asset->failure();
    ASSERT_EQ(asset->tracks().size(), 2u);
    EXPECT_EQ(asset->tracks()[0].naturalWidth, 320);
    // With no end to measure to, the duration and the sample bytes stay 0, while the tracks and
    // their sizes are known all the same.
    EXPECT_EQ(asset->durationMicros(), 0);
    for (const AvAssetTrack& track : asset->tracks())
        EXPECT_EQ(track.totalSampleDataLength, 0) << track.mediaType;
}

TEST_F(AvPlayerTest, URLsItCannotOrMayNotReadFailTheirAssetAndItem)
{
    std::ofstream(*folder / "not a movie.mp4") << "not a movie";
    // A list of other files libavformat would follow, and a container no
    // movie is played from.
    std::ofstream(*folder / "list.mp4") << "ffconcat version 1.0\nfile 'clip.mp4'\n";
    // The streams are copied unchanged, so the container is what differs from the movie that the
    // other tests play.
    ASSERT_EQ(std::system(("ffmpeg -loglevel error -y -i '" + movie->path().string() + "' -c copy '"
                           + (*folder / "clip.mkv").string() + "'")
                              .c_str()),
              0);
    // libavformat would read each of the last three as its own kind of
    // source; the stand-in takes files and web URLs only.
    const std::string urls[] = {"file://" + (*folder / "missing.mp4").string(),
                                "file://" + (*folder / "not%20a%20movie.mp4").string(),
                                "file://" + (*folder / "list.mp4").string(),
                                "file://" + (*folder / "clip.mkv").string(),
                                "concat:" + movie->path().string() + "|" + movie->path().string(),
                                "pipe:0", movie->path().string()};
    // A URL is tried both ways: an asset fails when the loop turns, while an item made from the
    // URL fails at its player's first tick.
    for (const std::string& url : urls) {
        std::shared_ptr<AvAsset> asset = AvAsset::withUrl(url);
        asset->loadTracksAsynchronously(nullptr);
        loop.advanceMs(0);
        EXPECT_EQ(asset->tracksStatus(), AvAsset::Status::Failed) << url;
        std::shared_ptr<AvPlayerItem> item = AvPlayerItem::withUrl(url);
        HeardValues heard;
        heard.observeAll(*item);
        std::shared_ptr<AvPlayer> player = playerOf(item);
        ticks(1);
        EXPECT_EQ(item->status(), AvPlayerItem::Status::Failed) << url;
        // The exact list matters: a failed item tells its status and sends no buffer notices.
        EXPECT_EQ(heard.take(), std::vector<std::string>{"status"}) << url;
        // The duration is invalid and not zero; a valid zero is a different value, which
        // MediaTime::compare puts after an invalid one.
        EXPECT_FALSE(item->duration().valid()) << url;
    }
}

// Follows the start-up tick by tick: the first tick brings the status, the second the first
// picture, the third the full buffer, and from there the time runs. Code that waits for one of
// these notices depends on this order.
TEST_F(AvPlayerTest, TheItemIsReadyThenShowsThenBuffersAndItsPlayerRunsToTheEnd)
{
    std::shared_ptr<AvAsset> asset = AvAsset::withUrl(movie->fileUrl());
    asset->loadTracksAsynchronously(nullptr);
    loop.advanceMs(0);
    std::shared_ptr<AvPlayerItem> item = AvPlayerItem::withAsset(asset);
    EXPECT_FALSE(item->madeFromUrl());
    HeardValues heard;
    heard.observeAll(*item);
    std::shared_ptr<AvPlayer> player = playerOf(item);
    AvPlayerLayer layer;
    layer.setPlayer(player);
    // Asking to play before the item is ready is allowed; the request is kept and the time starts
    // once the buffer has filled.
    player->play();
    EXPECT_EQ(item->status(), AvPlayerItem::Status::Unknown);
    EXPECT_TRUE(item->playbackBufferEmpty());

    ticks(1);
    EXPECT_EQ(item->status(), AvPlayerItem::Status::ReadyToPlay);
    EXPECT_EQ(heard.take(), std::vector<std::string>{"status"});
    // Compared as times and not field by field, so the item may use another timescale than
    // microseconds.
    EXPECT_EQ(MediaTime::compare(item->duration(), MediaTime::make(asset->durationMicros(), 1000000)), 0);
    ASSERT_EQ(item->tracks().size(), 2u);
    EXPECT_FALSE(layer.isReadyForDisplay()) << "the first picture comes a tick later";

    ticks(1);
    EXPECT_TRUE(layer.isReadyForDisplay());
    EXPECT_TRUE(heard.take().empty());
    EXPECT_EQ(player->currentSeconds(), 0) << "no time runs while the buffer is empty";

    ticks(1);
    // The third tick tells the three buffer notices together, in this order, although the full and
    // the empty flag changed at the same moment.
    EXPECT_EQ(heard.take(), (std::vector<std::string>{"playbackBufferEmpty", "playbackBufferFull",
                                                      "playbackLikelyToKeepUp"}));
    EXPECT_TRUE(item->playbackBufferFull());
    EXPECT_TRUE(item->playbackLikelyToKeepUp());
    EXPECT_FALSE(item->playbackBufferEmpty());

    // The time runs from here on the virtual clock: at 1.0 s the layer
    // shows ffmpeg's picture 25.
    loop.advanceMs(1000);
    // The tolerance can be this tight because the time comes from the virtual clock and no real
    // time enters it.
    EXPECT_NEAR(player->currentSeconds(), 1.0, 1e-9);
    std::shared_ptr<PixelBuffer> picture = layer.displayedPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), 320);
    EXPECT_EQ(picture->height(), 240);
    EXPECT_GE(psnrOf(picture, 25), 40);
    // Neighbouring pictures are alike, so a good score alone could hide an error of one picture;
    // picture 25 has to match better than 24.
    EXPECT_LT(psnrOf(picture, 24), psnrOf(picture, 25)) << "the neighbour differs";
    EXPECT_TRUE(ended.empty());

    // From 1.0 s to 2.5 s, which crosses the end at about 2 s with time to spare for a second
    // notice, should one come.
    loop.advanceMs(1500);
    ASSERT_EQ(ended.size(), 1u) << "told once";
    EXPECT_EQ(ended[0], item.get());
    // Reaching the end stops the player by itself, with its time standing at the duration.
    EXPECT_EQ(player->rate(), 0);
    EXPECT_NEAR(player->currentSeconds(), item->duration().seconds(), 1e-6);
    loop.advanceMs(100);
    EXPECT_EQ(ended.size(), 1u);
}

TEST_F(AvPlayerTest, PauseStopsTheTimeAndASeekEmptiesTheBufferUntilTheNextTick)
{
    std::shared_ptr<AvPlayerItem> item = AvPlayerItem::withUrl(movie->fileUrl());
    EXPECT_TRUE(item->madeFromUrl());
    std::shared_ptr<AvPlayer> player = playerOf(item);
    player->play();
    // The third tick fills the buffer and the time starts there, so the 400 ms that follow count
    // in full.
    ticks(3);
    loop.advanceMs(400);
    player->pause();
    // These 300 ms pass on the clock while the player is paused and must not show in its time.
    loop.advanceMs(300);
    EXPECT_NEAR(player->currentSeconds(), 0.4, 1e-9);
    EXPECT_EQ(player->rate(), 0);

    // Observing starts only now, which keeps the start-up notices out of the list checked next.
    HeardValues heard;
    heard.observeAll(*item);
    player->seekToTime(MediaTime::make(1500, 1000));
    // The loop has not turned since the seek, so the notices come from within seekToTime itself.
    EXPECT_EQ(heard.take(), (std::vector<std::string>{"playbackBufferEmpty", "playbackBufferFull",
                                                      "playbackLikelyToKeepUp"}));
    EXPECT_TRUE(item->playbackBufferEmpty());
    EXPECT_NEAR(player->currentSeconds(), 1.5, 1e-9);
    player->play();
    // The player is set to play, yet its buffer is still empty after these 5 ms, so its time must
    // not move.
    loop.advanceMs(5);
    EXPECT_NEAR(player->currentSeconds(), 1.5, 1e-9) << "the buffer is empty";
    ticks(1);
    EXPECT_FALSE(item->playbackBufferEmpty());
    EXPECT_EQ(heard.take().size(), 3u);
    // Read and not assumed to be 1.5: the tick that refilled the buffer may lie a little before
    // the clock's present time, and the player has been running since.
    const double resumed = player->currentSeconds();
    loop.advanceMs(200);
    EXPECT_NEAR(player->currentSeconds(), resumed + 0.2, 1e-9);

    // Past the end the time stands at the duration; a seek back plays again
    // and tells the end again.
    player->seekToTime(MediaTime::make(9000, 1000));
    // 9 s lies beyond the movie's 2 s, so the seek is held to the duration.
    EXPECT_NEAR(player->currentSeconds(), item->duration().seconds(), 1e-6);
    ticks(2);
    EXPECT_EQ(ended.size(), 1u);
    // From 1.9 s there is about 0.1 s left, so 400 ms are enough both to refill the buffer and to
    // reach the end. play() is needed again because the end set the rate to 0.
    player->seekToTime(MediaTime::make(1900, 1000));
    player->play();
    loop.advanceMs(400);
    EXPECT_EQ(ended.size(), 2u);
}

TEST_F(AvPlayerTest, TheVideoOutputHandsOutEachNewPictureForAnItemTime)
{
    std::shared_ptr<AvPlayerItem> item = AvPlayerItem::withUrl(movie->fileUrl());
    auto output = std::make_shared<AvPlayerItemVideoOutput>(AvPlayerItemVideoOutput::kPixelFormatBgra);
    // Counts the notices, so that both a missing and a repeated one show.
    struct : AvPlayerItemVideoOutput::Delegate {
        void outputMediaDataWillChange(AvPlayerItemVideoOutput&) override { ++told; }
        int32_t told = 0;
    } delegate;
    output->setDelegate(&delegate);
    item->addOutput(output);
    output->requestNotificationOfMediaDataChange(0.1);
    // Host time turns into item time through the player, so without one the answer is an invalid
    // time and not zero.
    EXPECT_FALSE(output->itemTimeForHostTime(AvPlayer::hostSecondsNow()).valid()) << "no player yet";
    std::shared_ptr<AvPlayer> player = playerOf(item);
    // The request made above stays open through these ticks and is answered at the first tick
    // after play().
    ticks(3);
    EXPECT_EQ(delegate.told, 0) << "not while the player stands";
    player->play();
    ticks(1);
    EXPECT_EQ(delegate.told, 1);
    // Answering uses the request up: five more ticks of playing bring no further notice until
    // another request is made.
    ticks(5);
    EXPECT_EQ(delegate.told, 1) << "once a request";

    const double host = AvPlayer::hostSecondsNow();
    // At normal rate host and item time run alike, so half a second later on one is half a second
    // later on the other.
    const MediaTime at = output->itemTimeForHostTime(host + 0.5);
    EXPECT_NEAR(at.seconds(), player->currentSeconds() + 0.5, 1e-6);
    // 0.5 s lies between pictures 12 (0.48 s) and 13.
    const MediaTime half = MediaTime::make(500, 1000);
    ASSERT_TRUE(output->hasNewPixelBufferForItemTime(half));
    MediaTime shown;
    std::shared_ptr<PixelBuffer> picture = output->copyPixelBufferForItemTime(half, &shown);
    // The time handed back is the picture's own start, 12 / 25 = 0.48 s, and not the 0.5 s asked
    // for.
    EXPECT_NEAR(shown.seconds(), 0.48, 1e-6);
    EXPECT_GE(psnrOf(picture, 12), 40);
    // Copying picture 12 made it the last one handed out. It lasts from 0.48 s up to 0.52 s, so
    // 0.519 s has nothing new, while 0.520 s = 13 / 25 is the first moment of picture 13.
    EXPECT_FALSE(output->hasNewPixelBufferForItemTime(MediaTime::make(519, 1000))) << "the same picture";
    EXPECT_TRUE(output->hasNewPixelBufferForItemTime(MediaTime::make(520, 1000)));
    // Back in time is decoded again from the start.
    picture = output->copyPixelBufferForItemTime(MediaTime::make(200, 1000), &shown);
    // 0.2 s * 25 is picture 5, which lies before the picture handed out last.
    EXPECT_GE(psnrOf(picture, 5), 40);

    // An output can be made with another pixel format and added to the item, but it hands out no
    // pictures. The null second argument shows that the shown time is optional.
    auto other = std::make_shared<AvPlayerItemVideoOutput>(0x32767579);
    item->addOutput(other);
    EXPECT_EQ(other->copyPixelBufferForItemTime(half, nullptr), nullptr) << "BGRA only";
}

TEST_F(AvPlayerTest, AMovieFromALoopbackWebServerPlaysLikeTheFile)
{
    vyr::LoopbackFileServer server(movie->path());
    std::shared_ptr<AvAsset> asset = AvAsset::withUrl(server.url("clip.mp4"));
    asset->loadTracksAsynchronously(nullptr);
    loop.advanceMs(0);
    ASSERT_EQ(asset->tracksStatus(), AvAsset::Status::Loaded) << asset->failure();
    EXPECT_EQ(asset->tracks().size(), 2u);
    std::shared_ptr<AvPlayerItem> item = AvPlayerItem::withAsset(asset);
    std::shared_ptr<AvPlayer> player = playerOf(item);
    AvPlayerLayer layer;
    layer.setPlayer(player);
    player->play();
    // The same steps as for the file, three ticks and then 1000 ms, have to lead to the same
    // picture 25.
    ticks(3);
    loop.advanceMs(1000);
    EXPECT_GE(psnrOf(layer.displayedPicture(), 25), 40);
    // A lower bound, since how many requests the reader makes is its own affair.
    EXPECT_GE(server.requests(), 2);
}

TEST_F(AvPlayerTest, AWebServerThatNeverAnswersFailsTheAssetInsteadOfHangingTheLoop)
{
    // Declared before the server, so that it is destroyed after it: the server's handler reads the
    // flag by reference.
    std::atomic<bool> released{false};
    // The handler takes the connection and sends nothing until it is released, or for 200 waits of
    // 50 ms, 10 s in all, so that the test ends even if the release never comes.
    vyr::LoopbackSocketServer server([&](vyr::LoopbackSocketServer::Connection&) {
        for (int32_t waited = 0; !released && waited < 200; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    std::shared_ptr<AvAsset> asset
        = AvAsset::withUrl("http://127.0.0.1:" + std::to_string(server.port()) + "/clip.mp4");
    asset->loadTracksAsynchronously(nullptr);
    // The virtual clock stands still during this call, so the reader's giving up cannot hang on
    // it.
    loop.advanceMs(0);
    // Lets the handler return now, so that the server need not sit out the remaining waits when it
    // is destroyed.
    released = true;
    EXPECT_EQ(asset->tracksStatus(), AvAsset::Status::Failed);
    // One connection in all: the reader does not try again after giving up.
    EXPECT_EQ(server.connections(), 1);
}

// Narrow pictures, whose rows libswscale's vector code overruns, convert
// row for row as ffmpeg's own.
TEST_F(AvPlayerTest, NarrowPicturesConvertAsFfmpegDecodesThem)
{
    // The rows are 16, 24 and 72 bytes long at 4 bytes a pixel. Widths and heights are even
    // because yuv420p stores colour at half size both ways.
    const struct {
        int32_t width;
        int32_t height;
    } sizes[] = {{4, 16}, {6, 10}, {18, 14}};
    for (const auto& size : sizes) {
        // 0.3 s at 10 pictures a second makes the three pictures the loop below asks for, at 0,
        // 0.1 and 0.2 s. The width in the name gives each size a file of its own.
        videotest::FfmpegTestMovie narrow(*folder / ("narrow-" + std::to_string(size.width) + ".mp4"), size.width,
                                          size.height, 10, 0.3, false, "-c:v mpeg4 -q:v 2 -pix_fmt yuv420p");
        ASSERT_TRUE(narrow.made());
        std::string why;
        std::unique_ptr<AvMovieSource> source = AvMovieSource::open(narrow.fileUrl(), why);
        ASSERT_NE(source, nullptr) << why;
        // Reads straight from the movie source, with no player, layer or clock between, so a wrong
        // row points to the conversion.
        for (int32_t n = 0; n < 3; ++n) {
            std::shared_ptr<PixelBuffer> picture = source->pictureAt(n / 10.0);
            ASSERT_NE(picture, nullptr);
            picture->lockBaseAddress();
            EXPECT_GE(narrow.psnrAgainst(picture->baseAddress(), size_t(size.width) * size.height * 4, n), 40)
                << size.width << "x" << size.height << " picture " << n;
            picture->unlockBaseAddress();
        }
    }
}

// Times are ordered by value across timescales, with an invalid time before any valid one and
// equal to another invalid one. The last case would go wrong with plain 64-bit cross
// multiplication, since INT64_MAX * 2 does not fit.
TEST(MediaTimeTest, ComparesAcrossTimescales)
{
    const struct {
        MediaTime a;
        MediaTime b;
        int32_t expected;
    } cases[] = {
        {MediaTime::make(2000, 1000), MediaTime::make(2000000, 1000000), 0},
        {MediaTime::make(1999, 1000), MediaTime::make(2000000, 1000000), -1},
        {MediaTime::make(2001, 1000), MediaTime::make(2, 1), 1},
        {MediaTime{}, MediaTime::make(0, 1), -1},
        {MediaTime{}, MediaTime{}, 0},
        {MediaTime::make(INT64_MAX, 1), MediaTime::make(INT64_MAX, 2), 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MediaTime::compare(c.a, c.b), c.expected) << c.a.value << "/" << c.a.timescale;
}

TEST(MediaTimeTest, SecondsBecomeMicrosecondsHeldWithinTheCount)
{
    // 2^63 - 1024, the largest double below 2^63, as doubles of that size are 1024 apart.
    // INT64_MAX itself would round up to 2^63 as a double and no longer fit in an int64_t.
    constexpr int64_t kLargest = 9223372036854774784;
    // -0.0000014 s is -1.4 microseconds and becomes -1. Values too large for the count, infinities
    // included, are held at the limit of their sign.
    const struct {
        double seconds;
        int64_t micros;
    } cases[] = {
        {1.5, 1500000},
        {-0.0000014, -1},
        {1e300, kLargest},
        {-1e300, -kLargest},
        {HUGE_VAL, kLargest},
        {-HUGE_VAL, -kLargest},
    };
    for (const auto& c : cases) {
        const MediaTime time = MediaTime::fromSeconds(c.seconds);
        EXPECT_EQ(time.value, c.micros) << c.seconds;
        EXPECT_EQ(time.timescale, 1000000) << c.seconds;
    }
    // NaN has no nearest limit to be held at, so it gives an invalid time.
    EXPECT_FALSE(MediaTime::fromSeconds(std::nan("")).valid());
}

} // namespace
} // namespace host
