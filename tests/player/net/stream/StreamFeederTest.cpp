// Feeding a stream's pipeline over a recording pipeline: the time order
// of the channels, the codecs decided before the open, switches in the
// middle of the stream, the replayed configurations, the restart point
// after a seek or a jump, the fall to video alone and the commands of
// client-side seeks.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "player/media/StreamSample.h"
#include "player/net/rtmp/MediaMessage.h"
#include "player/net/rtmp/MediaMessageList.h"
#include "player/net/stream/StreamDecodeThread.h"
#include "player/net/stream/StreamFeeder.h"

namespace feedtest {
namespace {

using coreplayer::FeedCodecLists;
using coreplayer::MediaMessage;
using coreplayer::StreamFeeder;
using coreplayer::StreamSample;

// Reserves exactly the room the body needs. An empty body gives a message of length 0, the form
// the probing and marker tests use for audio without payload.
MediaMessage* feedMessage(uint8_t type, uint32_t time, std::vector<uint8_t> body)
{
    MediaMessage* made = MediaMessage::create(uint32_t(body.size()));
    made->setType(type);
    made->setTimestamp(time);
    made->append(body.data(), uint32_t(body.size()));
    return made;
}

// Tests queue messages with add() and its shorthands; the feeder looks with head() and removes
// with take(). A message still at a head after a pass is one the feeder left waiting. List 0 holds
// audio, 1 video and 2 data.
class FeedChannelsDouble final : public coreplayer::FeedChannels {
public:
    const MediaMessage* head(int32_t channel) override { return lists[size_t(channel)].head(); }
    MediaMessage* take(int32_t channel) override { return lists[size_t(channel)].takeHead(); }

    // The list follows from the kind the message derives from its type, so types 8, 9 and 18 land
    // in lists 0, 1 and 2.
    void add(uint8_t type, uint32_t time, std::vector<uint8_t> body)
    {
        MediaMessage* message = feedMessage(type, time, std::move(body));
        lists[size_t(message->kind())].append(message);
    }
    // The first byte carries the frame type in its high four bits and the codec in its low four:
    // 0x12 is a key frame and 0x22 an inter frame, both of codec 2.
    void sorenson(uint32_t time, bool key = true) { add(9, time, {uint8_t(key ? 0x12 : 0x22), 0, 0}); }
    // The high four bits of the sound byte are the format, 2 for MP3; the low four give rate,
    // sample size and channels. 0x2f means 44.1 kHz, 16 bit, stereo.
    void mp3(uint32_t time, uint8_t soundByte = 0x2f) { add(8, time, {soundByte, 0xff, 0xfb}); }
    // Codec 7 with packet type 0, a decoder configuration. The fill byte sits at payload index 5,
    // after the three composition time bytes, so two headers with different fill values are
    // different configurations.
    void avcHeader(uint32_t time, uint8_t fill = 1) { add(9, time, {0x17, 0, 0, 0, 0, fill}); }
    void avcFrame(uint32_t time) { add(9, time, {0x27, 1, 0, 0, 0, 9}); }
    // Frame type 5 in the high bits marks a command instead of a picture; the second byte is the
    // command's number.
    void command(uint32_t time, uint8_t command) { add(9, time, {0x52, command}); }

    std::array<coreplayer::MediaMessageList, 3> lists;
};

// What one accepted push looked like. The defaulted comparison covers all four fields, so an
// expected list pins order, time, frame type and codec change together. Ordinary samples record a
// codec of 0.
struct Pushed {
    int32_t kind;
    int32_t time;
    int32_t frame;
    int32_t codec;
    bool operator==(const Pushed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Pushed& p)
{
    return out << "{" << p.kind << "," << p.time << "," << p.frame << "," << p.codec << "}";
}

class RecordingPipeline final : public coreplayer::FeedPipeline {
public:
    ~RecordingPipeline()
    {
        for (StreamSample* sample : held)
            sample->release();
    }
    // Both refusals come before anything is recorded, so a refused sample leaves no trace. limit
    // is compared with the running total of accepted samples, not with a count for one pass: after
    // two pushes, raising it from 2 to 3 admits exactly one more.
    bool pushSample(StreamSample* sample) override
    {
        if (refuseVideo && sample->kind() == coreplayer::kMediaVideo)
            return false;
        if (accepted >= limit)
            return false;
        ++accepted;
        // The pointer outlives this call in held, so it needs a reference of its own; the
        // destructor gives it back.
        sample->addRef();
        held.push_back(sample);
        pushed.push_back({sample->kind(), sample->timestamp(), sample->videoFrameType(), sample->changedCodec()});
        if (pushedEvent)
            pushedEvent->notify_all();
        return true;
    }
    void flushFrom(uint32_t time) override { flushes.push_back(time); }
    void signalEnd() override { ++ends; }
    // Video codecs are plain numbers, while audio formats stay in the high four bits of the sound
    // byte: 0x20 is MP3 and 0xa0 AAC. Codec 3 is absent, which the failed open relies on.
    void codecLists(FeedCodecLists& lists) override
    {
        lists.video = {2, 4, 7};
        lists.videoCount = 3;
        lists.audio = {0x20, 0xa0};
        lists.audioCount = 2;
    }
    bool acceptsFormatChange(int32_t, int32_t) override { return acceptsChange; }
    bool startPipeline(int32_t video, int32_t audio, const coreplayer::PcmFormat& descriptor, uint32_t latency) override
    {
        // The entry order is video, audio, sample rate, latency. It is recorded before the answer,
        // so a start that fails shows up here as well.
        started.push_back({video, audio, int32_t(descriptor.sampleRate), int32_t(latency)});
        return starts;
    }
    void pauseAt(uint32_t time) override { pauses.push_back(time); }

