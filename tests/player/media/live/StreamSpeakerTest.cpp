/*
 * Tests the path of live audio from a received message to the output: StreamSpeaker takes messages
 * through push, weighs the queue against the JitterEstimator's estimate, and then queues, shortens
 * or drops the sound. Telephone audio can instead pass through a jitter buffer that the output
 * pulls from, or through LiveTranscoder, which turns it into PCM. RecordingOutput holds on to
 * queued buffers until a test plays them, so queue lengths are exact, and a virtual clock sets the
 * arrival times. SpeakerManager sees the speakers of the whole process, so a test that suspends
 * outputs resumes them before it ends.
 */
#include "player/media/live/StreamSpeaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include <speex/speex.h>

#include "tests/VirtualMachClock.h"
#include "player/media/live/JitterEstimator.h"
#include "player/media/live/LiveTranscoder.h"
#include "player/media/live/SpeakerManager.h"
#include "player/media/sound/G711Codec.h"
#include "player/media/sound/NellymoserKit.h"
#include "player/net/rtmp/MediaMessage.h"

namespace coreplayer {
namespace {

// An output that keeps what it is handed and plays it only when told.
class RecordingOutput : public SpeakerOutput {
public:
    explicit RecordingOutput(SpeakerOutputOwner& owner) : m_owner(owner) {}
    bool open() override
    {
        ++opens;
        return openResult;
    }
    // Stopping hands the queued buffers back to the owner, so a flush leaves none of them waiting
    // here.
    void stop() override
    {
        ++stops;
        playAll();
    }
    void close() override {}
    void pause() override { paused = true; }
    void resume() override
    {
        paused = false;
        ++resumes;
    }
    bool isPaused() const override { return paused; }
    // The buffer stays the speaker's and counts as queued until bufferDone gives it back.
    void enqueue(SpeakerOutputBuffer* buffer) override
    {
        queued.push_back(buffer);
        ++enqueued;
    }
    void registerBuffer(SpeakerOutputBuffer*) override {}
    void unregisterBuffer(SpeakerOutputBuffer*) override {}

    void playAll()
    {
        for (SpeakerOutputBuffer* buffer : queued)
            m_owner.bufferDone(buffer);
        queued.clear();
    }

    bool openResult = true;
    bool paused = false;
    int32_t opens = 0;
    int32_t stops = 0;
    int32_t resumes = 0;
    int32_t enqueued = 0;
    std::vector<SpeakerOutputBuffer*> queued;

private:
    // The speaker that made this output; the reference has to stay valid as long as the output
    // does.
    SpeakerOutputOwner& m_owner;
};

// The first data byte is the format and the sound follows, so the size is one more than the
// payload. The tests that push the message do not release it afterwards.
MediaMessage* audioMessage(uint8_t format, const std::vector<uint8_t>& payload, uint32_t timestamp)
{
    MediaMessage* message = MediaMessage::create(uint32_t(1 + payload.size()));
    message->setType(kRtmpAudio);
    message->data()[0] = format;
    // memcpy must not be given a null pointer, which data() of an empty vector may be.
    if (!payload.empty())
        std::memcpy(message->data() + 1, payload.data(), payload.size());
    message->setDataSize(uint32_t(1 + payload.size()));
    message->setTimestamp(timestamp);
    return message;
}

// 100 ms of 16-bit little-endian PCM at 22050 Hz, mono: format 0x3A.
constexpr uint8_t kPcm22k = 0x3A;
std::vector<uint8_t> pcm100ms(int16_t level)
{
    std::vector<uint8_t> bytes(2205 * 2);
    for (size_t i = 0; i < 2205; ++i) {
        // A square wave with a period of 50 samples, 441 Hz, that starts at +level; the trailer
        // test relies on that first sample.
        const int16_t value = int16_t(i % 50 < 25 ? level : -level);
        bytes[2 * i] = uint8_t(value & 0xff);
        // Shifted as an unsigned value, so a negative sample gives its plain high byte.
        bytes[2 * i + 1] = uint8_t(uint16_t(value) >> 8);
    }
    return bytes;
}

// A spread of spreadMs in a slot that is then left, so the estimate weighs
// it with the newest weight.
void shapeEstimate(JitterEstimator& estimator, int32_t spreadMs)
{
    estimator.noteArrival(0, 0, 5000);
    // Both arrivals have timestamp 0, so the difference between their arrival times is the spread.
    // This second call is also the one that leaves the slot, with 5000 + 5001 as the third
    // arguments, and so lets the spread count.
    estimator.noteArrival(spreadMs, 0, 5001);
}

class StreamSpeakerTest : public ::testing::Test {
protected:
    // convert turns transcoding on from the start. Left false, telephone audio goes to the jitter
    // buffer unless an output has failed to open.
    void make(bool convert = false)
    {
        speaker = std::make_unique<StreamSpeaker>(
            [this](SpeakerOutputOwner& owner) {
                auto made = std::make_unique<RecordingOutput>(owner);
                // The speaker owns the output and this pointer only watches it. It is set each
                // time the factory runs, so it follows the speaker to the output made last.
                output = made.get();
                return made;
            },
            convert, nullptr);
    }

