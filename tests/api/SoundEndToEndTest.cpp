// A movie's embedded sound classes played by its own script, heard through
// the device output and the process's audio queue in a WAV file: raw PCM,
// ADPCM and MP3, one after the other, each started by the script when the
// one before tells it "soundComplete". The PCM must come out exactly as the
// mixer's rate and channel conversion makes it, the ADPCM exactly as
// ffmpeg's decoding converted the same way, and the MP3 close to ffmpeg's
// decoding of the same file past its seek samples.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "api/library/ApiScriptSupport.h"
#include "host/audioqueue/AudioQueueFactory.h"
#include "platform/ios/media/CTSoundOutput.h"
#include "player/core/player/PlayerSoundMixer.h"
#include "player/media/sound/SoundMix.h"
#include "player/media/sound/SoundMixPlayerLink.h"
#include "tests/StreamBytes.h"
#include "tests/api/BlockMovieFixture.h"
#include "vm/abc/PoolObject.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api::endtoend {
namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;

// The three sound classes, in the order the script plays them.
constexpr const char* kPlayedClasses[] = {"Pcm", "Adpcm", "Mp3"};
constexpr int32_t kPlayed = int32_t(std::size(kPlayedClasses));

// The DefineSound format bytes: codec, rate code, 16-bit, stereo.
constexpr int32_t kRawMono16At22k = 0x3a;
constexpr int32_t kAdpcmMono16At22k = 0x1a;
constexpr int32_t kMp3Stereo16At44k = 0x2f;
constexpr int32_t kPcmFrames = 5000;
// A lame encoding's own delay and libmad's, dropped at the start.
constexpr int32_t kMp3SeekSamples = 1105;
constexpr int32_t kMp3Frames = 44100;

std::vector<Atom> g_playlistClasses;

Atom playlistClassesScript(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    g_playlistClasses.clear();
    for (int32_t i = 0; i < frame.pool()->classCount(); ++i)
        g_playlistClasses.push_back(defineClass(frame, global->toAtom(), uint32_t(i)));
    return razuvez::undefinedAtom;
}

// Plays the next sound class and listens for its end; past the last, only
// counts, so that the count tells every sound has ended.
void playNext(CompiledFrame& frame, Atom self)
{
    const int32_t played = frame.toInt32(frame.getProperty(frame.publicName("played"), self));
    frame.setProperty(frame.publicName("played"), self, frame.toAtom(played + 1));
    if (played >= kPlayed)
        return;
    const Atom sound = frame.construct(frame.getLex(frame.publicName(kPlayedClasses[played])));
    const Atom channel = frame.callProperty(frame.publicName("play"), sound);
    frame.callProperty(frame.publicName("addEventListener"), channel,
                       frame.core()->internCString("soundComplete")->toAtom(),
                       frame.getProperty(frame.publicName("next"), self));
}

// public function start():void
Atom playlistStart(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    playNext(frame, self->toAtom());
    return razuvez::undefinedAtom;
}

// public function next(e:Event):void
Atom playlistNext(razuvez::VmObject* self, razuvez::VmObject*, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    playNext(frame, self->toAtom());
    return razuvez::undefinedAtom;
}

constexpr const char* kPlaylistDeclarations = R"(
    script movie {
        import zephyl.media.Sound;
        import zephyl.events.Event;
        package {
            public class Pcm extends Sound { public function Pcm(); }
            public class Adpcm extends Sound { public function Adpcm(); }
            public class Mp3 extends Sound { public function Mp3(); }
            public class Playlist {
                public var played:int;
                public function Playlist();
                public function start():void;
                public function next(e:Event):void;
            }
        }
    })";

