#include "platform/ios/media/CTSpeakerOutput.h"

#include "AudioOutputDoubles.h"
#include "vm/gc/HeapFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace vyr {
namespace {

using coreplayer::SpeakerOutputBuffer;

// A stream speaker whose jitter buffer yields a fixed number of decoded
// pieces of a given size, each byte its piece's number.
class JitterSpeaker : public coreplayer::SpeakerOutputOwner {
public:
    int32_t outputSampleRate() const override { return rate; }
    int32_t streamFormat() const override { return format; }
    SpeakerOutputBuffer* getBuffer(int32_t bytes) override
    {
        owned.push_back(CTSpeakerOutput::newBuffer(bytes));
        requestedBytes = bytes;
        return owned.back().get();
    }
    int32_t fillFromJitter(SpeakerOutputBuffer* buffer) override
    {
        if (piecesLeft == 0)
            return 0;
        --piecesLeft;
        ++decoded;
        buffer->length = pieceBytes;
        std::fill(buffer->data, buffer->data + pieceBytes, static_cast<uint8_t>(decoded));
        return 1;
    }
    void bufferDone(SpeakerOutputBuffer* buffer) override { done.push_back(buffer); }
    // The buffers handed back with audio in them, leaving out the jitter
    // buffer's empty answers.
    std::vector<SpeakerOutputBuffer*> played() const
    {
        std::vector<SpeakerOutputBuffer*> withAudio;
        std::copy_if(done.begin(), done.end(), std::back_inserter(withAudio), [](const SpeakerOutputBuffer* buffer) { return buffer->length > 0; });
        return withAudio;
    }

    int32_t rate = 8000;
    // G.711 A-law, 16-bit mono.
    int32_t format = 0x72;
    int32_t piecesLeft = 0;
    int32_t pieceBytes = 160;
    int32_t decoded = 0;
    int32_t requestedBytes = 0;
    std::vector<std::unique_ptr<SpeakerOutputBuffer>> owned;
    std::vector<SpeakerOutputBuffer*> done;
};

class CTSpeakerOutputTest : public TVgc::HeapFixture {
protected:
    void SetUp() override
    {
        HeapFixture::SetUp();
        host::AudioQueueFactory::install(&factory);
        host::AudioSession::install(&session);
    }

    void TearDown() override
    {
        if (output.queue())
            output.queue()->waitForCallbacks();
        output.close();
        host::AudioSession::install(nullptr);
        host::AudioQueueFactory::install(nullptr);
        HeapFixture::TearDown();
    }