    // Declared before the speaker, so it is set up before the speaker is made and outlives it.
    vyr::test::VirtualMachClock clock{5000};
    RecordingOutput* output = nullptr;
    std::unique_ptr<StreamSpeaker> speaker;
};

TEST(JitterEstimatorTest, AFreshEstimatorAnswers120AndTheNewestSpreadWeighsMost)
{
    JitterEstimator estimator;
    EXPECT_EQ(estimator.estimate(), 120);
    shapeEstimate(estimator, 1115);
    EXPECT_EQ(estimator.estimate(), 500) << "(987 x 1115 + 1595 x 120) / 2582";
    // The current slot does not count until it is left.
    estimator.noteArrival(0, 0, 100);
    estimator.noteArrival(2900, 0, 100);
    EXPECT_EQ(estimator.estimate(), 500);

    JitterEstimator bursts;
    bursts.noteArrival(0, 0, 100);
    bursts.noteArrival(300, 0, 100);
    // Closing the burst keeps its spread of 300 but starts a new reference, so the pause between
    // 300 and 1000 does not count as jitter.
    bursts.closeBurst();
    bursts.noteArrival(1000, 0, 100);
    bursts.noteArrival(1400, 0, 9900);
    // Spread 300 carried, plus 400 in the new burst.
    EXPECT_EQ(bursts.estimate(), int32_t((987.0 * 700 + 1595.0 * 120) / 2582));
    for (int32_t slot = 0; slot < 20; ++slot) {
        bursts.noteArrival(0, 0, 100);
        bursts.noteArrival(100000, 0, 10000);
    }
    // Twenty slots with a spread of 100000 would go far beyond the limit, so the estimate stops at
    // kMaximumMs.
    EXPECT_EQ(bursts.estimate(), JitterEstimator::kMaximumMs);
}

TEST(StreamSpeakerStaticTest, TheSpeedupIntervalFollowsHowFarTheQueueIsPastTheEstimate)
{
    const struct {
        int32_t queued;
        int32_t interval;
    } cases[] = {{900, 0}, {960, 0}, {961, 128}, {1000, 128}, {1101, 64}, {1500, 32}, {2001, 16}, {2100, 16}};
    for (const auto& c : cases)
        EXPECT_EQ(StreamSpeaker::speedupInterval(c.queued, 800), c.interval) << c.queued;
}

TEST_F(StreamSpeakerTest, AFullQueueDropsUntilItsExcessOverTheEstimateIsGone)
{
    make();
    shapeEstimate(speaker->estimator(), 1115);
    ASSERT_EQ(speaker->estimator().estimate(), 500);
    uint32_t time = 0;
    int32_t accepted = 0;
    // The count of 100 ends the loop if the queue should never fill.
    while (speaker->queuedMs() < JitterEstimator::kMaximumMs && accepted < 100) {
        EXPECT_GT(speaker->push(audioMessage(kPcm22k, pcm100ms(8000), time += 100), nullptr), 0);
        ++accepted;
    }
    ASSERT_GE(speaker->queuedMs(), JitterEstimator::kMaximumMs);
    const int32_t enqueued = output->enqueued;
    EXPECT_EQ(speaker->push(audioMessage(kPcm22k, pcm100ms(8000), time += 100), nullptr), 0);
    // The amount to drop is the 2500 ms between the full queue and the estimate, and the refused
    // message has already taken its 100 ms from it.
    EXPECT_EQ(speaker->dropMs(), 3000 - 500 - 100);
    // Even once the queue has played, the rest of the 2500 ms goes.
    output->playAll();
    // 24 messages of 100 ms use up the remaining 2400 ms. Dropping goes on although the queue is
    // empty by now, so the sound has one long gap and not many short ones.
    for (int32_t i = 0; i < 24; ++i)
        speaker->push(audioMessage(kPcm22k, pcm100ms(8000), time += 100), nullptr);
    EXPECT_EQ(output->enqueued, enqueued);
    EXPECT_EQ(speaker->dropMs(), 0);
    // The first message after the drop is queued again.
    speaker->push(audioMessage(kPcm22k, pcm100ms(8000), time += 100), nullptr);
    EXPECT_EQ(output->enqueued, enqueued + 1);
}

TEST_F(StreamSpeakerTest, QueuedAudioPastTheEstimateIsPlayedFaster)
{
    make();
    shapeEstimate(speaker->estimator(), 1115);
    uint32_t time = 0;
    std::vector<int32_t> durations;
    for (int32_t i = 0; i < 12; ++i)
        durations.push_back(speaker->push(audioMessage(kPcm22k, pcm100ms(8000), time += 100), nullptr));
    // Up to 600 ms queued each buffer keeps its 100 ms; past it they are
    // shortened (the time-scale filter holds back a frame at first).
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(durations[i], 100) << i;
    int32_t shortened = 0;
    for (size_t i = 7; i < durations.size(); ++i)
        shortened += 100 - durations[i];
    EXPECT_GT(shortened, 0);
    EXPECT_FALSE(speaker->prebuffering());
    EXPECT_FALSE(output->paused);
}

TEST_F(StreamSpeakerTest, AnEmptyMessageWhilePrebufferingStartsPlayback)
{
    make();
    shapeEstimate(speaker->estimator(), 1115);
    // Three messages make 300 ms, below the estimate of 500, so the speaker is still collecting
    // and the output stays paused.
    for (uint32_t t = 100; t <= 300; t += 100)
        speaker->push(audioMessage(kPcm22k, pcm100ms(8000), t), nullptr);
    EXPECT_EQ(speaker->queuedMs(), 300);
    EXPECT_TRUE(speaker->prebuffering());
    EXPECT_TRUE(output->paused);
    EXPECT_TRUE(speaker->hasQueuedAudio());
    // The message has no data at all, not even a format byte. It marks the end of the talk, so
    // waiting for more sound would leave the 300 ms unplayed.
    MediaMessage* endOfTalk = MediaMessage::create(0);
    endOfTalk->setTimestamp(400);
    EXPECT_EQ(speaker->push(endOfTalk, nullptr), 0);
    EXPECT_FALSE(speaker->prebuffering());
    EXPECT_FALSE(output->paused);
    EXPECT_TRUE(speaker->ended());
    EXPECT_FALSE(speaker->hasQueuedAudio());
}

TEST_F(StreamSpeakerTest, AFiveByteHeaderPacketKeepsTheFormat)
{
    make();
    speaker->push(audioMessage(kPcm22k, pcm100ms(8000), 100), nullptr);
    // Taken after the first message, which flushes as well because it sets the format.
    const int32_t stops = output->stops;
    // With the format byte the packet is five bytes long. Its 0x0F differs from the current
    // format, but it carries no sound, so it must not cause a flush.
    EXPECT_EQ(speaker->push(audioMessage(0x0F, {0, 0, 0, 0}, 200), nullptr), 0);
    EXPECT_EQ(speaker->format().format, kPcm22k);
    EXPECT_EQ(output->stops, stops) << "nothing was flushed";
    // A real change of format flushes what was queued.
    speaker->push(audioMessage(0x3E, std::vector<uint8_t>(882, 0), 300), nullptr);
    EXPECT_EQ(speaker->format().format, 0x3E);
    EXPECT_GT(output->stops, stops);
}

TEST_F(StreamSpeakerTest, AMicrophoneTrailerIsCutOffAndApplied)
{
    make();
    std::vector<uint8_t> payload = pcm100ms(8000);
    // The first value is a volume in percent: 50 brings the first sample from 8000 down to 4000.
    const int32_t trailer[5] = {50, 100, 0, 0, 100};
    const size_t at = payload.size();
    payload.resize(at + sizeof trailer);
    std::memcpy(payload.data() + at, trailer, sizeof trailer);
    MediaMessage* message = audioMessage(kPcm22k, payload, 100);
    message->setStreamId(StreamSpeaker::kMicrophoneStreamId);
    const SoundXform identity;
    // The transform passed in changes nothing, so the lower level can only come from the trailer.
    // With its 20 bytes left in, the buffer would be longer than 4410 bytes.
    EXPECT_EQ(speaker->push(message, &identity), 100) << "the trailer is no sound";
    ASSERT_EQ(output->queued.size(), 1u);
    const auto* samples = reinterpret_cast<const int16_t*>(output->queued[0]->data);
    EXPECT_EQ(output->queued[0]->length, 2205 * 2);
    EXPECT_NEAR(samples[0], 4000, 1);
}

TEST_F(StreamSpeakerTest, AnOutputThatCannotOpenEndsTheStreamAndTurnsTranscodingOn)
{
    make();
    // Works after make() because the speaker creates its output at once but opens it only when
    // sound arrives.
    output->openResult = false;
    EXPECT_EQ(speaker->push(audioMessage(kPcm22k, pcm100ms(8000), 100), nullptr), 0);
    EXPECT_TRUE(speaker->ended());
    EXPECT_EQ(output->enqueued, 0);
    // Later telephone audio comes as PCM at 11 kHz, which any output plays.
    output->openResult = true;
    speaker->push(audioMessage(0x72, std::vector<uint8_t>(160, linearToALaw(1000)), 200), nullptr);
    // The format is that of the transcoded sound, not the 0x72 that was pushed, and PCM does not
    // use the jitter buffer. JitterPlayoutTest pushes the same 0x72 to a speaker whose output
    // opened and gets the jitter buffer.
    EXPECT_EQ(speaker->format().format, 0x06);
    EXPECT_FALSE(speaker->usesJitterBuffer());
}

// G.711 packets of 20 ms (160 A-law bytes of a tone) through the jitter
// buffer, pulled 10 ms at a time as the output would.
class JitterPlayoutTest : public StreamSpeakerTest {
protected:
    std::vector<uint8_t> packet(int32_t index)
    {
        std::vector<uint8_t> bytes(160);
        for (int32_t i = 0; i < 160; ++i)
            bytes[size_t(i)] = linearToALaw(int32_t(8000 * std::sin(2 * 3.14159265 * 500 * (index * 160 + i) / 8000)));
        return bytes;
    }