    std::vector<int32_t> kinds() const
    {
        std::vector<int32_t> found;
        for (const Pushed& p : pushed)
            found.push_back(p.kind);
        return found;
    }

    std::vector<Pushed> pushed;
    std::vector<StreamSample*> held;
    std::vector<uint32_t> flushes;
    int32_t ends = 0;
    int32_t accepted = 0;
    int32_t limit = 1 << 30;
    bool refuseVideo = false;
    bool acceptsChange = false;
    std::condition_variable* pushedEvent = nullptr;
    bool starts = true;
    std::vector<std::array<int32_t, 4>> started;
    std::vector<uint32_t> pauses;
};

class FeedOwnerDouble final : public coreplayer::FeedOwner {
public:
    bool progressiveSource() const override { return progressive; }
    bool dataGeneration() const override { return generating; }
    bool paused() const override { return false; }
    bool directQueueMode() const override { return direct; }
    uint32_t bufferTimeMs() const override { return bufferTime; }
    bool buffering() override { return isBuffering; }
    bool endOfStream() override { return ended; }
    uint32_t bufferLengthMs() override { return bufferLength; }
    void enterBuffering() override { ++rebuffers; }
    uint32_t playheadMs() override { return playhead; }
    bool stopSeenAfterStart() const override { return false; }
    bool dataHeldByPump() const override { return false; }
    bool soundActive() const override { return false; }
    // The message passes to the owner here, so its timestamp has to be read before the release
    // that may destroy it.
    void deliverData(MediaMessage* message) override
    {
        delivered.push_back(message->timestamp());
        message->release();
    }
    void countPlayed(uint32_t bytes) override { played += bytes; }
    bool playStartSeen() const override { return startSeen; }
    uint32_t heldMs() override { return held; }
    uint32_t sinceLastPush() override { return quiet; }
    bool dataEnded() override { return ended; }
    bool dataClockStarted() override { return dataClock >= 0; }
    void startDataClock(uint32_t time) override { dataClock = time; }
    void raiseStatus(const char* code, const char* level) override
    {
        statuses.push_back(std::string(code) + "/" + level);
    }

    bool progressive = false;
    bool generating = false;
    bool direct = false;
    bool isBuffering = false;
    bool ended = false;
    uint32_t bufferTime = 1000;
    uint32_t bufferLength = 1000;
    uint32_t playhead = 0;
    int32_t rebuffers = 0;
    uint32_t played = 0;
    std::vector<uint32_t> delivered;
    bool startSeen = false;
    uint32_t held = 0;
    uint32_t quiet = 0;
    // Signed and wider than a time, so that -1 can mean not started while 0 remains a valid start
    // time.
    int64_t dataClock = -1;
    std::vector<std::string> statuses;
};

constexpr int32_t kAudioKind = coreplayer::kMediaAudio;
constexpr int32_t kVideoKind = coreplayer::kMediaVideo;
constexpr int32_t kMarker = coreplayer::kMediaAudioGap;

// Members are destroyed in reverse order, so the feeder, which refers to the owner and the
// channels, comes last and goes first.
struct FeedFixture {
    FeedOwnerDouble owner;
    FeedChannelsDouble channels;
    RecordingPipeline pipeline;
    StreamFeeder feeder{owner, channels};

