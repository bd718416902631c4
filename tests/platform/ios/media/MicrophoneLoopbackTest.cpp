// A microphone heard through its own player: a WAV file of a 1 kHz tone
// with a silent gap is captured in real time (on a virtual clock), coded as
// Speex, played back locally through a stream speaker's jitter buffer, and
// what the speaker gives the output keeps the tone's frequency and level;
// the raw samples scripts get are the file's, and activity follows the gap.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "player/media/live/StreamSpeaker.h"
#include "player/media/microphone/MicrophoneInstanceManager.h"
#include "player/net/rtmp/MediaMessage.h"
#include "player/swf/ScriptPlayer.h"
#include "tests/ToneMeasure.h"
#include "tests/VirtualMachClock.h"
#include "tests/platform/ios/media/WavMicrophone.h"

namespace {

using namespace coreplayer;

using mictest::kToneRate;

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

TEST(MicrophoneLoopbackTest, ASpeexLoopbackOfAWavToneKeepsItsPitchAndLevel)
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("microphone-loopback-" + std::to_string(::getpid()) + ".wav")).string();
    const std::vector<int16_t> source = mictest::writeToneWithGap(path);
    vyr::test::VirtualMachClock clock;
    mictest::WavMicrophonePlatform platform(path);
    MicrophoneManager devices(platform);
    StreamSpeaker speaker([](SpeakerOutputOwner&) { return std::make_unique<mictest::PulledOutput>(); }, false, nullptr);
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

    mictest::FramePuller output;
    mictest::g_turn = [&](int32_t milliseconds) {
        clock.advanceMs(milliseconds);
        players.tick();
        output.pull(speaker, milliseconds);
    };
    device.captureLoop();
    players.tick();
    mictest::g_turn = nullptr;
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
    EXPECT_GT(compared, size_t(kToneRate));

    // What the speaker played.
    mictest::expectToneHeard(output.heard);
}

} // namespace
