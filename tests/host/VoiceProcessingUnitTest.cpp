/*
 * Runs a VoiceProcessingUnit in a simulated room and measures what it captures. Time moves only
 * when a test steps the clock, and each pump then handles a cycle that has fallen due. Tone
 * supplies the sound to play, the played observer feeds it to Room, and Room returns it as a
 * quieter echo in the microphone's input. In the input callback Recorder calls render() and
 * collects the bytes, whose level or exact values the tests check.
 */
#include "host/voiceunit/VoiceProcessingUnit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "host/audioqueue/AudioInputSource.h"
#include "host/mach/MachClock.h"

using namespace host;

namespace {

constexpr double kRate = 16000;
constexpr uint32_t kFramesPerIo = 320; // 20 ms

class SteppedClock : public MachClock {
public:
    // "now" counts milliseconds. A factor of 1000000 makes them nanoseconds, which the 1:1
    // timebase leaves as they are.
    uint64_t absoluteTime() const override { return now * 1000000; }
    MachTimebase timebase() const override { return {1, 1}; }
    uint64_t now = 1000;
};

// A room: what the loudspeaker plays reaches the microphone half as loud
// some milliseconds later, over a voice of the near end of its own.
class Room : public AudioInputSource {
public:
    // The zeros queued up front are the delay: 40 frames at 16 kHz are 2.5 ms. It holds as long as
    // as many frames are played as are read.
    explicit Room(size_t delayFrames) : m_line(delayFrames, 0) {}
    void play(const int16_t* frames, uint32_t count) { m_line.insert(m_line.end(), frames, frames + count); }
    bool start(int32_t rate, int32_t channels) override { return rate == int32_t(kRate) && channels == 1; }
    void stop() override {}
    // Fills whole 16-bit samples as far as they fit, so a capacity of 5 gives 4 bytes. It does not
    // run dry: with no echo queued the near end alone is heard.
    bool read(uint8_t* destination, size_t capacity, size_t& got) override
    {
        got = 0;
        while (got + 2 <= capacity) {
            // The sum has to fit 16 bits. In these tests the echo peaks at 4000 and the near end
            // at 8000, not both at once.
            const int16_t sample = int16_t(std::lround(echo() * 0.5 + nearEnd(m_nearPosition++)));
            std::memcpy(destination + got, &sample, 2);
            got += 2;
        }
        return true;
    }
    // A 300 Hz sine that depends on nothing but the position and amplitude, so a test can work out
    // the sample expected at any frame.
    double nearEnd(uint64_t position) const { return nearEndAmplitude * std::sin(2 * M_PI * 300 * double(position) / kRate); }
    double nearEndAmplitude = 0;

private:
    double echo()
    {
        if (m_line.empty())
            return 0;
        const double sample = m_line.front();
        m_line.pop_front();
        return sample;
    }

    std::deque<int16_t> m_line;
    uint64_t m_nearPosition = 0;
};

// A 1000 Hz sine, 16 frames to a period. The position runs on from call to call, so that the wave
// has no jump where one cycle meets the next.
struct Tone {
    double amplitude = 8000;
    uint64_t position = 0;
    static bool fill(void* ref, int16_t* frames, uint32_t count)
    {
        auto* tone = static_cast<Tone*>(ref);
        for (uint32_t i = 0; i < count; ++i)
            frames[i] = int16_t(std::lround(tone->amplitude * std::sin(2 * M_PI * 1000 * double(tone->position++) / kRate)));
        return true;
    }
};

struct Recorder {
    AudioStreamFormat format;
    std::vector<uint8_t> bytes;
    AudioQueueStatus lastStatus = kAudioQueueOk;
    uint32_t buffersPerRender = 1;
    static void onInput(void* ref, VoiceProcessingUnit* unit, uint32_t frames)
    {
        auto* self = static_cast<Recorder*>(ref);
        // Sized for exactly this cycle: 320 frames of 16-bit mono take 640 bytes, as do 320 frames
        // of 8-bit stereo.
        std::vector<std::vector<uint8_t>> storage(self->buffersPerRender,
                                                  std::vector<uint8_t>(frames * self->format.bytesPerFrame));
        std::vector<AudioBuffer> buffers(self->buffersPerRender);
        for (uint32_t i = 0; i < self->buffersPerRender; ++i)
            buffers[i] = {1, uint32_t(storage[i].size()), storage[i].data()};
        self->lastStatus = unit->render(frames, buffers.data(), uint32_t(buffers.size()));
        // Just the first buffer is kept, however many are rendered. A refused render adds nothing,
        // so it shows up as missing bytes as well as in lastStatus.
        if (self->lastStatus == kAudioQueueOk)
            self->bytes.insert(self->bytes.end(), storage[0].begin(), storage[0].end());
    }
    // Root mean square level, in dB of full scale, of the 16-bit mono
    // capture's last frames.
    double levelDb(size_t lastFrames) const
    {
        // At least lastFrames frames must have been recorded, because the unsigned start index
        // below would otherwise wrap.
        const auto* samples = reinterpret_cast<const int16_t*>(bytes.data());
        const size_t count = bytes.size() / 2;
        double sum = 0;
        for (size_t i = count - lastFrames; i < count; ++i)
            sum += double(samples[i]) * samples[i];
        // The small term keeps the logarithm finite for pure silence, which reads as -120 dB.
        return 10 * std::log10(sum / double(lastFrames) / (32768.0 * 32768.0) + 1e-12);
    }
};

class VoiceProcessingUnitTest : public ::testing::Test {
protected:
    void SetUp() override { MachClock::install(&clock); }
    void TearDown() override { MachClock::install(nullptr); }

