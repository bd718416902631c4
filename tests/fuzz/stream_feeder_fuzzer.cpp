// Received media through a stream's feeding into a pipeline that refuses
// by a pattern: arbitrary audio, video and data messages (sound bytes,
// codecs, AVC packet types, command frames, empty payloads, times that
// jump back) arrive between probes, opens, passes, resyncs, replays and
// trims.
//
// Input: four option bytes (the refusal pattern, whether format changes are
// taken, the stream's kind, the buffer time), then records: an operation
// byte; below 0xf0 it is a message of type 8, 9 or 18 (by its value mod 3:
// audio, video, data)
// followed by a 16-bit time, a length byte and that many payload bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/media/StreamSample.h"
#include "player/net/rtmp/MediaMessage.h"
#include "player/net/rtmp/MediaMessageList.h"
#include "player/net/stream/StreamFeeder.h"

using namespace coreplayer;

namespace {

// Three queues indexed by channel. The fuzz entry appends each message to the list its kind()
// picks, and the feeder looks at the head and takes from there, so a channel number has to stay
// within 0 to 2.
class FuzzChannels final : public FeedChannels {
public:
    const MediaMessage* head(int32_t channel) override { return lists[size_t(channel)].head(); }
    MediaMessage* take(int32_t channel) override { return lists[size_t(channel)].takeHead(); }
    MediaMessageList lists[3];
};

// Accepts or refuses samples by the input's bit pattern and keeps a reference to each accepted
// one, so samples outlive the push as they would in a pipeline that still has to decode them.
class FuzzPipeline final : public FeedPipeline {
public:
    ~FuzzPipeline() { releaseAll(); }
    bool pushSample(StreamSample* sample) override
    {
        // Every field the decoders read is read once here.
        checksum += uint32_t(sample->kind() + sample->timestamp() + sample->headerLength() + sample->payloadSize());
        // Touching the last byte shows whether the stated size really lies in memory; an empty
        // payload has no last byte, hence the test.
        if (sample->payloadSize())
            checksum += sample->payload()[sample->payloadSize() - 1];
        // Bit count % 8 of the pattern decides, and count advances on refusals too, so a retried
        // sample meets the next bit. With refusals 0x05, pushes 0, 2, 8 and 10 are refused; with
        // 0xff none gets in.
        if ((refusals >> (count++ % 8)) & 1)
            return false;
        // Taken only after the refusal test: a refused sample gains no reference and stays
        // entirely the caller's.
        sample->addRef();
        held.push_back(sample);
        // Bounds memory on long inputs: the 65th held sample empties the list.
        if (held.size() > 64)
            releaseAll();
        return true;
    }
    // Ignores the time it is given and drops everything held.
    void flushFrom(uint32_t) override { releaseAll(); }
    void signalEnd() override {}
    void codecLists(FeedCodecLists& lists) override
    {
        // The count has to match the number of codes filled in above it.
        lists.video = {2, 3, 4, 5, 6, 7};
        lists.videoCount = 6;
        lists.audio = {0x00, 0x10, 0x20, 0x30, 0xa0, 0xb0};
        lists.audioCount = 6;
    }
    bool acceptsFormatChange(int32_t, int32_t) override { return changes; }
    bool startPipeline(int32_t, int32_t, const PcmFormat&, uint32_t) override { return changes; }
    void pauseAt(uint32_t) override {}

    void releaseAll()
    {
        for (StreamSample* sample : held)
            sample->release();
        held.clear();
    }