    mediatest::ManualQueueFactory factory;
    host::AudioSession session;
    JitterSpeaker speaker;
    CTSpeakerOutput output{speaker};
};

TEST(CTSpeakerOutputSizeTest, BuffersHold40MsOfPacketCodecsAnd100MsOfTheOthers)
{
    struct Case {
        int32_t rate;
        int32_t format;
        int32_t bytes;
    } cases[] = {
        {8000, 0x72, 640},     // G.711 A-law
        {8000, 0x82, 640},     // G.711 mu-law
        {16000, 0xb2, 1280},   // Speex
        {8000, 0x70, 320},     // 8-bit samples
        {44100, 0x0f, 17640},  // stereo 16-bit PCM
        {22050, 0x12, 4410},   // ADPCM, mono
        {11025, 0x03, 4408},   // stereo 16-bit: 4410 would end inside a frame
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTSpeakerOutput::bufferBytesFor(c.rate, c.format), c.bytes) << std::hex << c.format;
}

TEST_F(CTSpeakerOutputTest, G711At8000HzPlaysThroughEight640ByteBuffersPrimedAtOpen)
{
    speaker.piecesLeft = 3;
    ASSERT_TRUE(output.open());
    EXPECT_TRUE(output.running());
    ASSERT_EQ(factory.formats.size(), 1u);
    EXPECT_EQ(factory.formats[0].sampleRate, 8000.0);
    EXPECT_EQ(factory.formats[0].channelsPerFrame, 1u);
    EXPECT_EQ(factory.formats[0].bitsPerChannel, 16u);
    EXPECT_EQ(output.bufferBytes(), 640);
    EXPECT_EQ(speaker.requestedBytes, 640);
    EXPECT_EQ(output.queue()->volume(), 1.0f);
    EXPECT_EQ(output.queue()->queuedBuffers(), 8u);

    // The first buffer found nothing decoded: half a buffer of silence;
    // the next took the three decoded pieces, the rest silence again.
    std::vector<uint8_t> played = hosttest::pullFrom(*output.queue(), 320 + 480);
    EXPECT_TRUE(std::all_of(played.begin(), played.begin() + 320, [](uint8_t byte) { return byte == 0; }));
    std::vector<uint8_t> expected;
    for (uint8_t piece = 1; piece <= 3; ++piece)
        expected.insert(expected.end(), 160, piece);
    EXPECT_EQ(std::vector<uint8_t>(played.begin() + 320, played.end()), expected);
    // The played pieces went back to the speaker, as did each empty answer of its jitter buffer.
    EXPECT_EQ(speaker.played().size(), 3u);
}

TEST_F(CTSpeakerOutputTest, PausedOutputPlaysFullBuffersOfZerosAndKeepsEnqueuedAudioForTheResume)
{
    ASSERT_TRUE(output.open());
    output.pause();
    EXPECT_TRUE(output.isPaused());
    auto kept = CTSpeakerOutput::newBuffer(160);
    kept->length = 160;
    std::fill(kept->data, kept->data + 160, uint8_t{7});
    output.enqueue(kept.get());
    EXPECT_EQ(output.pendingCount(), 1);

    // Buffers refilled while paused come back whole, and silent.
    hosttest::pullFrom(*output.queue(), output.queue()->queuedBytes());
    EXPECT_EQ(output.queue()->queuedBytes(), 8u * 640u);
    std::vector<uint8_t> played = hosttest::pullFrom(*output.queue(), 640);
    EXPECT_TRUE(std::all_of(played.begin(), played.end(), [](uint8_t byte) { return byte == 0; }));
    EXPECT_TRUE(speaker.played().empty());

    // After the resume the kept audio is the next refill's.
    output.resume();
    hosttest::pullFrom(*output.queue(), 8u * 640u);
    EXPECT_EQ(hosttest::pullFrom(*output.queue(), 160), std::vector<uint8_t>(160, 7));
    EXPECT_EQ(speaker.played(), std::vector<SpeakerOutputBuffer*>{kept.get()});
}

TEST_F(CTSpeakerOutputTest, OpeningAgainWhileTheQueuePlaysKeepsThatQueue)
{
    ASSERT_TRUE(output.open());
    host::AudioQueue* first = output.queue();
    EXPECT_TRUE(output.open());
    EXPECT_EQ(output.queue(), first);
    EXPECT_EQ(factory.formats.size(), 1u);
    EXPECT_EQ(factory.counts.starts, 1);
}

TEST_F(CTSpeakerOutputTest, AudioGatheredBeforeTheQueueIsMadeIsItsFirstSound)
{
    // A speaker pauses its output while it gathers, opens it for each
    // message, and resumes it once enough has arrived.
    output.pause();
    ASSERT_TRUE(output.open());
    std::vector<std::unique_ptr<SpeakerOutputBuffer>> gathered;
    for (uint8_t piece = 1; piece <= 2; ++piece) {
        gathered.push_back(CTSpeakerOutput::newBuffer(320));
        gathered.back()->length = 320;
        std::fill(gathered.back()->data, gathered.back()->data + 320, piece);
        output.enqueue(gathered.back().get());
    }
    output.resume();
    ASSERT_TRUE(output.open());
    std::vector<uint8_t> expected(320, 1);
    expected.insert(expected.end(), 320, 2);
    EXPECT_EQ(hosttest::pullFrom(*output.queue(), 640), expected);
}

TEST_F(CTSpeakerOutputTest, ASourceLongerThanAQueueBufferPlaysInPieces)
{
    ASSERT_TRUE(output.open());
    auto longSource = CTSpeakerOutput::newBuffer(1000);
    longSource->length = 1000;
    for (int32_t i = 0; i < 1000; ++i)
        longSource->data[i] = static_cast<uint8_t>(i % 251 + 1);
    output.enqueue(longSource.get());

    // The eight primed half-buffers of silence, then the source whole.
    hosttest::pullFrom(*output.queue(), 8u * 320u);
    std::vector<uint8_t> played = hosttest::pullFrom(*output.queue(), 1000);
    EXPECT_EQ(played, std::vector<uint8_t>(longSource->data, longSource->data + 1000));
    EXPECT_EQ(speaker.played(), std::vector<SpeakerOutputBuffer*>{longSource.get()});
}

TEST_F(CTSpeakerOutputTest, HalfABufferOfSilenceEndsOnAWholeFrame)
{
    speaker.rate = 22050;
    // ADPCM, 16-bit mono: 4410-byte buffers, whose half would split a sample.
    speaker.format = 0x12;
    ASSERT_TRUE(output.open());
    EXPECT_EQ(output.queue()->queuedBytes(), 8u * 2204u);
}

TEST_F(CTSpeakerOutputTest, QueueFailuresLeaveTheOutputClosedAndEveryBufferWithTheSpeaker)
{
    struct Case {
        const char* name;
        int32_t refusals;
        host::AudioQueueStatus nextStart;
    } cases[] = {
        {"queue refused", 1, host::kAudioQueueOk},
        {"start refused", 0, host::kAudioQueueCannotStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mediatest::ManualQueueFactory failing;
        failing.refusals = c.refusals;
        failing.counts.nextStart = c.nextStart;
        host::AudioQueueFactory::install(&failing);
        JitterSpeaker source;
        source.piecesLeft = 4;
        {
            CTSpeakerOutput failed(source);
            EXPECT_FALSE(failed.open());
            EXPECT_FALSE(failed.running());
            EXPECT_EQ(failed.queue(), nullptr);
            failed.close();
        }
        // Whatever the priming took from the speaker went back to it.
        EXPECT_EQ(source.done.size(), source.owned.size());
        host::AudioQueueFactory::install(&factory);
    }
    // The next queue made plays.
    ASSERT_TRUE(output.open());
    EXPECT_TRUE(output.running());
}

TEST_F(CTSpeakerOutputTest, StopHandsEveryPendingBufferBackAndRefusesRefills)
{
    ASSERT_TRUE(output.open());
    std::vector<std::unique_ptr<SpeakerOutputBuffer>> pending;
    for (int i = 0; i < 3; ++i) {
        pending.push_back(CTSpeakerOutput::newBuffer(640));
        pending.back()->length = 640;
        output.enqueue(pending.back().get());
    }
    EXPECT_EQ(output.pendingCount(), 3);
    speaker.done.clear();
    output.stop();
    EXPECT_FALSE(output.running());
    EXPECT_EQ(output.queue(), nullptr);
    EXPECT_EQ(speaker.done, (std::vector<SpeakerOutputBuffer*>{pending[0].get(), pending[1].get(), pending[2].get()}));
}

TEST_F(CTSpeakerOutputTest, PausedAtOpenMakesNoQueue)
{
    output.pause();
    EXPECT_TRUE(output.open());
    EXPECT_TRUE(factory.formats.empty());
    EXPECT_FALSE(output.running());
}

TEST_F(CTSpeakerOutputTest, InterruptionEndRestartsTheRunningQueueAndAFailedStartCloses)
{
    ASSERT_TRUE(output.open());
    session.interrupt(false);
    EXPECT_EQ(factory.counts.starts, 2);
    EXPECT_TRUE(output.running());
    factory.counts.nextStart = host::kAudioQueueCannotStart;
    session.interrupt(false);
    EXPECT_FALSE(output.running());
    session.interrupt(false);
    EXPECT_EQ(factory.counts.starts, 3);
}

} // namespace
} // namespace vyr
