/*
 * Drives the voice-processing microphone input and stream output against a host unit that runs on
 * a hand-stepped clock. The fixture installs the clock, the audio session and the enhanced
 * manager, and its factory builds a unit that captures from a generated tone and records what it
 * plays. Time passes when a test calls advance(), which moves the clock and pumps the unit, so
 * callbacks fall at exact milliseconds. Input tests then check how many captured bytes a read
 * needs and uses; output tests call feed() directly or let the unit pull, and compare bytes or the
 * tone's pitch.
 */
#include "platform/ios/media/VoiceProcessingMicrophoneInput.h"
#include "platform/ios/media/VoiceProcessingStreamOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "host/audioqueue/AudioInputSource.h"
#include "host/audiosession/AudioSession.h"
#include "player/media/live/EnhancedMicrophoneManager.h"
#include "tests/platform/ios/media/AudioOutputDoubles.h"

using coreplayer::EnhancedMicrophoneManager;
using coreplayer::MicrophoneInputFormat;
using coreplayer::SpeakerOutputBuffer;
using coreplayer::VoiceProcessingMicrophoneInput;
using coreplayer::VoiceProcessingStreamOutput;
using coreplayer::VoiceSessionFormat;

namespace {

constexpr double kSessionRate = 16000;

// A 1 kHz tone at the session's rate, as much as is asked for.
class ToneSource : public host::AudioInputSource {
public:
    // Another rate or a second channel is refused, so the unit has to ask for mono at the
    // session's rate to get the tone.
    bool start(int32_t rate, int32_t channels) override { return rate == int32_t(kSessionRate) && channels == 1; }
    void stop() override {}
    bool read(uint8_t* destination, size_t capacity, size_t& got) override
    {
        // Whole samples only: got ends at the largest even number of bytes that fits, and an odd
        // last byte is left unwritten.
        for (got = 0; got + 2 <= capacity; got += 2) {
            // The position carries on from read to read, so the tone has no phase jump between
            // chunks. At 16 samples a cycle, samples 0 and 8 are both zero.
            const auto sample = int16_t(std::lround(8000 * std::sin(2 * M_PI * 1000 * double(position++) / kSessionRate)));
            std::memcpy(destination + got, &sample, 2);
        }
        return true;
    }
    uint64_t position = 0;
};

// Sign changes of 16-bit mono samples: twice the tone's cycles.
int32_t signChanges(const int16_t* samples, size_t count)
{
    // Zero counts as not negative, so a sample that falls exactly on the crossing adds one change,
    // not two. Fewer than two samples give 0.
    int32_t changes = 0;
    for (size_t i = 1; i < count; ++i)
        changes += (samples[i - 1] < 0) != (samples[i] < 0);
    return changes;
}

class VoiceProcessingTest : public ::testing::Test {
protected:
    // The clock and the session are members of the fixture, installed by pointer, and the enhanced
    // flag is set on a shared manager; TearDown has to undo all three, or later tests would meet
    // them.
    void SetUp() override
    {
        host::MachClock::install(&clock);
        host::AudioSession::install(&session);
        EnhancedMicrophoneManager::process().setEnhanced(true);
    }
    void TearDown() override
    {
        EnhancedMicrophoneManager::process().setEnhanced(false);
        host::AudioSession::install(nullptr);
        host::MachClock::install(nullptr);
    }

    VoiceProcessingMicrophoneInput::UnitFactory unitFactory()
    {
        // The caller owns the unit it gets; the fixture keeps a bare pointer to the latest one.
        // Call advance() only while the input or output that owns that unit is alive.
        return [this](double rate, uint32_t framesPerIo) {
            auto made = std::make_unique<host::VoiceProcessingUnit>(rate, framesPerIo, &source, false);
            made->setPlayedObserver([this](const int16_t* frames, uint32_t count) {
                played.insert(played.end(), frames, frames + count);
            });
            unit = made.get();
            return made;
        };
    }
    // Moves the clock on and runs the unit's cycles that are due.
    void advance(int32_t milliseconds)
    {
        // One millisecond is 1,000,000 clock units, so 20 ms adds 20,000,000.
        clock.now += uint64_t(milliseconds) * 1000000;
        // Before a factory call there is no unit, and only the clock moves.
        if (unit)
            unit->pump();
    }
    VoiceProcessingMicrophoneInput::IdleWait pumpingWait()
    {
        // Replaces a real sleep: while a read waits, the clock moves by the same time and the unit
        // can capture, all on the test's thread.
        return [this](int32_t milliseconds) {
            waitedMs += milliseconds;
            advance(milliseconds);
        };
    }

