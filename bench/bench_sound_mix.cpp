// One 1024-frame output buffer mixed from 1, 8 and 32 channels of 44.1 kHz
// 16-bit stereo PCM, each with its own transform, against a plain loop summing
// the same samples with the same gains into saturated 16-bit output; the
// mixer's allocations per buffer; and 8 channels of each other kind a movie
// holds (22.05 kHz 8-bit mono with envelopes, 4-bit ADPCM, MP3) and 32 of
// the four kinds together.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "HeapAllocationCount.h"
#include "player/media/sound/SoundData.h"
#include "player/media/sound/SoundMix.h"

namespace {

using coreplayer::CSoundChannel;
using coreplayer::SoundData;
using coreplayer::SoundMix;
using coreplayer::SoundXform;

constexpr int32_t kFrames = SoundMix::kBufferFrames;
constexpr int32_t kSoundFrames = 44100;
constexpr int32_t kVolume = 80;

constexpr int32_t kRaw16Stereo44k = 0x0f;
constexpr int32_t kRaw8Mono22k = 0x08;
constexpr int32_t kAdpcm16Mono22k = 0x1a;
constexpr int32_t kMp316Stereo44k = 0x2f;
constexpr int32_t kAdpcmBlockFrames = 4096;
// The encoder's delay and the decoder's, which a movie's MP3 record skips.
constexpr int32_t kMp3SeekSamples = 1105;

struct Sound {
    Sound(int32_t format, std::vector<uint8_t> data, int32_t frames) : bytes(std::move(data))
    {
        record.format = format;
        record.data = bytes.data();
        record.dataLength = int32_t(bytes.size());
        record.sampleCount = frames;
        record.complete = 1;
    }
    std::vector<uint8_t> bytes;
    SoundData record;
};

Sound rawSound(int32_t format)
{
    std::vector<uint8_t> bytes(size_t(kSoundFrames) * size_t(coreplayer::soundBytesPerFrame(format)));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7919 >> 3);
    return Sound(format, std::move(bytes), kSoundFrames);
}

// 4-bit ADPCM of one channel: each block a raw first sample and a step
// index, then a code a frame.
Sound adpcmSound()
{
    std::vector<uint8_t> bytes;
    uint32_t pending = 0;
    int32_t pendingBits = 0;
    const auto put = [&](uint32_t value, int32_t count) {
        pending = pending << count | (value & ((1u << count) - 1));
        for (pendingBits += count; pendingBits >= 8; pendingBits -= 8)
            bytes.push_back(uint8_t(pending >> (pendingBits - 8)));
    };
    put(4 - 2, 2);
    for (int32_t frame = 0; frame < kSoundFrames; ++frame) {
        if (frame % kAdpcmBlockFrames == 0) {
            put(uint32_t(frame * 37), 16);
            put(20, 6);
        } else {
            put(uint32_t(frame * 7919 >> 5), 4);
        }
    }
    put(0, 8 - pendingBits);
    return Sound(kAdpcm16Mono22k, std::move(bytes), kSoundFrames);
}

// The three-minute stereo MP3 at 128 kbit/s.
Sound mp3Sound()
{
    std::ifstream in(VYR_BENCH_MP3, std::ios::binary);
    std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    constexpr int32_t kSeconds = 180;
    Sound sound(kMp316Stereo44k, std::move(bytes), kSeconds * 44100);
    sound.record.seekSamples = kMp3SeekSamples;
    return sound;
}

// An output that opens and takes its buffers; the benchmark mixes by hand.
class OpenOutput : public coreplayer::SoundOutputPlatform {
public:
    static std::unique_ptr<coreplayer::SoundOutputPlatform> make(coreplayer::SoundOutputMixer&)
    {
        return std::make_unique<OpenOutput>();
    }
    void setSpeakerphone(int32_t) override {}
    int32_t speakerphone() const override { return 0; }
    bool mayCloseWhenIdle() const override { return false; }
    void applyPlaybackMode() override {}
    bool open() override { return m_open = true; }
    bool close() override { return !(m_open = false); }
    void getFormat(int32_t* format, int32_t* bufferCount, int32_t* bufferBytes) override
    {
        *format = 0xf;
        *bufferCount = 2;
        *bufferBytes = kFrames * 4;
    }
    void shutdownOutput() override { close(); }
    bool isOpen() const override { return m_open; }
    void prepareBuffer(coreplayer::SoundOutputBuffer*) override {}
    void lockBuffer(coreplayer::SoundOutputBuffer*) override {}
    void submitBuffer(coreplayer::SoundOutputBuffer*) override {}
    void tick(int32_t) override {}

private:
    bool m_open = false;
};

