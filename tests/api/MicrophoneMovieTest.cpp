// A movie's script and its microphone, end to end: the movie gets the
// microphone, asks for Speex without voice detection and a half-second
// silence timeout, listens for "activity" and "sampleData" and loops the
// microphone back; the device records a WAV file of a tone with a silent
// gap on a virtual clock. The script's raw samples are the file's at their
// positions, activity turns off half a second into the gap and on again
// with the tone, and what the movie's own playout gives its output keeps
// the tone's pitch and level.

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/media/MicrophoneObject.h"
#include "host/mach/MachClock.h"
#include "player/media/live/SpeakerManager.h"
#include "player/media/live/StreamSpeaker.h"
#include "player/media/microphone/MicrophoneInstanceManager.h"
#include "tests/VirtualMachClock.h"
#include "tests/api/MicrophoneApiDoubles.h"
#include "tests/api/ScriptProbeFixture.h"
#include "tests/platform/ios/media/WavMicrophone.h"
#include "vm/builtins/bytes/ByteArrayObject.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// The samples a ByteArray holds as big-endian floats, as writeFloat wrote them.
std::vector<float> floatsOf(Atom data)
{
    razuvez::ByteArray& bytes = static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(data))->byteArray();
    const uint8_t* at = bytes.dataPointer();
    std::vector<float> floats;
    for (uint32_t i = 0; at && i + 4 <= bytes.length(); i += 4) {
        const uint32_t word = uint32_t(at[i]) << 24 | uint32_t(at[i + 1]) << 16 | uint32_t(at[i + 2]) << 8 | at[i + 3];
        float value;
        std::memcpy(&value, &word, sizeof value);
        floats.push_back(value);
    }
    return floats;
}

class MicrophoneMovieTest : public ScriptProbeFixture {
protected:
    void SetUp() override
    {
        movieVersion = 12;
        ScriptProbeFixture::SetUp();
        host::PermissionBackend::install(&permissions);
        player->setComponentFactory(new mictest::MicrophoneFactory(*player, &devices));
        SpeakerManager::process().installOutputFactory(
            [](SpeakerOutputOwner&) { return std::make_unique<mictest::PulledOutput>(); });
    }
    void TearDown() override
    {
        player->clearMicrophones();
        SpeakerManager::process().installOutputFactory(nullptr);
        host::PermissionBackend::install(nullptr);
        std::filesystem::remove(path);
        ScriptProbeFixture::TearDown();
    }

    const std::string path = (std::filesystem::temp_directory_path() /
                              ("microphone-movie-" + std::to_string(::getpid()) + ".wav")).string();
    const std::vector<int16_t> source = mictest::writeToneWithGap(path);
    mictest::WavMicrophonePlatform platform{path};
    MicrophoneManager devices{platform};
    // The host's consent is not given: the test runs the capture itself.
    mictest::FixedPermissions permissions;
};

TEST_F(MicrophoneMovieTest, AMoviesMicrophoneHearsTheFileAndPlaysItBack)
{
    struct Delivery {
        int32_t position;
        std::vector<float> samples;
    };
    std::vector<bool> activities;
    std::vector<Delivery> deliveries;
    const Atom onActivity = listener("activity", [&](EventObject* event) {
        activities.push_back(get(event->toAtom(), "activating") == razuvez::trueAtom);
    });
    const Atom onSamples = listener("sampleData", [&](EventObject* event) {
        deliveries.push_back({std::stoi(text(get(event->toAtom(), "position"))),
                              floatsOf(get(event->toAtom(), "data"))});
    });

    const Atom microphoneClass = toplevel->apiClass(classes::zephyl_media_Microphone)->toAtom();
    Atom microphone = razuvez::undefinedAtom;
    EXPECT_EQ(asMovie([&] {
                  microphone = call(microphoneClass, "getMicrophone", {});
                  toplevel->setPublicProperty(microphone, core->internLatin1("codec"), str("speex"));
                  // Voice detection would send the steady tone as comfort noise.
                  toplevel->setPublicProperty(microphone, core->internLatin1("enableVAD"), razuvez::falseAtom);
                  call(microphone, "setSilenceLevel", {core->atomFromDouble(10), core->atomFromDouble(500)});
                  call(microphone, "addEventListener", {str("activity"), onActivity});
                  call(microphone, "addEventListener", {str("sampleData"), onSamples});
                  call(microphone, "setLoopBack", {razuvez::trueAtom});
                  return microphone;
              }),
              "[object Microphone]");
    hold(razuvez::atomObject(microphone));
    MicrophoneInstance* instance = static_cast<MicrophoneObject*>(razuvez::atomObject(microphone))->instance();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(movie->loopbackSource(), instance) << "the calling movie plays it back";
    CoreMicrophone& device = instance->device();
    EXPECT_FALSE(device.capturing()) << "without the host's consent no thread starts";

    // The capture runs here; each read that waits is a turn of the player.
    vyr::test::VirtualMachClock clock(host::MachClock::nowMs());
    mictest::FramePuller output;
    mictest::g_turn = [&](int32_t milliseconds) {
        clock.advanceMs(milliseconds);
        player->tickMicrophones();
        if (StreamSpeaker* speaker = movie->audioPlayout())
            output.pull(*speaker, milliseconds);
    };
    device.captureLoop();
    player->tickMicrophones();
    mictest::g_turn = nullptr;

    EXPECT_EQ(activities, (std::vector<bool>{true, false, true}));
    size_t compared = 0;
    for (const Delivery& delivery : deliveries) {
        for (size_t k = 0; k < delivery.samples.size(); ++k) {
            const size_t at = size_t(delivery.position) + k;
            ASSERT_LT(at, source.size());
            ASSERT_EQ(delivery.samples[k], float(source[at]) / 32768.0f) << at;
        }
        compared += delivery.samples.size();
    }
    EXPECT_GT(compared, size_t(mictest::kToneRate)) << "the tones' samples reached the script";
    mictest::expectToneHeard(output.heard);
}

} // namespace
} // namespace coreplayer::api