    // Plays the tone through a unit in the room for that long, capturing.
    Recorder capture(Room& room, bool bypass, int32_t milliseconds)
    {
        Tone tone;
        Recorder recorder;
        recorder.format = AudioStreamFormat::linearPcm(kRate, 1, 16);
        VoiceProcessingUnit unit(kRate, kFramesPerIo, &room, false);
        EXPECT_EQ(unit.setRenderCallback(&Tone::fill, &tone), kAudioQueueOk);
        EXPECT_EQ(unit.setInputCallback(&Recorder::onInput, &recorder), kAudioQueueOk);
        EXPECT_EQ(unit.setBypassVoiceProcessing(bypass), kAudioQueueOk);
        // The observer holds the room by reference, so the room has to outlive the unit, as the
        // caller's does.
        unit.setPlayedObserver([&room](const int16_t* frames, uint32_t count) { room.play(frames, count); });
        EXPECT_EQ(unit.initialize(), kAudioQueueOk);
        EXPECT_EQ(unit.start(), kAudioQueueOk);
        // Each step of 20 ms is one cycle of 320 frames, so 3000 ms make 150 cycles and 48000
        // frames.
        for (int32_t ms = 0; ms < milliseconds; ms += 20) {
            clock.now += 20;
            unit.pump();
        }
        unit.stop();
        return recorder;
    }