    mediatest::SteppedMachClock clock;
    host::AudioSession session;
    ToneSource source;
    host::VoiceProcessingUnit* unit = nullptr;
    std::vector<int16_t> played;
    int32_t waitedMs = 0;
};

MicrophoneInputFormat speexFormat()
{
    // A packet is 160 / 8000 s, or 20 ms.
    MicrophoneInputFormat format;
    format.sampleRateHz = 8000;
    format.samplesPerPacket = 160;
    return format;
}

TEST_F(VoiceProcessingTest, WithoutTheEnhancedManagerTheInputRefusesAndTheOutputPlaysNothing)
{
    VoiceProcessingMicrophoneInput input(nullptr, unitFactory(), VoiceSessionFormat{});
    // Without a manager the open fails before the factory is called, which the null unit shows.
    EXPECT_FALSE(input.open(speexFormat()));
    EXPECT_EQ(unit, nullptr);
    EXPECT_EQ(input.fullScaleLevel(), 4096);
    EXPECT_TRUE(input.isVoiceProcessing());

    struct NoOwner : coreplayer::SpeakerOutputOwner {
        int32_t outputSampleRate() const override { return 8000; }
        int32_t streamFormat() const override { return 0x32; }
        SpeakerOutputBuffer* getBuffer(int32_t) override { return nullptr; }
        int32_t fillFromJitter(SpeakerOutputBuffer*) override { return 0; }
        void bufferDone(SpeakerOutputBuffer*) override {}
    } owner;
    VoiceProcessingStreamOutput output(owner, nullptr, unitFactory(), VoiceSessionFormat{});
    // Unlike the input, the output reports a successful open although it has no unit.
    EXPECT_TRUE(output.open());
    EXPECT_EQ(output.unit(), nullptr);
    EXPECT_EQ(unit, nullptr);
}

TEST_F(VoiceProcessingTest, AReadWaitsForAPacketTimesTheRateRatioAndOneHundredTwentyEightBytesMore)
{
    // 20 ms of the session's 16 kHz per callback: 640 bytes a chunk; a
    // packet of 160 samples at 8 kHz is 320 bytes, so a read wants 768.
    VoiceProcessingMicrophoneInput input(&EnhancedMicrophoneManager::process(), unitFactory(), VoiceSessionFormat{},
                                         pumpingWait());
    ASSERT_TRUE(input.open(speexFormat()));
    ASSERT_NE(unit, nullptr);
    // 16000 frames a second for 0.02 s are 320 frames.
    EXPECT_EQ(input.framesPerIoBuffer(), 320u);
    EXPECT_FLOAT_EQ(input.rateRatio(), 2.0f);
    EXPECT_EQ(session.category(), host::AudioSessionCategory::kPlayAndRecord);
    EXPECT_EQ(session.categoryOptions(), 8u);
    // The fill pattern shows later that a read without data leaves the packet untouched.
    std::vector<uint8_t> packet(320, 0xAA);
    bool got = true;
    // True with got cleared means "nothing yet, ask again". The empty queue costs one idle wait of
    // 1 ms, which is why only 19 ms are left until the first callback.
    EXPECT_TRUE(input.read(packet.data(), got));
    EXPECT_FALSE(got);
    EXPECT_EQ(waitedMs, 1);
    advance(19); // the first callback is due after 20 ms
    EXPECT_EQ(input.bufferedBytes(), 640u);
    // One chunk of 640 bytes is still below 768, so this read gives nothing either and the chunk
    // stays queued.
    EXPECT_TRUE(input.read(packet.data(), got));
    EXPECT_FALSE(got);
    EXPECT_EQ(packet, std::vector<uint8_t>(320, 0xAA));
    // This passes the second callback at 40 ms: 2 * 640 = 1280 bytes, enough for a read.
    advance(20);
    ASSERT_EQ(input.bufferedBytes(), 1280u);
    EXPECT_TRUE(input.read(packet.data(), got));
    EXPECT_TRUE(got);
}

TEST_F(VoiceProcessingTest, AChunkLongerThanAReadIsUsedOverSeveralAndTheToneKeepsItsPitch)
{
    // A 100 ms callback gives one chunk of 3200 bytes, five packets' worth
    // and more.
    VoiceProcessingMicrophoneInput input(&EnhancedMicrophoneManager::process(), unitFactory(),
                                         VoiceSessionFormat{kSessionRate, 0.1}, pumpingWait());
    ASSERT_TRUE(input.open(speexFormat()));
    advance(100);
    ASSERT_EQ(input.bufferedBytes(), 3200u);
    std::vector<int16_t> captured;
    std::vector<int16_t> packet(160);
    bool got = false;
    ASSERT_TRUE(input.read(reinterpret_cast<uint8_t*>(packet.data()), got));
    ASSERT_TRUE(got);
    // The converter takes more than a packet's worth of input the first time, so the remainder is
    // only bounded here, not given exactly.
    const size_t afterFirst = input.bufferedBytes();
    EXPECT_LT(afterFirst, 3200u);
    EXPECT_GT(afterFirst, 0u);
    ASSERT_TRUE(input.read(reinterpret_cast<uint8_t*>(packet.data()), got));
    ASSERT_TRUE(got);
    // From the second read on the use is steady: 160 samples at 8 kHz need 320 at 16 kHz, which is
    // 640 bytes.
    EXPECT_EQ(input.bufferedBytes(), afterFirst - 640);
    // Two seconds of capture at the microphone's 8 kHz.
    for (int i = 0; i < 100; ++i) {
        // Below 768 bytes the read would have to wait, so another 100 ms, 3200 bytes, is captured
        // first and got can be required every time.
        if (float(input.bufferedBytes()) < 320 * 2 + 128)
            advance(100);
        ASSERT_TRUE(input.read(reinterpret_cast<uint8_t*>(packet.data()), got));
        ASSERT_TRUE(got);
        // 100 packets of 160 samples make 16000; the check below skips the first 8000 and measures
        // the rest.
        captured.insert(captured.end(), packet.begin(), packet.end());
    }
    // The last second: 1000 cycles of the tone.
    EXPECT_NEAR(signChanges(captured.data() + 8000, 8000), 2000, 20);
}

TEST_F(VoiceProcessingTest, AReadThatRunsOutOfChunksEndsWithNoDataOnceTheCaptureIsToldToStop)
{
    bool stop = false;
    int32_t waits = 0;
    // 30 ms callbacks: one chunk of 960 bytes passes the 768 a read waits
    // for, but the converter's first packet takes more than that.
    VoiceProcessingMicrophoneInput input(&EnhancedMicrophoneManager::process(), unitFactory(),
                                         VoiceSessionFormat{kSessionRate, 0.03}, [&](int32_t milliseconds) {
                                             // The capture stops while the read waits for more.
                                             ++waits;
                                             // Stop is raised only by a wait of the chunk length,
                                             // so the test also shows which of the read's waits
                                             // was taken.
                                             stop = milliseconds == VoiceProcessingMicrophoneInput::kChunkWaitMs;
                                         });
    // The flag is captured by reference and declared before the input, so it outlives it.
    input.watchStopRequest([&stop] { return stop; });
    ASSERT_TRUE(input.open(speexFormat()));
    advance(30);
    ASSERT_EQ(input.bufferedBytes(), 960u);
    std::vector<uint8_t> packet(320);
    bool got = true;
    // False tells the capture to end, unlike true with got cleared, which lets it go on.
    EXPECT_FALSE(input.read(packet.data(), got));
    EXPECT_FALSE(got);
    // A single wait: 960 bytes pass the opening threshold without one, and the stop request is
    // seen right after the chunk wait.
    EXPECT_EQ(waits, 1);

}

TEST_F(VoiceProcessingTest, AReadThatRunsOutOfChunksOfAStoppedUnitEndsWithNoData)
{
    int32_t waits = 0;
    VoiceProcessingMicrophoneInput input(&EnhancedMicrophoneManager::process(), unitFactory(),
                                         VoiceSessionFormat{kSessionRate, 0.03}, [&](int32_t) { ++waits; });
    ASSERT_TRUE(input.open(speexFormat()));
    advance(30);
    ASSERT_EQ(input.bufferedBytes(), 960u);
    // A stopped unit brings no further chunk, so the read must return at once instead of waiting
    // for one.
    input.unit()->stop();
    std::vector<uint8_t> packet(320);
    bool got = true;
    // No stop was requested here, so the result stays true and only got reports the lack of data.
    EXPECT_TRUE(input.read(packet.data(), got));
    EXPECT_FALSE(got);
    EXPECT_EQ(waits, 0);
}

// A speaker whose buffers are counted back.
class Speaker : public coreplayer::SpeakerOutputOwner {
public:
    Speaker(int32_t rate, int32_t format) : rate(rate), format(format) {}
    int32_t outputSampleRate() const override { return rate; }
    int32_t streamFormat() const override { return format; }
    SpeakerOutputBuffer* getBuffer(int32_t) override { return nullptr; }
    int32_t fillFromJitter(SpeakerOutputBuffer* buffer) override
    {
        // Stands for a jitter buffer with nothing to decode, and counts how often it was asked.
        ++pulls;
        buffer->length = 0;
        return 0;
    }
    void bufferDone(SpeakerOutputBuffer* buffer) override { done.push_back(buffer); }

