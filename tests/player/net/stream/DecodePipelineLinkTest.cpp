// The stream's feeding, sound pull and pictures over the real decode
// pipeline (with recording decoders): the codecs the pipeline lists decide
// the open, pushed messages come out as frames at their times and as PCM,
// a full queue refuses without waiting, and a flush is the pipeline's seek.

#include <gtest/gtest.h>

#include <vector>

#include "Eventually.h"
#include "player/media/pipeline/PipelineDoubles.h"
#include "player/media/pipeline/StreamDecodePipeline.h"
#include "player/net/rtmp/MediaMessage.h"
#include "player/net/rtmp/MediaMessageList.h"
#include "player/net/stream/DecodePipelineLink.h"

namespace linktest {
namespace {

using coreplayer::DecodePipelineLink;
using coreplayer::MediaMessage;
using coreplayer::PresentedFrame;
using coreplayer::StreamFeeder;

// Joins a real StreamFeeder, DecodePipelineLink and StreamDecodePipeline, with doubles for the
// channels, the owner, the sink and the decoders. Messages wait in the lists held here, sorted by
// kind, with audio in channel 0 and video in channel 1. Opening the feeder looks at the waiting
// messages, so a test queues them first; feedPass then moves them through the link into the
// pipeline. Frames and PCM are pulled back out of the link. The feeder outlives the link, so tests
// that opened the pipeline detach it before the link is destroyed.
class LinkChannels final : public coreplayer::FeedChannels {
public:
    const MediaMessage* head(int32_t channel) override { return lists[size_t(channel)].head(); }
    MediaMessage* take(int32_t channel) override { return lists[size_t(channel)].takeHead(); }
    void add(uint8_t type, uint32_t time, std::vector<uint8_t> body)
    {
        MediaMessage* message = MediaMessage::create(uint32_t(body.size()));
        message->setType(type);
        message->setTimestamp(time);
        message->append(body.data(), uint32_t(body.size()));
        lists[size_t(message->kind())].append(message);
    }
    std::array<coreplayer::MediaMessageList, 3> lists;
};

// Answers the feeder's questions with fixed values for a stream that is playing, neither paused
// nor buffering, and not in direct queue mode. Tests can change the buffer time and read the
// recorded statuses.
class LinkOwner final : public coreplayer::FeedOwner {
public:
    bool progressiveSource() const override { return false; }
    bool dataGeneration() const override { return true; }
    bool paused() const override { return false; }
    bool directQueueMode() const override { return false; }
    uint32_t bufferTimeMs() const override { return bufferTime; }
    bool buffering() override { return false; }
    bool endOfStream() override { return false; }
    uint32_t bufferLengthMs() override { return 1000; }
    void enterBuffering() override {}
    uint32_t playheadMs() override { return 0; }
    bool stopSeenAfterStart() const override { return false; }
    bool dataHeldByPump() const override { return false; }
    bool soundActive() const override { return false; }
    // The owner receives the message for good, so it must release it or it leaks.
    void deliverData(MediaMessage* message) override { message->release(); }
    void countPlayed(uint32_t) override {}
    bool playStartSeen() const override { return true; }
    uint32_t heldMs() override { return 1000; }
    uint32_t sinceLastPush() override { return 0; }
    bool dataEnded() override { return false; }
    bool dataClockStarted() override { return true; }
    void startDataClock(uint32_t) override {}
    void raiseStatus(const char* code, const char* level) override
    {
        // Joined as code/level, such as "NetStream.Play.Stop/status", so that one comparison
        // checks both and their order.
        statuses.push_back(std::string(code) + "/" + level);
    }

    uint32_t bufferTime = 0;
    std::vector<std::string> statuses;
};

// Holds what a test needs, in an order that matters: the log comes first because the maker and
// host are built from it, and the feeder last because it is built from the owner and channels.
// Members die in reverse order, so the log outlives them.
struct LinkFixture {
    coreplayer::testing::DoubleLog log;
    coreplayer::testing::DoubleMaker maker{log};
    coreplayer::testing::DoubleComponentHost host{log};
    coreplayer::testing::RecordingStreamSink sink;
    coreplayer::StreamDecodePipeline* pipeline = new coreplayer::StreamDecodePipeline(maker);
    LinkChannels channels;
    LinkOwner owner;
    StreamFeeder feeder{owner, channels};