struct PlaylistBlock : test::DeclaredBlock {
    PlaylistBlock()
        : PlaylistBlock(abcasm::DeclAssembler::assemble({abcasm::DeclParser::parse("movie.decl", kPlaylistDeclarations)}))
    {
    }
    explicit PlaylistBlock(const abcasm::Assembly& assembly) : DeclaredBlock(assembly, &playlistClassesScript)
    {
        for (const abcasm::BlockSymbol& symbol : assembly.symbols) {
            if (symbol.kind != abcasm::BlockSymbol::Kind::Method || symbol.nameParts.empty())
                continue;
            if (symbol.nameParts.back() == "start")
                compiled[symbol.index] = reinterpret_cast<const void*>(&playlistStart);
            else if (symbol.nameParts.back() == "next")
                compiled[symbol.index] = reinterpret_cast<const void*>(&playlistNext);
        }
    }
};

std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return vyr::test::streamBytes(in);
}

std::vector<int16_t> samplesOf(const std::vector<uint8_t>& bytes, size_t from = 0)
{
    std::vector<int16_t> samples((bytes.size() - std::min(from, bytes.size())) / 2);
    std::memcpy(samples.data(), bytes.data() + from, samples.size() * 2);
    return samples;
}

void putLe16(std::vector<uint8_t>& bytes, int32_t value)
{
    bytes.push_back(uint8_t(value & 0xff));
    bytes.push_back(uint8_t((value >> 8) & 0xff));
}

std::vector<int16_t> pcmSamples()
{
    std::vector<int16_t> samples(kPcmFrames);
    for (int32_t k = 0; k < kPcmFrames; ++k)
        samples[size_t(k)] = int16_t(k * 7919 % 30001 - 15000);
    return samples;
}

std::string soundTag(int32_t id, int32_t format, int32_t frames, const std::vector<uint8_t>& data, const char* name,
                     int32_t seekSamples = 0)
{
    return "sound " + std::to_string(id) + " raw format " + std::to_string(format) + " samples " + std::to_string(frames)
           + " " + swfbuild::hexOperand(data) + (seekSamples ? " seek " + std::to_string(seekSamples) : "")
           + "\nsymbol " + std::to_string(id) + " \"" + name + "\"\n";
}

// What the mixer makes of a 22050 Hz mono 16-bit sound that starts a
// buffer: each frame follows the average of it and the one before (the
// first has itself before it), both sides alike, and the silence after the
// end is averaged with the last frame once.
std::vector<int16_t> doubledToStereo(const std::vector<int16_t>& mono)
{
    std::vector<int16_t> frames;
    const auto both = [&](int32_t value) { frames.insert(frames.end(), 2, int16_t(value)); };
    for (size_t k = 0; k < mono.size(); ++k) {
        both((mono[k == 0 ? 0 : k - 1] + mono[k]) / 2);
        both(mono[k]);
    }
    both(mono.back() / 2);
    return frames;
}

// Where the heard sound starts, found at or from the first audible frame
// from `from` on: the offset in front of it (so far as a quiet start may
// round to silence) closest to the expected samples' start.
size_t locate(const std::vector<int16_t>& heard, size_t from, const std::vector<int16_t>& expected)
{
    constexpr size_t kQuietFrames = 64;
    constexpr size_t kCompared = 2 * 4096;
    size_t audible = from;
    while (audible < heard.size() && heard[audible] == 0)
        ++audible;
    audible &= ~size_t(1);
    size_t best = audible;
    double bestError = INFINITY;
    for (size_t at = audible >= from + 2 * kQuietFrames ? audible - 2 * kQuietFrames : from; at <= audible; at += 2) {
        double error = 0;
        for (size_t i = 0; i < std::min(kCompared, expected.size()) && at + i < heard.size(); ++i)
            error += std::pow(double(heard[at + i]) - expected[i], 2);
        if (error < bestError) {
            bestError = error;
            best = at;
        }
    }
    return best;
}

// The first sample, counted in samples from the heard sound's start, where
// the heard samples leave the expected ones; the expected length if none.
size_t firstDifference(const std::vector<int16_t>& heard, size_t at, const std::vector<int16_t>& expected)
{
    for (size_t i = 0; i < expected.size(); ++i) {
        if (at + i >= heard.size() || heard[at + i] != expected[i])
            return i;
    }
    return expected.size();
}