    SpeakerOutputBuffer* add(std::vector<int16_t> samples)
    {
        // The speaker keeps ownership, and tests hold bare pointers. Those stay valid while the
        // vector grows because it stores pointers, not the buffers themselves.
        buffers.push_back(std::make_unique<SpeakerOutputBuffer>(int32_t(samples.size() * 2)));
        std::memcpy(buffers.back()->data, samples.data(), samples.size() * 2);
        buffers.back()->length = int32_t(samples.size() * 2);
        return buffers.back().get();
    }

    int32_t rate;
    int32_t format;
    int32_t pulls = 0;
    std::vector<std::unique_ptr<SpeakerOutputBuffer>> buffers;
    std::vector<SpeakerOutputBuffer*> done;
};

// 16-bit mono PCM at 8 kHz, and Speex.
constexpr int32_t kPcm8k = 0x32;
constexpr int32_t kSpeex = 0xB2;

TEST_F(VoiceProcessingTest, TheOutputFeedsPausedSilenceQueuedBuffersInOrderAndSilenceWhenNoneWaits)
{
    Speaker speaker(8000, kPcm8k);
    VoiceProcessingStreamOutput output(speaker, &EnhancedMicrophoneManager::process(), unitFactory(),
                                       VoiceSessionFormat{});
    EXPECT_TRUE(output.stopped());
    ASSERT_TRUE(output.open());
    host::VoiceProcessingUnit* opened = output.unit();
    ASSERT_NE(opened, nullptr);
    // A second open succeeds and keeps the unit it already has.
    EXPECT_TRUE(output.open());
    EXPECT_EQ(output.unit(), opened);
    EXPECT_FALSE(output.stopped());

    SpeakerOutputBuffer* first = speaker.add({1, 2, 3});
    SpeakerOutputBuffer* second = speaker.add({4, 5});
    output.enqueue(first);
    output.enqueue(second);
    output.pause();
    // 100 frames are 200 bytes. While paused the queue is not touched, so neither buffer comes
    // back.
    EXPECT_EQ(output.feed(100), std::vector<uint8_t>(200, 0));
    EXPECT_TRUE(speaker.done.empty());
    output.resume();
    const std::vector<uint8_t> firstBytes(first->data, first->data + 6);
    // A feed hands out at most one buffer, 6 bytes here for 100 frames asked, without filling up
    // from the second or with silence. The buffer goes back to the speaker in the same call.
    EXPECT_EQ(output.feed(100), firstBytes);
    EXPECT_EQ(speaker.done, std::vector<SpeakerOutputBuffer*>{first});
    EXPECT_EQ(output.feed(100).size(), 4u);
    EXPECT_EQ(output.feed(7), std::vector<uint8_t>(14, 0));
    EXPECT_EQ(speaker.done.size(), 2u);

    // Stopping hands what still waits back to the speaker.
    output.enqueue(speaker.add({9}));
    output.stop();
    EXPECT_TRUE(output.stopped());
    EXPECT_EQ(speaker.done.size(), 3u);
    EXPECT_EQ(output.feed(3), std::vector<uint8_t>(6, 0));
}

TEST_F(VoiceProcessingTest, APullStreamDecodingNothingGivesSilenceAndKeepsItsPullBuffer)
{
    Speaker speaker(16000, kSpeex);
    VoiceProcessingStreamOutput output(speaker, &EnhancedMicrophoneManager::process(), unitFactory(),
                                       VoiceSessionFormat{});
    ASSERT_TRUE(output.open());
    // This stream format makes the output pull from the speaker instead of using its queue. The
    // empty pull becomes 320 frames of silence, and the buffer is kept rather than reported done.
    EXPECT_EQ(output.feed(320), std::vector<uint8_t>(640, 0));
    EXPECT_EQ(speaker.pulls, 1);
    EXPECT_TRUE(speaker.done.empty());
}

TEST_F(VoiceProcessingTest, TheUnitPlaysAQueuedToneAtTheSessionsRateWithItsPitch)
{
    Speaker speaker(8000, kPcm8k);
    VoiceProcessingStreamOutput output(speaker, &EnhancedMicrophoneManager::process(), unitFactory(),
                                       VoiceSessionFormat{});
    ASSERT_TRUE(output.open());
    // A second of a 1 kHz tone at 8 kHz in buffers of 100 ms.
    for (int b = 0; b < 10; ++b) {
        // The phase runs on across buffers through b * 800 + i; restarting it in each buffer could
        // hide buffers played out of order.
        std::vector<int16_t> samples(800);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = int16_t(std::lround(8000 * std::sin(2 * M_PI * 1000 * double(b * 800 + i) / 8000)));
        output.enqueue(speaker.add(samples));
    }
    // 40 steps of 20 ms are 800 ms, or 12800 samples at 16 kHz, just the end of the window
    // measured below (3200 + 9600). Its 600 ms hold 600 cycles and so 1200 sign changes.
    for (int i = 0; i < 40; ++i)
        advance(20);
    ASSERT_GE(played.size(), 12800u);
    // 200 ms to 800 ms of the tone, at 16 kHz.
    EXPECT_NEAR(signChanges(played.data() + 3200, 9600), 1200, 12);
}

} // namespace