    // Attaches the pipeline directly instead of going through openPipeline(). Probing reads the
    // channel heads, so the messages that decide the codecs must be queued before this call.
    void open()
    {
        feeder.probeFormats();
        feeder.setPipeline(&pipeline);
    }
};

TEST(StreamFeederTest, ChannelsGoInTimeOrderWithVideoFirstOnATie)
{
    FeedFixture f;
    f.channels.mp3(0);
    f.channels.mp3(26);
    f.channels.mp3(52);
    f.channels.sorenson(0);
    f.channels.sorenson(40, false);
    f.open();
    // One pass drains both lists. At time 0 the heads tie and video goes first; after that the
    // lower timestamp wins, which puts video 40 between audio 26 and audio 52.
    f.feeder.feedPass();
    EXPECT_EQ(f.pipeline.pushed, (std::vector<Pushed>{{kVideoKind, 0, 1, 0},
                                                      {kAudioKind, 0, 0, 0},
                                                      {kAudioKind, 26, 0, 0},
                                                      {kVideoKind, 40, 2, 0},
                                                      {kAudioKind, 52, 0, 0}}));
    EXPECT_EQ(f.feeder.lastAudioFed(), 52u);
    EXPECT_EQ(f.feeder.lastVideoFed(), 40u);
    EXPECT_EQ(f.owner.played, 5u * 3u);
    EXPECT_FALSE(f.channels.head(0) || f.channels.head(1));
    EXPECT_EQ(f.feeder.sampleStore().audio().count(), 3u) << "what was pushed is kept for a rebuild";
}

TEST(StreamFeederTest, ARefusedSampleStaysAtItsHeadForTheNextPass)
{
    FeedFixture f;
    for (uint32_t t : {0u, 40u, 80u})
        f.channels.sorenson(t, t == 0);
    f.open();
    // The frame at 80 is the first to be refused. It must not be lost: the feeder has to offer it
    // again once the limit leaves room.
    f.pipeline.limit = 2;
    f.feeder.feedPass();
    ASSERT_EQ(f.pipeline.pushed.size(), 2u);
    ASSERT_NE(f.channels.head(1), nullptr);
    EXPECT_EQ(f.channels.head(1)->timestamp(), 80u);
    f.pipeline.limit = 3;
    f.feeder.feedPass();
    EXPECT_EQ(f.pipeline.pushed.back().time, 80);
}

TEST(StreamFeederTest, ProbingDecidesTheCodecsFromTheHeads)
{
    // soundByte is the expected probe result, with 2048 where no audio is settled on, and markers
    // is the number of samples queued ahead of the heads. Video entries are key frame times.
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> audio;
        std::vector<uint32_t> video;
        int32_t soundByte;
        size_t markers;
    };
    // With audio alone, an empty message falls back to 47, which is 0x2f, unless a later message
    // with a body supplies the byte. With video present the distance counts: audio 100 ms later
    // than the video is accepted with one marker queued, while 400 ms is too far and leaves the
    // stream without sound. Audio that starts first needs no marker.
    const std::vector<Case> cases = {
        {"nothing at all", {}, {}, 2048, 0},
        {"only an empty audio message, no video", {{0, {}}}, {}, 47, 0},
        {"audio 400 ms after the video", {{400, {0x2e, 1}}}, {0}, 2048, 0},
        {"audio 100 ms after the video", {{100, {0x2e, 1}}}, {0}, 0x2e, 1},
        {"an empty message skipped for its successor", {{0, {}}, {20, {0x2a, 1}}}, {}, 0x2a, 0},
        {"audio before the video", {{0, {0x2e, 1}}}, {50}, 0x2e, 0},
    };
    for (const Case& c : cases) {
        FeedFixture f;
        for (const auto& [time, body] : c.audio)
            f.channels.add(8, time, body);
        for (uint32_t time : c.video)
            f.channels.sorenson(time);
        f.feeder.probeFormats();
        EXPECT_EQ(f.feeder.probedSoundByte(), c.soundByte) << c.name;
        // The format is the sound byte without its low four bits, so 0x2e and 0x2a both give 0x20.
        // 2048 has to bypass the mask, since 2048 & 0xf0 would be 0.
        EXPECT_EQ(f.feeder.audioFormat(), c.soundByte == 2048 ? 2048 : c.soundByte & 0xf0) << c.name;
        EXPECT_EQ(f.feeder.videoCodec(), c.video.empty() ? 2048 : 2) << c.name;
        EXPECT_EQ(f.feeder.presentCount(), c.markers) << c.name;
    }
}

TEST(StreamFeederTest, EarlyDataReachesTheScriptBeforeTheOpen)
{
    FeedFixture f;
    f.channels.add(18, 0, {2, 0, 1, 'x'});
    f.channels.add(18, 9, {2, 0, 1, 'y'});
    f.channels.add(18, 10, {2, 0, 1, 'z'});
    f.feeder.probeFormats();
    // Probing itself hands over the early data, with no pipeline attached yet. The cut falls
    // between 9 and 10 ms.
    EXPECT_EQ(f.owner.delivered, (std::vector<uint32_t>{0, 9}));
    ASSERT_NE(f.channels.head(2), nullptr);
    EXPECT_EQ(f.channels.head(2)->timestamp(), 10u);
}

TEST(StreamFeederTest, AnIdenticalAvcHeaderDoesNotSwitchButANewOneDoes)
{
    FeedFixture f;
    f.channels.avcHeader(0);
    f.channels.avcFrame(0);
    f.channels.avcHeader(40);
    f.channels.avcFrame(40);
    f.open();
    // Acceptance is switched on before the first pass, so that a change wrongly detected at the
    // repeated header would show as an extra configuration sample in the list of kinds.
    f.pipeline.acceptsChange = true;
    f.feeder.feedPass();
    EXPECT_EQ(f.pipeline.kinds(), (std::vector<int32_t>{kVideoKind, kVideoKind, kVideoKind, kVideoKind}));
    EXPECT_EQ(f.pipeline.pushed[0].frame, 4) << "a configuration";
    EXPECT_FALSE(f.feeder.formatChangePending());

    f.channels.avcHeader(80, 2);
    f.feeder.feedPass();
    // The change is announced by a sample of its own, with the new header's time and codec 7,
    // before the header itself goes out at index 5. The cached configuration must then be the new
    // one, or a later replay would send the old header.
    EXPECT_EQ(f.pipeline.pushed.at(4), (Pushed{coreplayer::kMediaVideoConfiguration, 80, 0, 7}));
    EXPECT_EQ(f.pipeline.pushed.at(5).kind, kVideoKind);
    ASSERT_NE(f.feeder.avcConfiguration(), nullptr);
    EXPECT_EQ(f.feeder.avcConfiguration()->payload()[5], 2);
}

TEST(StreamFeederTest, SorensonToAvcWithoutPipelineSupportWaitsForARebuild)
{
    FeedFixture f;
    f.channels.sorenson(0);
    f.channels.sorenson(40, false);
    f.channels.avcHeader(80);
    f.channels.avcFrame(80);
    f.open();
    // acceptsChange is left false, so the switch cannot be announced in place. The feeder stops at
    // the first message of the new codec.
    f.feeder.feedPass();
    EXPECT_EQ(f.pipeline.pushed.size(), 2u);
    EXPECT_TRUE(f.feeder.formatChangePending());
    ASSERT_NE(f.channels.head(1), nullptr);
    EXPECT_EQ(f.channels.head(1)->timestamp(), 80u) << "the header waits for the new pipeline";
    f.feeder.feedPass();
    EXPECT_EQ(f.pipeline.pushed.size(), 2u) << "nothing is fed while the change is pending";

    // The rebuilt pipeline probes the new codec and takes the header.
    f.feeder.clearFormatChange();
    RecordingPipeline rebuilt;
    f.feeder.setPipeline(nullptr);
    // The old pipeline is detached and the pending change cleared first. Probing then reads 0x17
    // at the waiting head, whose low four bits give codec 7. The new pipeline receives that header
    // and the frame behind it, not the two older frames.
    f.feeder.probeFormats();
    f.feeder.setPipeline(&rebuilt);
    f.feeder.feedPass();
    EXPECT_EQ(f.feeder.videoCodec(), 7);
    EXPECT_EQ(rebuilt.pushed.size(), 2u);
}

TEST(StreamFeederTest, AnAudioFormatChangeIsPushedWhenThePipelineTakesIt)
{
    FeedFixture f;
    f.channels.mp3(0, 0x2f);
    // The format stays 0x20 and only the low bits differ: 0x26 is 0010 0110, where the rate bits
    // 01 mean 11025 Hz and the last bit 0 means mono. Such a change within one format is enough to
    // count.
    f.channels.mp3(26, 0x26);
    f.open();
    f.pipeline.acceptsChange = true;
    f.feeder.feedPass();
    // The old frame, the configuration sample and the frame that caused it. The resync lands on
    // the time of that last frame.
    ASSERT_EQ(f.pipeline.pushed.size(), 3u);
    EXPECT_EQ(f.pipeline.pushed[1], (Pushed{coreplayer::kMediaAudioConfiguration, 26, 0, 0x20}));
    EXPECT_EQ(f.feeder.probedSoundByte(), 0x26);
    EXPECT_EQ(f.feeder.audioDescriptor().sampleRate, 11025u);
    EXPECT_EQ(f.feeder.audioDescriptor().channels, 1u);
    EXPECT_TRUE(f.feeder.resyncPending());
    EXPECT_EQ(f.feeder.resyncTime(), 26);
}

TEST(StreamFeederTest, TheCachedConfigurationsAreReplayedAheadOfTheHeads)
{
    FeedFixture f;
    // In AAC audio the second byte is the packet type: 0 for the decoder configuration, 1 for
    // coded sound.
    f.channels.add(8, 0, {0xaf, 0, 0x12, 0x10});
    f.channels.add(8, 23, {0xaf, 1, 7});
    f.channels.avcHeader(0);
    f.channels.avcFrame(0);
    f.open();
    f.feeder.feedPass();
    ASSERT_NE(f.feeder.aacConfiguration(), nullptr);
    ASSERT_NE(f.feeder.avcConfiguration(), nullptr);
    EXPECT_EQ(f.feeder.audioFormat(), 0xa0);

    // A restarted pipeline needs them again before the next frames.
    f.channels.add(8, 46, {0xaf, 1, 8});
    f.channels.avcFrame(40);
    // Passing -1 takes the time from the audio head, here 46. Replayed configurations wait in the
    // present list, which goes out before the channels. That is why the audio header at 46
    // precedes video at 40, while the heads behind it are still merged by time.
    f.feeder.replayAudioConfig(-1);
    f.feeder.replayVideoConfig();
    EXPECT_EQ(f.feeder.presentCount(), 2u);
    const size_t before = f.pipeline.pushed.size();
    f.feeder.feedPass();
    std::vector<Pushed> after(f.pipeline.pushed.begin() + long(before), f.pipeline.pushed.end());
    EXPECT_EQ(after, (std::vector<Pushed>{{kAudioKind, 46, 4, 0},
                                          {kVideoKind, 40, 4, 0},
                                          {kVideoKind, 40, 2, 0},
                                          {kAudioKind, 46, 0, 0}}))
        << "the replayed AAC header at the audio head's time, the AVC one at the video head's";

    // A header at the head is not doubled.
    f.channels.add(8, 70, {0xaf, 0, 0x12, 0x10});
    // With a configuration already at the head nothing is queued, whether the time is left to the
    // head or given as 100.
    f.feeder.replayAudioConfig(-1);
    f.feeder.replayAudioConfig(100);
    EXPECT_EQ(f.feeder.presentCount(), 0u);
}

TEST(StreamFeederTest, AProgressiveVideoStreamRestartsAtAFrameFarFromThePlayhead)
{
    struct Case {
        uint32_t playhead;
        uint32_t next;
        bool resync;
    };
    // A jump forward has to exceed 10 s: 12000 with the playhead at 0 restarts and exactly 10000
    // does not. Backwards, the 1000 ms from 5000 to 4000 are enough.
    for (const Case& c : {Case{0, 12000, true}, Case{0, 10000, false}, Case{5000, 4000, true}, Case{5000, 5040, false}}) {
        FeedFixture f;
        f.owner.progressive = true;
        f.channels.sorenson(0);
        f.open();
        f.feeder.feedPass();
        f.owner.playhead = c.playhead;
        f.channels.sorenson(c.next, false);
        f.feeder.feedPass();
        EXPECT_EQ(f.feeder.resyncPending(), c.resync) << c.playhead << " -> " << c.next;
        if (c.resync)
            EXPECT_EQ(f.feeder.resyncTime(), int64_t(c.next));
    }
}

TEST(StreamFeederTest, VideoGoesOnAloneWhenAudioStopsComing)
{
    FeedFixture f;
    f.channels.mp3(0);
    f.channels.sorenson(0);
    f.open();
    f.feeder.feedPass();
    ASSERT_EQ(f.feeder.lastAudioFed(), 0u);
    f.channels.sorenson(40, false);
    // The first pass emptied the audio list, and from here the pipeline takes no video. The frame
    // at 40 is therefore stuck with no sound left to feed.
    f.pipeline.refuseVideo = true;

    // Audio fed reaches less than 100 ms ahead of the playhead.
    f.owner.playhead = 30;
    // Audio was fed up to 0, short of 30 + 100 = 130, so the feeder gives up the sound: both audio
    // values return to 2048 and the restart is set at the playhead.
    f.feeder.feedPass();
    EXPECT_EQ(f.feeder.audioFormat(), 2048);
    EXPECT_EQ(f.feeder.probedSoundByte(), 2048);
    EXPECT_TRUE(f.feeder.resyncPending());
    EXPECT_EQ(f.feeder.resyncTime(), 30);
}

TEST(StreamFeederTest, VideoWaitsForAudioThatIsStillAheadOfThePlayhead)
{
    FeedFixture f;
    f.channels.mp3(0);
    f.channels.mp3(500);
    f.channels.sorenson(0);
    f.open();
    f.feeder.feedPass();
    f.channels.sorenson(600, false);
    f.pipeline.refuseVideo = true;
    // The counterpart of the test above: audio was fed up to 500, which is 200 ms ahead of the
    // playhead, so the refused video is no reason to drop the sound.
    f.owner.playhead = 300;
    f.feeder.feedPass();
    EXPECT_EQ(f.feeder.audioFormat(), 0x20);
    EXPECT_FALSE(f.feeder.resyncPending());
}

TEST(StreamFeederTest, ASeekRestartsUpToHalfASecondBeforeTheAudioButNotBeforeTheVideo)
{
    struct Case {
        uint32_t video;
        int64_t restart;
        bool marker;
    };
    // The restart is 500 ms before the audio, 2000 - 500 = 1500, unless the video starts later
    // than that: 1700 wins over 1500 in the second case. Video at 900 lies before the seek target
    // of 1000, and there the restart is the audio's own time with no marker.
    for (const Case& c : {Case{1200, 1500, true}, Case{1700, 1700, true}, Case{900, 2000, false}}) {
        FeedFixture f;
        // The stream has sound: the seek landed on its audio at 2 s.
        f.channels.mp3(2000);
        // Probed while audio is alone in the channels. With the video queued first, the audio of
        // the first case would come 800 ms after it, too far to be accepted, and the stream would
        // count as one without sound.
        f.feeder.probeFormats();
        f.channels.sorenson(c.video);
        f.feeder.setPipeline(&f.pipeline);
        f.feeder.setSeekTarget(1000);
        // -1 asks for a restart whose time the next pass works out from the heads. The flush
        // requested below has to use that same time.
        f.feeder.requestResync(-1);
        f.feeder.requestFlush();
        // Where a marker is due, one accepted sample stops the pass right after it, before the
        // audio frame that would clear the queued-marker state.
        f.pipeline.limit = 1;
        f.feeder.feedPass();
        EXPECT_EQ(f.feeder.resyncTime(), c.restart) << c.video;
        EXPECT_EQ(f.feeder.resyncMarkerQueued(), c.marker) << c.video;
        EXPECT_EQ(f.pipeline.flushes, (std::vector<uint32_t>{uint32_t(c.restart)})) << c.video;
        if (c.marker)
            EXPECT_EQ(f.pipeline.pushed.at(0), (Pushed{kMarker, int32_t(c.restart), 0, 0})) << c.video;
    }
}

TEST(StreamFeederTest, ClientSideSeekCommandsShiftTheirFramesAndLaterCommandsAreConsumed)
{
    FeedFixture f;
    f.channels.sorenson(0);
    // Command 0 opens a run of seek frames and command 1 closes it. The key frame at 100 goes out
    // at 99 and the frame at 140 at 141; the frame at 220 comes after the run and keeps its time.
    // Commands 4 and 9 produce no sample but must still be taken, or they would block the head.
    f.channels.command(100, 0);
    f.channels.sorenson(100);
    f.channels.sorenson(140, false);
    f.channels.command(180, 1);
    f.channels.command(200, 4);
    f.channels.command(210, 9);
    f.channels.sorenson(220, false);
    f.open();
    f.feeder.feedPass();
    // One flush for the whole sequence, 1 ms after the opening command's time of 100.
    EXPECT_EQ(f.pipeline.flushes, (std::vector<uint32_t>{101}));
    EXPECT_TRUE(f.feeder.firstFramePending());
    EXPECT_EQ(f.pipeline.pushed, (std::vector<Pushed>{{kVideoKind, 0, 1, 0},
                                                      {kVideoKind, 99, 1, 0},
                                                      {kVideoKind, 141, 2, 0},
                                                      {kVideoKind, 220, 2, 0}}))
        << "a seek frame is stamped 1 ms early, the last before a command 1 ms late";
    EXPECT_FALSE(f.feeder.inSeekFrames());
    EXPECT_EQ(f.channels.head(1), nullptr) << "every command was taken";
}

TEST(StreamFeederTest, ASeekCommandWithoutItsNextFrameWaits)
{
    FeedFixture f;
    f.channels.sorenson(0);
    // The command is the last video message queued. Without a frame behind it the feeder neither
    // takes it nor flushes, so what is already in the pipeline stays there.
    f.channels.command(100, 2);
    f.open();
    f.feeder.feedPass();
    ASSERT_NE(f.channels.head(1), nullptr);
    EXPECT_EQ(f.channels.head(1)->timestamp(), 100u);
    EXPECT_TRUE(f.pipeline.flushes.empty());
}

TEST(StreamFeederTest, TheEndOfGeneratedDataIsToldOnce)
{
    FeedFixture f;
    f.owner.generating = true;
    f.channels.sorenson(0);
    f.open();
    f.feeder.feedPass();
    EXPECT_EQ(f.pipeline.ends, 0);
    f.owner.ended = true;
    // The earlier pass emptied the lists, so the first pass after the end signals it. The second
    // must remember that, or the count would be 2.
    f.feeder.feedPass();
    f.feeder.feedPass();
    EXPECT_EQ(f.pipeline.ends, 1);
    EXPECT_TRUE(f.feeder.endSignalled());
}

TEST(StreamFeederTest, AnEmptyAudioMessageBecomesAMarker)
{
    FeedFixture f;
    f.channels.mp3(0);
    // A message without a body has no sound byte to read, so it goes out as a gap marker. The next
    // audio with a body clears the queued state again.
    f.channels.add(8, 26, {});
    f.open();
    f.feeder.feedPass();
    EXPECT_EQ(f.pipeline.kinds(), (std::vector<int32_t>{kAudioKind, kMarker}));
    EXPECT_TRUE(f.feeder.resyncMarkerQueued());
    f.channels.mp3(52);
    f.feeder.feedPass();
    EXPECT_FALSE(f.feeder.resyncMarkerQueued());
}

TEST(StreamFeederTest, PipelineLatencyFollowsTheBufferTime)
{
    // Apart from 0 and 200, the latency is the buffer time less 350 ms, held between 100 and 2000:
    // 1000 gives 650, 2349 gives 1999 and 2350 reaches the ceiling, while 350 would give 0 and is
    // raised to 100. A buffer time of 0 gives no latency, and a short one of 200 gets the ceiling,
    // not the floor.
    const std::vector<std::pair<uint32_t, uint32_t>> table = {{0, 0},      {200, 2000},   {350, 100},    {450, 100},
                                                              {1000, 650}, {2349, 1999}, {2350, 2000}, {5000, 2000}};
    for (const auto& [buffer, latency] : table)
        EXPECT_EQ(coreplayer::pipelineLatencyMs(buffer), latency) << buffer;
}

TEST(StreamFeederTest, AStreamWithoutCodecsStopsAndAFailedStartFailsThePlay)
{
    FeedFixture none;
    // Nothing is queued, so probing finds neither codec. That is an ordinary stop and not a
    // failure, and the pipeline is never started.
    EXPECT_EQ(none.feeder.openPipeline(&none.pipeline), StreamFeeder::OpenResult::kStopped);
    EXPECT_EQ(none.owner.statuses, (std::vector<std::string>{"NetStream.Play.Stop/status"}));
    EXPECT_TRUE(none.feeder.playStopped());
    EXPECT_TRUE(none.pipeline.started.empty());

    // A codec the pipeline does not list, no pipeline at all, or a start
    // that fails: the play fails at level "error", then stops.
    for (int which = 0; which < 3; ++which) {
        FeedFixture f;
        // 0x13 is codec 3, outside the listed 2, 4 and 7. The other two rounds use codec 2, so
        // they fail for their own reason.
        f.channels.add(9, 0, {uint8_t(which == 0 ? 0x13 : 0x12), 0, 0});
        f.pipeline.starts = which != 2;
        const StreamFeeder::OpenResult result = f.feeder.openPipeline(which == 1 ? nullptr : &f.pipeline);
        EXPECT_EQ(result, StreamFeeder::OpenResult::kFailed) << which;
        EXPECT_EQ(f.owner.statuses,
                  (std::vector<std::string>{"NetStream.Play.Failed/error", "NetStream.Play.Stop/status"}))
            << which;
        f.feeder.feedPass();
        EXPECT_TRUE(f.pipeline.pushed.empty()) << which;
    }
}

TEST(StreamFeederTest, AnOpenedPipelineStartsWithTheCodecsAndWaitsForTheStream)
{
    FeedFixture f;
    f.owner.bufferTime = 1000;
    f.owner.playhead = 0;
    f.channels.add(8, 0, {0xaf, 0, 0x12, 0x10});
    f.channels.avcHeader(0);
    // openPipeline() probes the heads itself, so the fixture's open() is not used. The latency of
    // 650 below is the 1000 ms buffer time less 350.
    ASSERT_EQ(f.feeder.openPipeline(&f.pipeline), StreamFeeder::OpenResult::kOpened);
    ASSERT_EQ(f.pipeline.started.size(), 1u);
    EXPECT_EQ(f.pipeline.started[0], (std::array<int32_t, 4>{7, 0xa0, 44100, 650}));
    EXPECT_TRUE(f.feeder.resyncPending());
    EXPECT_EQ(f.feeder.resyncTime(), -1) << "the first pass finds the restart point";
    EXPECT_TRUE(f.feeder.firstFramePending());
    EXPECT_EQ(f.pipeline.pauses, (std::vector<uint32_t>{0}));
    EXPECT_TRUE(f.feeder.pipelinePaused());
    f.feeder.feedPass();
    EXPECT_EQ(f.feeder.resyncTime(), 0);
    EXPECT_EQ(f.pipeline.pushed.size(), 2u);
    EXPECT_TRUE(f.owner.statuses.empty());

    // Rebuilt with samples in its store: the formats stay, the new pipeline
    // restarts at the store's first video and is fed the store again.
    f.channels.avcFrame(40);
    // Puts the frame at 40 into the store beside the two headers, which gives the rebuild three
    // samples to feed again.
    f.feeder.feedPass();
    RecordingPipeline rebuilt;
    f.owner.playhead = 10;
    // The channels are empty now, so the formats cannot come from the heads; they carry over from
    // the first open.
    ASSERT_EQ(f.feeder.openPipeline(&rebuilt), StreamFeeder::OpenResult::kOpened);
    EXPECT_EQ(rebuilt.flushes, (std::vector<uint32_t>{0}));
    f.channels.avcFrame(80);
    f.feeder.feedPass();
    // Not in order of time alone: the replayed header, stamped with the playhead's 10, has to
    // reach the new pipeline before the stored video, although that video starts at 0.
    EXPECT_EQ(rebuilt.pushed, (std::vector<Pushed>{{kAudioKind, 0, 4, 0},
                                                   {kVideoKind, 10, 4, 0},
                                                   {kVideoKind, 0, 4, 0},
                                                   {kVideoKind, 40, 2, 0},
                                                   {kVideoKind, 80, 2, 0}}))
        << "the store's audio, then the AVC header at the playhead and the store's video, ahead of the new frame";
}

TEST(StreamFeederTest, AStreamIsReadyToOpenWhenItHoldsEnough)
{
    // held is the media held in ms and quiet the ms since the last push. audioHead adds an audio
    // message beside the video frame that every case queues.
    struct Case {
        const char* name;
        bool generating;
        bool startSeen;
        uint32_t bufferTime;
        bool direct;
        bool buffering;
        uint32_t held;
        uint32_t quiet;
        bool audioHead;
        bool ready;
    };
    // Several cases sit on either side of a limit: 1999 and 2000 ms while buffering, 49 and 50 ms
    // in direct-queue play. Two pass with less: heads on both channels while buffering, and a
    // direct queue that has been quiet for 250 ms.
    const std::vector<Case> cases = {
        {"a server stream before its play start", false, false, 1000, false, false, 3000, 0, false, false},
        {"a server stream after it", false, true, 1000, false, false, 3000, 0, false, true},
        {"no buffer time outside direct-queue play", true, false, 0, false, false, 3000, 0, false, false},
        {"buffering with 1999 ms of video alone", true, false, 3000, false, true, 1999, 0, false, false},
        {"buffering with 2000 ms", true, false, 3000, false, true, 2000, 0, false, true},
        {"buffering with both heads", true, false, 3000, false, true, 100, 0, true, true},
        {"direct queue with 49 ms", true, false, 0, true, false, 49, 0, false, false},
        {"direct queue with 50 ms", true, false, 0, true, false, 50, 0, false, true},
        {"direct queue quiet for 250 ms", true, false, 0, true, false, 10, 250, false, true},
    };
    for (const Case& c : cases) {
        FeedFixture f;
        f.owner.generating = c.generating;
        f.owner.startSeen = c.startSeen;
        f.owner.bufferTime = c.bufferTime;
        f.owner.direct = c.direct;
        f.owner.isBuffering = c.buffering;
        f.owner.held = c.held;
        f.owner.quiet = c.quiet;
        // Replaces the default of 1000, so that readiness cannot come from the buffer length.
        f.owner.bufferLength = 0;
        f.channels.sorenson(0);
        if (c.audioHead)
            f.channels.mp3(0);
        EXPECT_EQ(f.feeder.ready(), c.ready) << c.name;
    }

    // With nothing held, data alone starts its clock at the data's time.
    FeedFixture data;
    data.owner.generating = true;
    data.channels.add(18, 700, {2, 0, 1, 'x'});
    // Requested first so that the last check has something to show: starting the data clock ends
    // the pending restart, although ready() still answers false.
    data.feeder.requestResync(-1);
    EXPECT_FALSE(data.feeder.ready());
    EXPECT_EQ(data.owner.dataClock, 700);
    EXPECT_FALSE(data.feeder.resyncPending());
}

// The set is guarded because registration may come from another thread than the test's. The lock
// is public since the test reads the set directly and must hold it.
class ThreadsRegistry final : public host::ThreadRegistry {
public:
    void add(host::TSafeThread* thread) override
    {
        std::lock_guard<std::mutex> hold(lock);
        threads.insert(thread);
    }
    void remove(host::TSafeThread* thread) override
    {
        std::lock_guard<std::mutex> hold(lock);
        threads.erase(thread);
    }
    std::mutex lock;
    std::set<host::TSafeThread*> threads;
};

TEST(StreamDecodeThreadTest, FeedsWhatArrivesUnderTheMediaLockUntilStopped)
{
    FeedFixture f;
    std::mutex mediaLock;
    std::condition_variable pushed;
    f.pipeline.pushedEvent = &pushed;
    f.channels.sorenson(0);
    f.open();
    ThreadsRegistry registry;
    // Declared after the locks, the feeder and the registry it refers to, so it is destroyed
    // before them.
    coreplayer::StreamDecodeThread thread(mediaLock, f.feeder, &registry);
    ASSERT_TRUE(thread.start());
    EXPECT_TRUE(thread.start()) << "a running thread is left as it is";
    {
        std::lock_guard<std::mutex> hold(registry.lock);
        ASSERT_EQ(registry.threads.size(), 1u);
        EXPECT_EQ((*registry.threads.begin())->name(), "NetStreamDataFeeder") << "the whole name, past the system's 15";
    }
    // The size is read under the media lock, which the feeding also runs under, so a push made
    // before the wait began is seen at once. The ten seconds turn a hang into a failed check.
    auto waitFor = [&](size_t count) {
        std::unique_lock<std::mutex> hold(mediaLock);
        return pushed.wait_for(hold, std::chrono::seconds(10), [&] { return f.pipeline.pushed.size() >= count; });
    };
    EXPECT_TRUE(waitFor(1));
    {
        // The lists have no lock of their own, so adding must exclude the feeding thread. wake()
        // follows after the block, when the thread can take the lock.
        std::lock_guard<std::mutex> hold(mediaLock);
        f.channels.sorenson(40, false);
        f.channels.sorenson(80, false);
    }
    thread.wake();
    EXPECT_TRUE(waitFor(3));
    // stop() has to return with the thread already gone from the registry, which is read below
    // without any waiting.
    EXPECT_TRUE(thread.stop());
    EXPECT_FALSE(thread.running());
    std::lock_guard<std::mutex> hold(registry.lock);
    EXPECT_TRUE(registry.threads.empty());
}

} // namespace
} // namespace feedtest
