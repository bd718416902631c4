// The pictures of a playing stream at each pump: the frame due is shown
// and the one before released, a change of size is told once, a seek or a
// step that reaches its target completes once and names the target, the
// "render" event is for newer movies only, and a hardware failure ends
// the play with Play.Failed and Play.Stop.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/net/stream/StreamFeeder.h"
#include "player/net/stream/StreamPresenter.h"

namespace presenttest {
namespace {

using coreplayer::PresentedFrame;
using coreplayer::StreamPresenter;

// Serves queued frames in the order they were added, whatever time is asked for. The time is just
// recorded, so a test must queue frames to match its calls. live counts frames handed out and not
// yet released.
class FramesDouble final : public coreplayer::FrameSource {
public:
    bool frameAt(uint32_t time, bool, PresentedFrame& frame) override
    {
        asked.push_back(time);
        if (frames.empty())
            return false;
        frame = frames.front();
        frames.erase(frames.begin());
        // Marks the frame as coming from this double, which releaseFrame() checks.
        frame.handle = &frames;
        ++live;
        return true;
    }
    void releaseFrame(PresentedFrame& frame) override
    {
        EXPECT_EQ(frame.handle, &frames);
        --live;
    }
    // Reports a failure once and clears it, so a second question gets false.
    bool takeHardwareFailure() override
    {
        const bool was = failed;
        failed = false;
        return was;
    }

    std::vector<PresentedFrame> frames;
    std::vector<uint32_t> asked;
    int live = 0;
    bool failed = false;
};

class PresenterOwnerDouble final : public coreplayer::PresenterOwner {
public:
    uint32_t bufferTimeMs() const override { return bufferTime; }
    bool buffering() override { return isBuffering; }
    bool dataEnded() override { return false; }
    bool directQueueMode() const override { return direct; }
    int32_t swfVersion() const override { return version; }
    bool progressiveOrGenerated() const override { return generated; }
    void countFrame(bool withFrame) override { (withFrame ? shownCount : emptyCount)++; }
    // The time is listed even when takes is false and the frame is refused.
    bool showFrame(const PresentedFrame& frame) override
    {
        shownTimes.push_back(frame.time);
        return takes;
    }
    void clearVideo() override { ++clears; }
    void raiseStatus(const char* code, const char* level, const char* description) override
    {
        statuses.push_back(std::string(code) + "/" + level + "/" + (description ? description : ""));
    }
    void dispatchRender() override { ++renders; }
    // Goes into the same list as the statuses, so that a test can check that the play ends before
    // they are raised.
    void endPlayback() override
    {
        ++ends;
        statuses.push_back("(ended)");
    }

    uint32_t bufferTime = 0;
    bool isBuffering = false;
    bool direct = false;
    int32_t version = 10;
    bool generated = true;
    bool takes = true;
    int shownCount = 0;
    int emptyCount = 0;
    int clears = 0;
    int renders = 0;
    int ends = 0;
    std::vector<uint32_t> shownTimes;
    std::vector<std::string> statuses;
};

// Satisfies both interfaces a feeder needs, with empty channels. No feed pass is run in these
// tests; the feeder is there because the presenter shares its state for the first frame, the seek
// target and the resync.
class FeedNothing final : public coreplayer::FeedOwner, public coreplayer::FeedChannels {
public:
    bool progressiveSource() const override { return false; }
    bool dataGeneration() const override { return true; }
    bool paused() const override { return false; }
    bool directQueueMode() const override { return false; }
    uint32_t bufferTimeMs() const override { return 0; }
    bool buffering() override { return false; }
    bool endOfStream() override { return false; }
    uint32_t bufferLengthMs() override { return 0; }
    void enterBuffering() override {}
    uint32_t playheadMs() override { return 0; }
    bool stopSeenAfterStart() const override { return false; }
    bool dataHeldByPump() const override { return false; }
    bool soundActive() const override { return false; }
    void deliverData(coreplayer::MediaMessage*) override {}
    void countPlayed(uint32_t) override {}
    bool playStartSeen() const override { return false; }
    uint32_t heldMs() override { return 0; }
    uint32_t sinceLastPush() override { return 0; }
    bool dataEnded() override { return false; }
    bool dataClockStarted() override { return false; }
    void startDataClock(uint32_t) override {}
    void raiseStatus(const char*, const char*) override {}
    const coreplayer::MediaMessage* head(int32_t) override { return nullptr; }
    coreplayer::MediaMessage* take(int32_t) override { return nullptr; }
};

// One FeedNothing serves the feeder as owner and as channels. The order of the members matters:
// the feeder refers to the stream, and the presenter to the owner and the feeder, so the presenter
// is built last and destroyed first.
struct PresentFixture {
    FeedNothing stream;
    coreplayer::StreamFeeder feeder{stream, stream};
    FramesDouble frames;
    PresenterOwnerDouble owner;
    StreamPresenter presenter{owner, feeder};