double signalToNoiseDb(const std::vector<int16_t>& heard, size_t at, const std::vector<int16_t>& expected)
{
    double signal = 0, noise = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const double reference = expected[i];
        const double ours = at + i < heard.size() ? heard[at + i] : 0;
        signal += reference * reference;
        noise += (ours - reference) * (ours - reference);
    }
    return noise == 0 ? INFINITY : 10 * std::log10(signal / noise);
}

// The samples of a 16-bit WAV file's data chunk.
std::vector<int16_t> wavSamples(const std::string& path)
{
    const std::vector<uint8_t> bytes = fileBytes(path);
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        uint32_t size = 0;
        std::memcpy(&size, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], "data", 4) == 0) {
            EXPECT_LE(at + 8 + size, bytes.size()) << "the header counts the data written";
            return samplesOf(std::vector<uint8_t>(bytes.begin() + long(at + 8),
                                                  bytes.begin() + long(std::min<size_t>(at + 8 + size, bytes.size()))));
        }
        at += 8 + size;
    }
    ADD_FAILURE() << path << " holds no data chunk";
    return {};
}

class SoundEndToEnd : public BlockMovieFixture {
protected:
    const test::DeclaredBlock& movieBlock() const override { return block; }

    void SetUp() override
    {
        BlockMovieFixture::SetUp();
        wavPath = testing::TempDir() + "sound-end-to-end-" + std::to_string(::getpid()) + ".wav";
        SoundMix::shutdownProcessMixer();
        SoundMix::installOutputFactory(vyr::CTSoundOutput::make);
        host::AudioQueueFactory::setWavPath(wavPath);
        PlayerSoundMixer::install(&SoundMixPlayerLink::instance());
        adpcm = fileBytes(std::string(VYR_SOUND_FIXTURES) + "/encoded-mono.adpcm");
        adpcmReference = samplesOf(fileBytes(std::string(VYR_SOUND_FIXTURES) + "/encoded-mono.ffmpeg.raw"));
        mp3Reference = samplesOf(fileBytes(std::string(VYR_MP3_FIXTURES) + "/stereo-44100.ffmpeg.raw"));
        ASSERT_NO_FATAL_FAILURE(loadMovie(movieTags()));
        EXPECT_EQ(runQueuedActions(), "");
    }

    void TearDown() override
    {
        SoundMix::shutdownProcessMixer();
        PlayerSoundMixer::install(nullptr);
        host::AudioQueueFactory::setWavPath("");
        SoundMix::installOutputFactory(nullptr);
        std::remove(wavPath.c_str());
        BlockMovieFixture::TearDown();
    }

    std::string movieTags() const
    {
        std::vector<uint8_t> pcm;
        for (const int16_t sample : pcmSamples())
            putLe16(pcm, sample);
        const std::vector<uint8_t> mp3 = fileBytes(std::string(VYR_MP3_FIXTURES) + "/stereo-44100.mp3");
        return soundTag(1, kRawMono16At22k, kPcmFrames, pcm, "Pcm")
               + soundTag(2, kAdpcmMono16At22k, int32_t(adpcmReference.size()), adpcm, "Adpcm")
               + soundTag(3, kMp3Stereo16At44k, kMp3Frames, mp3, "Mp3", kMp3SeekSamples);
    }

