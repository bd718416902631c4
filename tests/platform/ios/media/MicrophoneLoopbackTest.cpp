// A microphone heard through its own player: a WAV file of a 1 kHz tone
// with a silent gap is captured in real time (on a virtual clock), coded as
// Speex, played back locally through a stream speaker's jitter buffer, and
// what the speaker gives the output keeps the tone's frequency and level;
// the raw samples scripts get are the file's, and activity follows the gap.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/audioqueue/WavFileSource.h"
#include "platform/ios/media/AudioQueueMicrophone.h"
#include "player/media/live/StreamSpeaker.h"
#include "player/media/microphone/MicrophoneInstanceManager.h"
#include "player/net/rtmp/MediaMessage.h"
#include "player/swf/ScriptPlayer.h"
#include "tests/ToneMeasure.h"
#include "tests/VirtualMachClock.h"

namespace {

using namespace coreplayer;

constexpr int32_t kRate = 16000;
constexpr double kPeak = 8000;

// What a capture wait does in this test: the clock moves on and the player
// runs its turn.
std::function<void(int32_t)> g_turn;
void takeTurn(int32_t milliseconds)
{
    g_turn(milliseconds);
}

void put16(std::vector<uint8_t>& out, uint32_t value) { out.insert(out.end(), {uint8_t(value), uint8_t(value >> 8)}); }
void put32(std::vector<uint8_t>& out, uint32_t value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

// One second of tone, one of silence, one of tone.
std::vector<int16_t> writeSource(const std::string& path)
{
    std::vector<int16_t> samples;
    for (int32_t i = 0; i < 3 * kRate; ++i) {
        const bool gap = i >= kRate && i < 2 * kRate;
        samples.push_back(gap ? 0 : int16_t(std::lround(kPeak * std::sin(2 * vyr::test::kPi * 1000 * i / kRate))));
    }
    std::vector<uint8_t> bytes = {'R', 'I', 'F', 'F'};
    put32(bytes, uint32_t(36 + samples.size() * 2));
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(bytes, 16);
    put16(bytes, 1);
    put16(bytes, 1);
    put32(bytes, kRate);
    put32(bytes, kRate * 2);
    put16(bytes, 2);
    put16(bytes, 16);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    put32(bytes, uint32_t(samples.size() * 2));
    for (int16_t sample : samples)
        put16(bytes, uint16_t(sample));
    FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_TRUE(file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fclose(file) == 0);
    return samples;
}

class WavMicrophonePlatform : public MicrophonePlatform {
public:
    explicit WavMicrophonePlatform(std::string path) : m_path(std::move(path)) {}
    int32_t count() override { return 1; }
    int32_t defaultIndex() override { return 0; }
    std::string nameOf(int32_t) override { return "Microphone"; }
    std::unique_ptr<PlatformMicrophone> createInput(int32_t) override
    {
        auto source = std::make_unique<host::WavFileSource>(m_path);
        std::string error;
        if (!source->load(error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        return std::make_unique<AudioQueueMicrophone>(std::move(source), &takeTurn);
    }

private:
    std::string m_path;
};

class ScriptSide : public MicrophoneScriptSide {
public:
    bool hasScriptObject() const override { return true; }
    bool hasSampleDataListener() const override { return true; }
    void activity(bool active) override { activities.push_back(active); }
    void unavailable() override {}
    void sampleData(const float* samples, int32_t count, int32_t position) override
    {
        events.push_back({position, std::vector<float>(samples, samples + count)});
    }
    struct Event {
        int32_t position;
        std::vector<float> samples;
    };
    std::vector<bool> activities;
    std::vector<Event> events;
};

// An output that plays nothing itself: the test pulls from the speaker.
class PulledOutput : public SpeakerOutput {
public:
    bool open() override { return true; }
    void stop() override {}
    void close() override {}
    void pause() override { paused = true; }
    void resume() override { paused = false; }
    bool isPaused() const override { return paused; }
    void enqueue(SpeakerOutputBuffer*) override {}
    void registerBuffer(SpeakerOutputBuffer*) override {}
    void unregisterBuffer(SpeakerOutputBuffer*) override {}
    bool paused = false;
};

TEST(MicrophoneLoopbackTest, ASpeexLoopbackOfAWavToneKeepsItsPitchAndLevel)
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("microphone-loopback-" + std::to_string(::getpid()) + ".wav")).string();
    const std::vector<int16_t> source = writeSource(path);
    vyr::test::VirtualMachClock clock;
    WavMicrophonePlatform platform(path);
    MicrophoneManager devices(platform);
    StreamSpeaker speaker([](SpeakerOutputOwner&) { return std::make_unique<PulledOutput>(); }, false, nullptr);
    // Declared before the instances, which clear its slot as they go.
    ScriptPlayer movie(nullptr);
    void* slot = nullptr;
    MicrophoneInstanceManager::Hooks hooks;
    // The capture runs on this thread below, not on one of its own.
    hooks.consentGranted = [] { return false; };
    const SoundXform identity;
    hooks.playback = [&](ScriptPlayer*, MediaMessage* message) { speaker.push(message, &identity); };
    hooks.swfVersion = [] { return 12; };
    MicrophoneInstanceManager players(devices, hooks);

    MicrophoneInstance* instance = players.get(-1);
    ASSERT_NE(instance, nullptr);
    auto owned = std::make_unique<ScriptSide>();
    ScriptSide& side = *owned;
    instance->setScriptSide(std::move(owned));
    instance->addPlaybackTarget(&movie, &slot);
    CoreMicrophone& device = instance->device();
    ASSERT_TRUE(device.setCodec("speex"));
    // Voice detection would send a steady tone as comfort noise.
    device.setEnableVAD(0);
    device.setSilenceLevel(10, 500);

    std::vector<int16_t> heard;
    SpeakerOutputBuffer pull(4096);
    int32_t pending = 0;
    g_turn = [&](int32_t milliseconds) {
        clock.advanceMs(milliseconds);
        players.tick();
        // The output asks for a 20 ms frame every 20 ms.
        for (pending += milliseconds; pending >= 20; pending -= 20) {
            const int32_t got = speaker.fillFromJitter(&pull);
            const auto* samples = reinterpret_cast<const int16_t*>(pull.data);
            for (int32_t i = 0; i < std::max(got, 0); ++i)
                heard.push_back(samples[i]);
            if (got < 1)
                heard.insert(heard.end(), 320, 0);
            speaker.bufferDone(&pull);
        }
    };
    device.captureLoop();
    players.tick();
    g_turn = nullptr;
    std::filesystem::remove(path);

    // Activity: on with the tone, off half a second into the gap, on again.
    EXPECT_EQ(side.activities, (std::vector<bool>{true, false, true}));
    // The raw samples are the file's, at their positions.
    ASSERT_FALSE(side.events.empty());
    size_t compared = 0;
    for (const ScriptSide::Event& event : side.events) {
        for (size_t k = 0; k < event.samples.size(); ++k) {
            const size_t at = size_t(event.position) + k;
            ASSERT_LT(at, source.size());
            ASSERT_EQ(event.samples[k], float(source[at]) / 32768.0f) << at;
        }
        compared += event.samples.size();
    }
    EXPECT_GT(compared, size_t(kRate));

    // What the speaker played: find the first tone, measure half a second
    // of it from 200 ms in.
    size_t start = 0;
    while (start < heard.size() && std::abs(heard[start]) < 1000)
        ++start;
    ASSERT_LT(start + kRate, heard.size());
    const int16_t* window = heard.data() + start + kRate / 5;
    const size_t count = kRate / 2;
    EXPECT_NEAR(vyr::test::dominantFrequency(window, count, kRate, 950, 1050, 1), 1000, 10);
    EXPECT_NEAR(vyr::test::levelAgainstSine(window, count, kPeak), 0, 1.0);
}

} // namespace