    coreplayer::StreamFormat format()
    {
        coreplayer::StreamFormat base;
        base.events = &sink;
        base.componentHost = &host;
        return base;
    }
    ~LinkFixture()
    {
        // A link made after the fixture is already destroyed here. The pipeline goes before the
        // count is read, so decoders it still held would show up as alive.
        pipeline->release();
        EXPECT_EQ(log.alive, 0) << "every decoder let go";
    }
};

TEST(DecodePipelineLinkTest, FedMessagesComeOutAsFramesAtTheirTimesAndAsPcm)
{
    LinkFixture f;
    {
        // The inner block destroys the link before the fixture releases the pipeline.
        DecodePipelineLink link(*f.pipeline, f.format());
        // In FLV the upper four bits give the frame type and the lower four the codec: 0x12 is a
        // Sorenson keyframe and 0x22 an inter frame. The first frame has to be the keyframe, since
        // inter frames build on it.
        for (uint32_t time : {0u, 40u, 80u})
            f.channels.add(9, time, {uint8_t(time ? 0x22 : 0x12), 1, 2});
        // One sound byte, whose upper four bits mean MP3, and 64 bytes of sound.
        f.channels.add(8, 0, std::vector<uint8_t>(65, 0x2f));
        ASSERT_EQ(f.feeder.openPipeline(&link), StreamFeeder::OpenResult::kOpened);
        EXPECT_TRUE(f.owner.statuses.empty());
        f.feeder.feedPass();
        EXPECT_EQ(f.channels.head(1), nullptr);
        EXPECT_EQ(f.channels.head(0), nullptr);

        std::vector<uint32_t> times;
        for (int i = 0; i < 3; ++i) {
            PresentedFrame frame;
            // Decoding may still be running when feedPass returns, so the test polls. Each success
            // yields the next frame in order, not the latest one.
            ASSERT_TRUE(eventually([&] { return link.frameAt(StreamFeeder::kNone >> 1, false, frame); }));
            times.push_back(frame.time);
            EXPECT_TRUE(frame.empty) << "the recording decoder draws no picture";
            // Each frame taken from the link is given back, even one without a picture.
            link.releaseFrame(frame);
        }
        EXPECT_EQ(times, (std::vector<uint32_t>{0, 40, 80}));

        // The audio message's bytes after its sound byte, stamped with its time.
        std::vector<uint8_t> pcm(256);
        // Starts at 99 so that the 0 of the audio message is seen to be written.
        uint32_t time = 99;
        uint32_t got = 0;
        ASSERT_TRUE(eventually([&] { return (got = link.pullPcm(pcm.data(), uint32_t(pcm.size()), time)) != 0; }));
        EXPECT_EQ(time, 0u);
        EXPECT_GT(got, 0u);

        f.feeder.setPipeline(nullptr);
    }
}

TEST(DecodePipelineLinkTest, AFullQueueRefusesAndAFlushSeeks)
{
    LinkFixture f;
    DecodePipelineLink link(*f.pipeline, f.format());
    f.owner.bufferTime = 450;
    f.channels.add(8, 0, {0x2f, 1});
    // Its decoder takes nothing, so what the queue holds stays there.
    f.maker.audioTakes = false;
    ASSERT_EQ(f.feeder.openPipeline(&link), StreamFeeder::OpenResult::kOpened);
    // The queue spans at most the 100 ms latency of a 450 ms buffer.
    for (uint32_t time = 26; time <= 520; time += 26)
        f.channels.add(8, time, {0x2f, 1});
    // The waiting audio reaches 520 ms, far more than the queue may span, and the decoder takes
    // none of it. The pass has to return all the same, leaving the refused messages in their
    // channel.
    f.feeder.feedPass();
    EXPECT_NE(f.channels.head(0), nullptr) << "a refusal leaves the rest waiting";
    f.feeder.requestResync(-1);
    f.feeder.requestFlush();
    // The two requests are only noted when made; this pass carries them out.
    f.feeder.feedPass();
    EXPECT_TRUE(eventually([&] { return f.log.has("audio flush"); }));
    // The link is destroyed before the fixture, so the feeder must let go of it here.
    f.feeder.setPipeline(nullptr);
}

TEST(DecodePipelineLinkTest, ACodecThePipelineDoesNotListFailsTheOpen)
{
    LinkFixture f;
    DecodePipelineLink link(*f.pipeline, f.format());
    // The lower four bits, 0xf, name a codec that the pipeline does not list. The message waits
    // before the open, which judges the codec by it.
    f.channels.add(9, 0, {0x1f, 0});
    EXPECT_EQ(f.feeder.openPipeline(&link), StreamFeeder::OpenResult::kFailed);
    // A failed open raises the error first and the stop after it.
    EXPECT_EQ(f.owner.statuses, (std::vector<std::string>{"NetStream.Play.Failed/error", "NetStream.Play.Stop/status"}));
}

} // namespace
} // namespace linktest