// A channel of every sound playing in turn, each sound's channels with a
// transform, the low-rate ones with an envelope.
struct Mix {
    Mix(int32_t channels, std::vector<Sound> played) : sounds(std::move(played))
    {
        for (int32_t c = 0; c < channels; ++c) {
            Sound& sound = sounds[size_t(c) % sounds.size()];
            auto* channel = new CSoundChannel;
            channel->sound = &sound.record;
            channel->loops = INT32_MAX;
            channel->setTransform(SoundXform{kVolume, 100, 0, 0, 100});
            if (sound.record.format == kRaw8Mono22k) {
                channel->envelopePointCount = 2;
                channel->envelope[1] = {1u << 30, 32768, 0};
            }
            channel->addRef();
            mixer.startChannel(channel, 10);
            channel->release();
        }
    }
    ~Mix() { mixer.stopAll(); }
    std::vector<Sound> sounds;
    SoundMix mixer{OpenOutput::make};
    std::vector<int16_t> out = std::vector<int16_t>(kFrames * 2);
};

std::vector<Sound> one(Sound sound)
{
    std::vector<Sound> sounds;
    sounds.push_back(std::move(sound));
    return sounds;
}

// Buffer after buffer, with the mixer's allocations per buffer.
void mixBuffers(benchmark::State& state, Mix& mix)
{
    mix.mixer.mixBuffer(0, mix.out.data());
    const uint64_t allocations = bench::heapAllocations();
    int64_t buffers = 0;
    for (auto _ : state) {
        mix.mixer.mixBuffer(int32_t(buffers++ & 7), mix.out.data());
        benchmark::DoNotOptimize(mix.out.data());
    }
    state.counters["allocs/buffer"] = double(bench::heapAllocations() - allocations) / double(buffers);
}

void mixer(benchmark::State& state)
{
    Mix mix(int32_t(state.range(0)), one(rawSound(kRaw16Stereo44k)));
    mixBuffers(state, mix);
}

// The same work written plainly: each channel's next 1024 frames scaled by
// its gain, summed and saturated.
void plainLoop(benchmark::State& state)
{
    const int32_t channels = int32_t(state.range(0));
    const Sound sound = rawSound(kRaw16Stereo44k);
    const auto* samples = reinterpret_cast<const int16_t*>(sound.bytes.data());
    std::vector<int32_t> positions(size_t(channels), 0);
    std::vector<int32_t> sums(kFrames * 2);
    std::vector<int16_t> out(kFrames * 2);
    for (auto _ : state) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int32_t& position : positions) {
            for (int32_t i = 0; i < kFrames; ++i) {
                const int32_t frame = (position + i) % kSoundFrames;
                sums[2 * size_t(i)] += samples[2 * frame] * kVolume / 100;
                sums[2 * size_t(i) + 1] += samples[2 * frame + 1] * kVolume / 100;
            }
            position = (position + kFrames) % kSoundFrames;
        }
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = int16_t(std::clamp(sums[i], -32768, 32767));
        benchmark::DoNotOptimize(out.data());
    }
}

void mixerLowRateWithEnvelopes(benchmark::State& state)
{
    Mix mix(int32_t(state.range(0)), one(rawSound(kRaw8Mono22k)));
    mixBuffers(state, mix);
}

void mixerAdpcm(benchmark::State& state)
{
    Mix mix(int32_t(state.range(0)), one(adpcmSound()));
    mixBuffers(state, mix);
}

void mixerMp3(benchmark::State& state)
{
    Mix mix(int32_t(state.range(0)), one(mp3Sound()));
    mixBuffers(state, mix);
}

void mixerMixedFormats(benchmark::State& state)
{
    std::vector<Sound> sounds;
    sounds.push_back(rawSound(kRaw16Stereo44k));
    sounds.push_back(rawSound(kRaw8Mono22k));
    sounds.push_back(adpcmSound());
    sounds.push_back(mp3Sound());
    Mix mix(int32_t(state.range(0)), std::move(sounds));
    mixBuffers(state, mix);
}

} // namespace

BENCHMARK(mixer)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(plainLoop)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(mixerLowRateWithEnvelopes)->Arg(8);
BENCHMARK(mixerAdpcm)->Arg(8);
BENCHMARK(mixerMp3)->Arg(8);
BENCHMARK(mixerMixedFormats)->Arg(32);
BENCHMARK_MAIN();