    // The results of the pulls for packets 0..count-1, with the lost ones
    // never sent; two pulls per packet time.
    std::vector<int32_t> play(int32_t count, const std::vector<int32_t>& lost)
    {
        // Every run gets a new speaker, so losses in one run do not change the estimate in the
        // next. Only the clock runs on.
        make();
        SpeakerOutputBuffer buffer(4096);
        std::vector<int32_t> results;
        for (int32_t i = 0; i < count; ++i) {
            // Time passes for a lost packet too, and the pulls below still happen, which is how
            // the gap reaches the jitter buffer.
            clock.advanceMs(20);
            if (std::find(lost.begin(), lost.end(), i) == lost.end())
                speaker->push(audioMessage(0x72, packet(i), uint32_t(i * 20)), nullptr);
            for (int32_t pull = 0; pull < 2; ++pull) {
                results.push_back(speaker->fillFromJitter(&buffer));
                // Gives the buffer back, so the same one can be filled by the next pull.
                speaker->bufferDone(&buffer);
            }
        }
        return results;
    }
};

TEST_F(JitterPlayoutTest, ALostPacketIsConcealedAndALongLossTurnsSilent)
{
    const std::vector<int32_t> clean = play(40, {});
    const std::vector<int32_t> one = play(40, {20});
    const std::vector<int32_t> long_ = play(40, {20, 21, 22, 23});
    auto silent = [](const std::vector<int32_t>& results) {
        int32_t count = 0;
        bool started = false;
        for (int32_t r : results) {
            // Pulls before the first sound are the jitter buffer filling up and do not count as
            // silence.
            started = started || r > 0;
            if (started && r < 1)
                ++count;
        }
        return count;
    };
    EXPECT_EQ(silent(clean), 0);
    EXPECT_EQ(silent(one), 0) << "both frames of the lost packet are concealed";
    // Eight frames lost: five concealed, the sixth to the eighth silent.
    EXPECT_EQ(silent(long_), 3);
    // These look at the speaker of the last run, as play() replaced the earlier ones.
    EXPECT_TRUE(speaker->usesJitterBuffer());
    EXPECT_EQ(speaker->outputSampleRate(), 8000);
}

TEST(LiveTranscoderTest, EightAndSixteenKilohertzCodecsBecomePcmAt11Or22kHz)
{
    LiveTranscoder transcoder(nullptr);
    MediaMessage* g711 = transcoder.transcode(audioMessage(0x72, std::vector<uint8_t>(160, linearToALaw(1000)), 40));
    ASSERT_EQ(g711->data()[0], 0x06);
    // 160 samples at 8000 Hz become 220 at 11025 Hz, rounded down from 220.5, so the message has
    // 441 bytes with its format byte.
    EXPECT_EQ(g711->dataSize(), 1u + 2u * (160 * 11025 / 8000));
    EXPECT_EQ(g711->timestamp(), 40u);
    g711->release();

    // Two wide-band Speex frames decode to 640 samples.
    void* encoder = speex_encoder_init(speex_lib_get_mode(SPEEX_MODEID_WB));
    SpeexBits bits;
    speex_bits_init(&bits);
    std::vector<int16_t> frame(320, 0);
    // Both frames go into the same bits without a reset between them, so one payload carries two
    // frames of 320 samples.
    for (int32_t f = 0; f < 2; ++f) {
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = int16_t(3000 * std::sin(0.1 * double(i + size_t(f) * 320)));
        speex_encode_int(encoder, frame.data(), &bits);
    }
    char packed[512];
    const int length = speex_bits_write(&bits, packed, sizeof packed);
    speex_bits_destroy(&bits);
    speex_encoder_destroy(encoder);
    MediaMessage* speex = transcoder.transcode(audioMessage(0xB2, std::vector<uint8_t>(packed, packed + length), 0));
    ASSERT_EQ(speex->data()[0], 0x0A);
    // 640 x 22050 / 16000 = 882 samples, 1765 bytes with the format byte.
    EXPECT_EQ(speex->dataSize(), 1u + 2u * (640 * 22050 / 16000));
    speex->release();

    // Codecs the outputs take pass as they are.
    MediaMessage* pcm = audioMessage(kPcm22k, pcm100ms(100), 0);
    // The same message comes back, so it is released once.
    EXPECT_EQ(transcoder.transcode(pcm), pcm);
    pcm->release();
    // 512 samples are two blocks of 256. Each is rounded down from 352.8 by itself, which gives
    // 704 where scaling all 512 at once would give 705.
    EXPECT_EQ(LiveTranscoder::outputCount(4, 512), 704) << "352 per Nellymoser block";
    EXPECT_EQ(LiveTranscoder::outputCount(5, 256), 352);
}

TEST(LiveTranscoderTest, StretchingInterpolatesAndKeepsBothEnds)
{
    // Stretching works in place, so the vector already has room for all 8 samples behind the 4 of
    // input.
    std::vector<int16_t> samples = {0, 100, 200, 300, 0, 0, 0, 0};
    LiveTranscoder::stretch(samples.data(), 4, 8);
    EXPECT_EQ(samples[0], 0);
    // Each output step is half an input step, so sample 6 already reaches 300. Sample 7 would lie
    // between the last input and nothing, and repeats the last one.
    EXPECT_EQ(samples[7], 300);
    for (size_t i = 1; i < 7; ++i)
        EXPECT_EQ(samples[i], int16_t(i * 50)) << i;
}

TEST_F(StreamSpeakerTest, TheManagerSeesEverySpeakerIdleUntilOnePlays)
{
    make();
    EXPECT_TRUE(SpeakerManager::process().allIdle());
    // The first message of a format flushes, which marks the stream ended
    // again; the next one plays.
    speaker->push(audioMessage(kPcm22k, pcm100ms(8000), 100), nullptr);
    speaker->push(audioMessage(kPcm22k, pcm100ms(8000), 150), nullptr);
    EXPECT_FALSE(SpeakerManager::process().allIdle());
    // Acts on the speakers of the whole process, so the matching resume below also keeps later
    // tests from starting suspended.
    SpeakerManager::process().suspendOutputs();
    EXPECT_TRUE(SpeakerManager::process().allIdle());
    // Answering the full 100 ms lets the sender go on as if the sound had been played.
    EXPECT_EQ(speaker->push(audioMessage(kPcm22k, pcm100ms(8000), 200), nullptr), 100)
        << "a suspended speaker answers the length and plays nothing";
    SpeakerManager::process().resumeOutputs();
    // Read again after the resume, as the factory may have set the pointer to another output.
    ASSERT_NE(output, nullptr);
    speaker->push(audioMessage(kPcm22k, pcm100ms(8000), 300), nullptr);
    EXPECT_EQ(output->enqueued, 1);
}

} // namespace
} // namespace coreplayer