    PresentFixture() { presenter.setSource(&frames); }
    // The default size of 0 by 0 gives a frame that does not state its size.
    void add(uint32_t time, int32_t width = 0, int32_t height = 0)
    {
        PresentedFrame frame;
        frame.time = time;
        frame.width = width;
        frame.height = height;
        frames.frames.push_back(frame);
    }
};

TEST(StreamPresenterTest, TheDueFrameReplacesTheOneShownAndASizeChangeIsToldOnce)
{
    PresentFixture f;
    f.add(0, 320, 240);
    f.add(40, 320, 240);
    f.add(80);
    f.add(120, 640, 360);
    f.add(160, 640, 360);
    // One frame for each turn. The frame at 80 has no size and must not count as a change, or the
    // statuses below would hold more than the entries for 320 by 240 and 640 by 360.
    for (uint32_t t = 0; t <= 160; t += 40)
        f.presenter.present(t);
    EXPECT_EQ(f.owner.shownTimes, (std::vector<uint32_t>{0, 40, 80, 120, 160}));
    EXPECT_EQ(f.frames.live, 1) << "only the frame shown is held";
    EXPECT_EQ(f.presenter.currentFrame().time, 160u);
    EXPECT_EQ(f.owner.statuses, (std::vector<std::string>{"NetStream.Video.DimensionChange/status/",
                                                          "NetStream.Video.DimensionChange/status/"}))
        << "the first size, then the change to 640 by 360 once";
    EXPECT_EQ(f.presenter.width(), 640);
    EXPECT_EQ(f.presenter.height(), 360);
    EXPECT_EQ(f.owner.shownCount, 5);
    EXPECT_EQ(f.feeder.firstFramePending(), false);

    // Giving up the current frame returns it to the source and also has to clear the video, which
    // would otherwise go on showing a released picture.
    f.presenter.releaseCurrentFrame();
    EXPECT_EQ(f.frames.live, 0);
    EXPECT_EQ(f.owner.clears, 1);
}

TEST(StreamPresenterTest, AFrameTheVideoCannotUseIsReleasedAndCountedOnce)
{
    PresentFixture f;
    f.owner.takes = false;
    f.add(0, 320, 240);
    // The refused frame goes back to the source at once, so live returns to 0. It still counts as
    // a turn with a frame, and its size raises no status, as the empty list further down shows.
    f.presenter.present(0);
    EXPECT_EQ(f.frames.live, 0);
    EXPECT_FALSE(f.presenter.hasFrame());
    EXPECT_EQ(f.owner.shownCount, 1);
    EXPECT_EQ(f.owner.emptyCount, 0);

    // A frame that the source hands out but that is not ready must be released too, or live would
    // stay at 1.
    PresentedFrame notReady;
    notReady.ready = false;
    f.frames.frames.push_back(notReady);
    f.owner.takes = true;
    f.presenter.present(40);
    EXPECT_EQ(f.frames.live, 0);
    EXPECT_TRUE(f.owner.statuses.empty());
    // A generated stream of older content does not count turns without a frame.
    EXPECT_EQ(f.owner.emptyCount, 0);
    f.owner.version = 15;
    // The queue is empty, so this turn has no frame. At version 15 it is counted, while the turn
    // before it, at version 10, was not.
    f.presenter.present(80);
    EXPECT_EQ(f.owner.emptyCount, 1);
}

TEST(StreamPresenterTest, ASeekCompletesOnceAndNamesItsTarget)
{
    PresentFixture f;
    f.add(0, 320, 240);
    f.presenter.present(0);
    // Drops the size status raised by the first frame, so that the lists below hold completions
    // alone.
    f.owner.statuses.clear();

    // The second argument is false for a seek and true for a step. The frame at 12500 fulfils the
    // wait; the one at 12540 is also past the target but finds no wait left, so the message comes
    // once.
    f.presenter.waitForTarget(12500, false);
    f.add(12500);
    f.add(12540);
    f.presenter.present(12500);
    f.presenter.present(12540);
    EXPECT_EQ(f.owner.statuses, (std::vector<std::string>{"NetStream.Seek.Complete/status/Seek Complete 12500"}))
        << "the target named after the wait ended";
    EXPECT_EQ(f.feeder.seekTarget(), coreplayer::StreamFeeder::kNone);

    f.owner.statuses.clear();
    f.presenter.waitForTarget(12580, true);
    f.add(12580);
    f.presenter.present(12580);
    EXPECT_EQ(f.owner.statuses, (std::vector<std::string>{"NetStream.Step.Complete/status/Step Complete12580"}));

    // A first frame earlier than the target ends the wait without a completion.
    f.owner.statuses.clear();
    f.presenter.waitForTarget(20000, false);
    f.add(19000);
    f.add(20000);
    f.presenter.present(19000);
    f.presenter.present(20000);
    EXPECT_TRUE(f.owner.statuses.empty());
}

TEST(StreamPresenterTest, TheRenderEventIsForMoviesAfterVersionNine)
{
    // Two frames are queued and three turns are made. The turn at 80 finds no frame and dispatches
    // nothing, hence 2 for version 10.
    for (int32_t version : {9, 10}) {
        PresentFixture f;
        f.owner.version = version;
        f.add(0);
        f.add(40);
        f.presenter.present(0);
        f.presenter.present(40);
        f.presenter.present(80);
        EXPECT_EQ(f.owner.renders, version > 9 ? 2 : 0) << version;
    }
}

TEST(StreamPresenterTest, NothingIsShownWhileTheBufferFillsOrAResyncHasNoTime)
{
    PresentFixture f;
    f.owner.bufferTime = 1000;
    f.owner.isBuffering = true;
    f.add(0);
    // With no first frame outstanding the presenter stops before it even asks the source, which
    // leaves the queued frame for the next call.
    f.feeder.setFirstFramePending(false);
    f.presenter.present(0);
    EXPECT_TRUE(f.frames.asked.empty());
    EXPECT_EQ(f.owner.emptyCount, 0) << "a filling buffer is no turn without a frame";
    f.feeder.setFirstFramePending(true);
    f.presenter.present(0);
    EXPECT_EQ(f.owner.shownTimes, (std::vector<uint32_t>{0})) << "the first frame shows while the buffer fills";

    f.owner.isBuffering = false;
    // A restart at -1 has no place in time yet, so the turn ends without a request and asked keeps
    // its single entry from before. Setting the time to 40 lets the presenter ask again.
    f.feeder.requestResync(-1);
    f.add(40);
    f.presenter.present(40);
    EXPECT_EQ(f.frames.asked.size(), 1u);
    f.feeder.requestResync(40);
    f.owner.direct = true;
    f.presenter.present(40);
    EXPECT_EQ(f.frames.asked.back(), StreamPresenter::kNewestFrame) << "unbuffered play without sound shows the newest";
}

TEST(StreamPresenterTest, AHardwareFailureEndsThePlayWithFailedThenStop)
{
    PresentFixture f;
    f.add(0);
    f.presenter.present(0);
    // The next turn has to release the frame on show and end the playback before it raises the two
    // statuses.
    f.frames.failed = true;
    f.presenter.present(40);
    EXPECT_EQ(f.frames.live, 0);
    EXPECT_EQ(f.owner.statuses, (std::vector<std::string>{"(ended)", "NetStream.Play.Failed/error/",
                                                          "NetStream.Play.Stop/status/"}));
    // The failure was consumed by the turn before, so a further turn must not end the play again.
    f.presenter.present(80);
    EXPECT_EQ(f.owner.ends, 1);
}

} // namespace
} // namespace presenttest