    // Plays on the test's clock, which the file's sink follows, a step at a
    // time: each waits for the sink to take the step's audio and the queue
    // to be refilled, so that the queue does not run dry while the machine
    // is busy. Between steps the player sends its sound completions, until
    // the script has heard every end.
    bool playToTheEnd(Atom playlist)
    {
        constexpr uint64_t kStepMs = 10;
        constexpr int32_t kMostSteps = 2000;
        // The end is told when the last sound's last buffer is mixed; the
        // queue plays what it holds after that.
        constexpr int32_t kStepsToPlayOut = 10;
        int32_t stepsAfterTheEnd = 0;
        vyr::CTSoundOutput* output = vyr::CTSoundOutput::processOutput();
        if (!output || !output->queue())
            return false;
        host::AudioQueue& queue = *output->queue();
        for (int32_t step = 0; step < kMostSteps; ++step) {
            const RaisedError error = raised([&] { player->sendSoundCompletions(); });
            EXPECT_FALSE(error.raised) << error.text;
            if (error.raised)
                return false;
            if (std::stoi(text(get(playlist, "played"))) > kPlayed && ++stepsAfterTheEnd > kStepsToPlayOut)
                return true;
            const uint64_t queued = queue.queuedBytes();
            clock.advanceMs(kStepMs);
            // The sink's thread may wake late, or start its clock after
            // this step: then the next step's audio goes with this one's.
            const auto patience = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
            while (queue.queuedBytes() == queued && std::chrono::steady_clock::now() < patience)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            queue.waitForCallbacks();
        }
        return false;
    }

    PlaylistBlock block;
    std::string wavPath;
    std::vector<uint8_t> adpcm;
    std::vector<int16_t> adpcmReference;
    std::vector<int16_t> mp3Reference;
};

TEST_F(SoundEndToEnd, AMoviesSoundClassesPlayInTurnIntoTheWavFile)
{
    ASSERT_EQ(g_playlistClasses.size(), 4u);
    Atom playlist = razuvez::undefinedAtom;
    const RaisedError made = raised([&] {
        Atom argv[1] = {g_playlistClasses[3]};
        playlist = hold(razuvez::atomObject(razuvez::atomObject(g_playlistClasses[3])->construct(0, argv)))->toAtom();
    });
    ASSERT_FALSE(made.raised) << made.text;
    ASSERT_EQ(outcome([&] { return call(playlist, "start", {}); }), "undefined");
    ASSERT_TRUE(playToTheEnd(playlist)) << "the script heard " << text(get(playlist, "played")) << " ends";
    // The file's sizes are written when its queue goes.
    SoundMix::shutdownProcessMixer();
    const std::vector<int16_t> heard = wavSamples(wavPath);

    const std::vector<int16_t> pcm = doubledToStereo(pcmSamples());
    const size_t pcmAt = locate(heard, 0, pcm);
    EXPECT_EQ(firstDifference(heard, pcmAt, pcm), pcm.size()) << "PCM heard from sample " << pcmAt;

    const std::vector<int16_t> adpcmHeard = doubledToStereo(adpcmReference);
    const size_t adpcmAt = locate(heard, pcmAt + pcm.size(), adpcmHeard);
    EXPECT_EQ(firstDifference(heard, adpcmAt, adpcmHeard), adpcmHeard.size()) << "ADPCM heard from sample " << adpcmAt;

    ASSERT_GE(mp3Reference.size(), size_t(2 * (kMp3SeekSamples + kMp3Frames)));
    const std::vector<int16_t> mp3(mp3Reference.begin() + 2 * kMp3SeekSamples,
                                   mp3Reference.begin() + 2 * (kMp3SeekSamples + kMp3Frames));
    const size_t mp3At = locate(heard, adpcmAt + adpcmHeard.size(), mp3);
    EXPECT_GE(signalToNoiseDb(heard, mp3At, mp3), 60.0) << "MP3 heard from sample " << mp3At;
    ASSERT_GE(heard.size(), mp3At + mp3.size());
    EXPECT_EQ(std::vector<int16_t>(heard.begin() + long(mp3At + mp3.size()), heard.end()),
              std::vector<int16_t>(heard.size() - mp3At - mp3.size(), 0))
        << "nothing is heard after the last sound";
}

} // namespace
} // namespace coreplayer::api::endtoend