    uint8_t refusals = 0;
    bool changes = false;
    uint32_t count = 0;
    uint32_t checksum = 0;
    std::vector<StreamSample*> held;
};

// Answers the feeder's questions from the bits of one option byte, fixed for the run. Some bits
// answer two questions, such as bit 0 for the progressive source and the seen play start; only the
// playhead moves between operations.
class FuzzOwner final : public FeedOwner {
public:
    bool progressiveSource() const override { return (kind & 1) != 0; }
    bool dataGeneration() const override { return (kind & 2) != 0; }
    bool paused() const override { return (kind & 4) != 0; }
    bool directQueueMode() const override { return (kind & 8) != 0; }
    uint32_t bufferTimeMs() const override { return bufferTime; }
    bool buffering() override { return (kind & 16) != 0; }
    bool endOfStream() override { return (kind & 32) != 0; }
    uint32_t bufferLengthMs() override { return playhead % 200; }
    void enterBuffering() override {}
    uint32_t playheadMs() override { return playhead; }
    bool stopSeenAfterStart() const override { return (kind & 64) != 0; }
    bool dataHeldByPump() const override { return false; }
    bool soundActive() const override { return (kind & 128) != 0; }
    // The message ends here, so the reference that came with it is given up.
    void deliverData(MediaMessage* message) override { message->release(); }
    void countPlayed(uint32_t) override {}
    bool playStartSeen() const override { return (kind & 1) != 0; }
    // Follows the playhead but wraps: at 4000 it gives 1000.
    uint32_t heldMs() override { return playhead % 3000; }
    uint32_t sinceLastPush() override { return playhead % 500; }
    bool dataEnded() override { return (kind & 32) != 0; }
    bool dataClockStarted() override { return false; }
    void startDataClock(uint32_t) override {}
    void raiseStatus(const char*, const char*) override {}

    uint8_t kind = 0;
    uint32_t bufferTime = 0;
    uint32_t playhead = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    // Declared before the feeder, which refers to all three, so that they are destroyed after it;
    // the pipeline then releases what it still holds.
    FuzzChannels channels;
    FuzzPipeline pipeline;
    FuzzOwner owner;
    pipeline.refusals = data[0];
    pipeline.changes = (data[1] & 1) != 0;
    owner.kind = data[2];
    // Gives 0 to 5100 ms in steps of 20.
    owner.bufferTime = uint32_t(data[3]) * 20;
    StreamFeeder feeder(owner, channels);
    feeder.setPipeline(&pipeline);
    size_t at = 4;
    while (at < size) {
        const uint8_t operation = data[at++];
        switch (operation) {
        case 0xf0:
            feeder.feedPass();
            break;
        case 0xf1:
            feeder.probeFormats();
            break;
        case 0xf2:
            feeder.requestResync(-1);
            feeder.requestFlush();
            feeder.setSeekTarget(owner.playhead);
            break;
        case 0xf3:
            feeder.replayAudioConfig(-1);
            feeder.replayVideoConfig();
            break;
        case 0xf4:
            feeder.trimSampleStore(owner.playhead);
            break;
        case 0xf5:
            feeder.replaySampleStore();
            break;
        case 0xf6:
            // Later seeks and trims use this value, so where these steps fall in the input decides
            // the times they ask for.
            owner.playhead += 1000;
            break;
        case 0xf7:
            feeder.clearFormatChange();
            feeder.resyncDone();
            break;
        case 0xf8:
            if (feeder.ready())
                feeder.openPipeline(&pipeline);
            break;
        default: {
            // A record cut short within its three header bytes ends the run, without the final
            // pass. The check also keeps the subtraction for the length from wrapping.
            if (size - at < 3)
                return 0;
            // Operations 0xf9 to 0xff land here too: 0xf9 is 249, and 249 % 3 is 0, which gives
            // type 8.
            static constexpr uint8_t kTypes[] = {8, 9, 18};
            const uint32_t time = uint32_t(data[at]) << 8 | data[at + 1];
            // Cut to what is left: a length byte of 200 with 10 bytes remaining gives 10.
            const size_t length = std::min<size_t>(data[at + 2], size - at - 3);
            MediaMessage* message = MediaMessage::create(uint32_t(length));
            if (!message)
                return 0;
            message->setType(kTypes[operation % 3]);
            message->setTimestamp(time);
            message->append(data + at + 3, uint32_t(length));
            // The type is set before kind() is asked for the list.
            channels.lists[size_t(message->kind())].append(message);
            at += 3 + length;
            break;
        }
        }
    }
    // Gives messages queued since the last pass a chance to be fed.
    feeder.feedPass();
    return 0;
}