    SteppedClock clock;
};

TEST_F(VoiceProcessingUnitTest, APlayedTonePickedUpByTheMicrophoneIsCancelledFromTheCapture)
{
    Room bypassedRoom(40);
    const Recorder raw = capture(bypassedRoom, true, 3000);
    // A fresh room, since the first one still holds echo from its own run.
    Room processedRoom(40);
    const Recorder processed = capture(processedRoom, false, 3000);
    ASSERT_EQ(raw.bytes.size(), 3000u * 16 * 2);
    ASSERT_EQ(processed.bytes.size(), raw.bytes.size());
    const double rawDb = raw.levelDb(16000);
    // The tone's 8000 returns as 4000, and a sine's RMS is its peak over the square root of two:
    // about -21.3 dB.
    EXPECT_NEAR(rawDb, 20 * std::log10(4000 / 32768.0 / std::sqrt(2.0)), 0.5);
    // The last 16000 frames are the third second, which leaves the canceller two seconds to adapt.
    // The capture must then lie below about -31.3 dB.
    EXPECT_LT(processed.levelDb(16000), rawDb - 10);
}

TEST_F(VoiceProcessingUnitTest, TheCaptureKeepsTheNearEndsVoiceWhenNothingPlays)
{
    Room room(40);
    room.nearEndAmplitude = 4000;
    Tone silence;
    // The output side still runs, but with zeros, so the echo is zero and the microphone hears the
    // near end alone.
    silence.amplitude = 0;
    Recorder recorder;
    recorder.format = AudioStreamFormat::linearPcm(kRate, 1, 16);
    VoiceProcessingUnit unit(kRate, kFramesPerIo, &room, false);
    unit.setRenderCallback(&Tone::fill, &silence);
    unit.setInputCallback(&Recorder::onInput, &recorder);
    unit.setPlayedObserver([&room](const int16_t* frames, uint32_t count) { room.play(frames, count); });
    ASSERT_EQ(unit.initialize(), kAudioQueueOk);
    ASSERT_EQ(unit.start(), kAudioQueueOk);
    for (int i = 0; i < 100; ++i) {
        clock.now += 20;
        unit.pump();
    }
    // The tolerance is wider than for the bypassed capture, as the voice goes through the
    // processing here.
    EXPECT_NEAR(recorder.levelDb(16000), 20 * std::log10(4000 / 32768.0 / std::sqrt(2.0)), 3);
}

TEST_F(VoiceProcessingUnitTest, RenderWritesTheCaptureFormatIntoEveryBufferAndRefusesOneTooSmall)
{
    Room room(0);
    room.nearEndAmplitude = 8000;
    Recorder recorder;
    // Two channels of 8 bits make 2 bytes per frame, unlike the 16-bit mono samples the room
    // delivers, so render() has to convert.
    recorder.format = AudioStreamFormat::linearPcm(kRate, 2, 8);
    recorder.buffersPerRender = 2;
    VoiceProcessingUnit unit(kRate, kFramesPerIo, &room, false);
    ASSERT_EQ(unit.enableIO(true, false), kAudioQueueOk);
    ASSERT_EQ(unit.setCaptureFormat(recorder.format), kAudioQueueOk);
    // A rate other than the unit's is refused, and the format set before stays in force, as the
    // bytes checked below show.
    EXPECT_EQ(unit.setCaptureFormat(AudioStreamFormat::linearPcm(8000, 1, 16)), kAudioQueueInvalidParameter);
    unit.setBypassVoiceProcessing(true);
    unit.setInputCallback(&Recorder::onInput, &recorder);
    // Nothing is played with the output side off.
    bool played = false;
    unit.setPlayedObserver([&played](const int16_t*, uint32_t) { played = true; });
    ASSERT_EQ(unit.initialize(), kAudioQueueOk);
    // Bypass has to be chosen before initialize().
    EXPECT_EQ(unit.setBypassVoiceProcessing(false), kAudioQueueInvalidParameter);
    ASSERT_EQ(unit.start(), kAudioQueueOk);
    // 19 ms hold 304 of the 320 frames, so no cycle is due yet; the next millisecond completes it.
    clock.now += 19;
    EXPECT_FALSE(unit.pump());
    clock.now += 1;
    EXPECT_TRUE(unit.pump());
    EXPECT_FALSE(played);
    // Each frame is the near end's sample as its high byte, in both
    // channels.
    ASSERT_EQ(recorder.lastStatus, kAudioQueueOk);
    ASSERT_EQ(recorder.bytes.size(), kFramesPerIo * 2);
    for (uint32_t frame = 0; frame < kFramesPerIo; ++frame) {
        // For example 8000 is 0x1F40 and gives 31, while -8000 gives -32, because the shift rounds
        // towards minus infinity. Bypass keeps the samples exact, and the room's position started
        // at 0.
        const int8_t expected = int8_t(int16_t(std::lround(room.nearEnd(frame))) >> 8);
        EXPECT_EQ(int8_t(recorder.bytes[frame * 2]), expected) << frame;
        EXPECT_EQ(int8_t(recorder.bytes[frame * 2 + 1]), expected) << frame;
    }

    // A buffer that cannot hold the cycle is refused rather than overrun.
    struct Small {
        AudioQueueStatus status = kAudioQueueOk;
        static void onInput(void* ref, VoiceProcessingUnit* unit, uint32_t frames)
        {
            std::vector<uint8_t> whole(frames * 2), small(frames);
            // The cycle needs 640 bytes: the first buffer has them and the second has 320. One
            // short buffer is enough to have the call refused.
            AudioBuffer buffers[2] = {{1, uint32_t(whole.size()), whole.data()}, {1, uint32_t(small.size()), small.data()}};
            static_cast<Small*>(ref)->status = unit->render(frames, buffers, 2);
        }
    } small;
    VoiceProcessingUnit second(kRate, kFramesPerIo, &room, false);
    second.setCaptureFormat(recorder.format);
    second.setInputCallback(&Small::onInput, &small);
    ASSERT_EQ(second.initialize(), kAudioQueueOk);
    ASSERT_EQ(second.start(), kAudioQueueOk);
    clock.now += 20;
    // The cycle itself still counts as run; the refusal reaches the callback through render()'s
    // result.
    EXPECT_TRUE(second.pump());
    EXPECT_EQ(small.status, kAudioQueueInvalidBuffer);
    // Outside an input callback there is nothing to render.
    std::vector<uint8_t> data(kFramesPerIo * 2);
    AudioBuffer buffer{1, uint32_t(data.size()), data.data()};
    // This buffer is large enough, so it is the moment of the call that is refused, with a
    // different status from the short buffer's.
    EXPECT_EQ(second.render(kFramesPerIo, &buffer, 1), kAudioQueueInvalidParameter);
}

} // namespace
