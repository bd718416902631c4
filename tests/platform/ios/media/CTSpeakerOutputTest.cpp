#include "platform/ios/media/CTSpeakerOutput.h"

#include "AudioOutputDoubles.h"
#include "vm/gc/HeapFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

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
    EXPECT_EQ(std::count_if(speaker.done.begin(), speaker.done.end(), [](const SpeakerOutputBuffer* done) { return done->length > 0; }), 3);
}

TEST_F(CTSpeakerOutputTest, PausedOutputPlaysFullBuffersOfZerosAndIgnoresEnqueuedAudio)
{
    ASSERT_TRUE(output.open());
    output.pause();
    EXPECT_TRUE(output.isPaused());
    auto ignored = CTSpeakerOutput::newBuffer(64);
    ignored->length = 64;
    output.enqueue(ignored.get());
    EXPECT_EQ(output.pendingCount(), 0);

    // Buffers refilled while paused come back whole, and silent.
    hosttest::pullFrom(*output.queue(), output.queue()->queuedBytes());
    EXPECT_EQ(output.queue()->queuedBytes(), 8u * 640u);
    std::vector<uint8_t> played = hosttest::pullFrom(*output.queue(), 640);
    EXPECT_TRUE(std::all_of(played.begin(), played.end(), [](uint8_t byte) { return byte == 0; }));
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
