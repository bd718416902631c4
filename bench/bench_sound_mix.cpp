// One 1024-frame output buffer mixed from 1, 8 and 32 channels of 44.1 kHz
// 16-bit stereo PCM, each with its own transform, against a plain loop summing
// the same samples with the same gains into saturated 16-bit output; the
// mixer's allocations per buffer; and 8 channels of 22.05 kHz 8-bit mono with
// envelopes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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

struct Sound {
    Sound(int32_t format, int32_t frames)
        : bytes(size_t(frames) * size_t(coreplayer::soundBytesPerFrame(format)))
    {
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 7919 >> 3);
        record.format = format;
        record.data = bytes.data();
        record.dataLength = int32_t(bytes.size());
        record.sampleCount = frames;
        record.complete = 1;
    }
    std::vector<uint8_t> bytes;
    SoundData record;
};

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

struct Mix {
    Mix(int32_t channels, int32_t format, bool envelopes) : sound(format, kSoundFrames)
    {
        for (int32_t c = 0; c < channels; ++c) {
            auto* channel = new CSoundChannel;
            channel->sound = &sound.record;
            channel->loops = INT32_MAX;
            channel->setTransform(SoundXform{kVolume, 100, 0, 0, 100});
            if (envelopes) {
                channel->envelopePointCount = 2;
                channel->envelope[1] = {1u << 30, 32768, 0};
            }
            channel->addRef();
            mixer.startChannel(channel, 10);
            channel->release();
        }
    }
    ~Mix() { mixer.stopAll(); }
    Sound sound;
    SoundMix mixer{OpenOutput::make};
    std::vector<int16_t> out = std::vector<int16_t>(kFrames * 2);
};

void mixer(benchmark::State& state)
{
    Mix mix(int32_t(state.range(0)), 0x0f, false);
    mix.mixer.mixBuffer(0, mix.out.data());
    const uint64_t allocations = bench::heapAllocations();
    int64_t buffers = 0;
    for (auto _ : state) {
        mix.mixer.mixBuffer(int32_t(buffers++ & 7), mix.out.data());
        benchmark::DoNotOptimize(mix.out.data());
    }
    state.counters["allocs/buffer"] = double(bench::heapAllocations() - allocations) / double(buffers);
}

// The same work written plainly: each channel's next 1024 frames scaled by
// its gain, summed and saturated.
void plainLoop(benchmark::State& state)
{
    const int32_t channels = int32_t(state.range(0));
    Sound sound(0x0f, kSoundFrames);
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
    Mix mix(int32_t(state.range(0)), 0x08, true);
    int64_t buffers = 0;
    for (auto _ : state) {
        mix.mixer.mixBuffer(int32_t(buffers++ & 7), mix.out.data());
        benchmark::DoNotOptimize(mix.out.data());
    }
}

} // namespace

BENCHMARK(mixer)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(plainLoop)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(mixerLowRateWithEnvelopes)->Arg(8);
BENCHMARK_MAIN();
