// Mp3Decoder, and the MP3 sound decoder a playing channel uses, over a
// three-minute stereo file against a plain libmad loop (stream, frame,
// synthesis and the same 16-bit rounding) over the same bytes.

#include <mad.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "BenchSupport.h"
#include "player/media/sound/Mp3Decoder.h"
#include "player/media/sound/Mp3SoundDecoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Read once and shared by the three benchmarks. A file that cannot be opened gives an empty vector
// and no error, which main checks for before it registers anything.
const Bytes& threeMinutes()
{
    static const Bytes bytes = [] {
        std::ifstream in(VYR_BENCH_MP3, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

inline int16_t roundSample(mad_fixed_t sample)
{
    // libmad's samples have 28 fraction bits and the result has 15, so 13 bits go. Adding 4096,
    // half of 1 << 13, rounds to nearest: 4095 becomes 0 and 4096 becomes 1. The 64-bit sum cannot
    // overflow.
    int64_t value = int64_t{sample} + 4096;
    if (value > 0x0fffffff)
        return 32767;
    // One half, 0x08000000, comes out as 16384. The lower bound, -0x0fffffff, shifts down to
    // -32768, so the cast always gets a value that fits.
    return static_cast<int16_t>(std::max<int64_t>(value, -0x0fffffff) >> 13);
}

// The mixer's way: a fixed PCM buffer, the whole data fed once.
void decodeWithMp3Decoder(benchmark::State& state)
{
    const Bytes& mp3 = threeMinutes();
    std::vector<int16_t> output(5120);
    int64_t samples = 0;
    for (auto _ : state) {
        coreplayer::Mp3Decoder decoder;
        decoder.feed(int32_t(mp3.size()), mp3.data());
        for (;;) {
            int32_t produced = 0, rate = 0, channels = 0;
            // The capacity goes in as bytes, 10240 for 5120 samples, and the produced amount comes
            // back as bytes, hence the halving below.
            const int32_t status =
                decoder.decodeMp3Frames(output.data(), int32_t(output.size() * 2), produced, rate, channels);
            samples += produced / 2;
            benchmark::DoNotOptimize(output.data());
            // Lost sync does not end the pass; decoding goes on with the next call. Any other
            // status but kMp3Ok does, after the samples of that last call have been counted.
            if (status != coreplayer::kMp3Ok && status != coreplayer::kMp3LostSync)
                break;
        }
    }
    state.SetItemsProcessed(samples);
}

// A channel's way: 1024-frame requests of a sound record holding the file.
void decodeWithSoundDecoder(benchmark::State& state)
{
    const Bytes& mp3 = threeMinutes();
    std::vector<int16_t> output(2 * 1024);
    int64_t samples = 0;
    for (auto _ : state) {
        coreplayer::SoundData record;
        record.format = 0x20 | (3 << 2) | 2 | 1;
        // Points into the static file bytes, which outlive the record and the decoder.
        record.data = mp3.data();
        record.dataLength = int32_t(mp3.size());
        record.complete = 1;
        coreplayer::Mp3SoundDecoder decoder;
        decoder.open(&record, true, false);
        // The result counts stereo frames, so 1024 of them fill the 2048 samples of the buffer and
        // each adds two to the total. Zero or a negative result ends the pass.
        for (int32_t got; (got = decoder.decode(output.data(), 1024, 0)) > 0;) {
            samples += 2 * got;
            benchmark::DoNotOptimize(output.data());
        }
    }
    state.SetItemsProcessed(samples);
}

void decodeWithPlainLoop(benchmark::State& state)
{
    const Bytes& mp3 = threeMinutes();
    // An MP3 frame holds at most 1152 samples a channel, so the buffer takes the largest stereo
    // frame.
    std::vector<int16_t> output(2 * 1152);
    int64_t samples = 0;
    for (auto _ : state) {
        mad_stream stream;
        mad_frame frame;
        mad_synth synth;
        mad_stream_init(&stream);
        mad_frame_init(&frame);
        mad_synth_init(&synth);
        mad_stream_buffer(&stream, mp3.data(), mp3.size());
        for (;;) {
            // After a recoverable error, such as lost sync at a tag, the next call carries on
            // further along the stream. The buffer is never refilled, so running out of data is
            // not recoverable and ends the loop.
            if (mad_frame_decode(&frame, &stream) == -1) {
                if (MAD_RECOVERABLE(stream.error))
                    continue;
                break;
            }
            mad_synth_frame(&synth, &frame);
            const unsigned channels = synth.pcm.channels;
            // Synthesis gives one array per channel and the output is interleaved: sample 5 of the
            // second stereo channel goes to 5 * 2 + 1 = 11.
            for (unsigned i = 0; i < synth.pcm.length; ++i) {
                for (unsigned channel = 0; channel < channels; ++channel)
                    output[i * channels + channel] = roundSample(synth.pcm.samples[channel][i]);
            }
            samples += synth.pcm.length * channels;
            benchmark::DoNotOptimize(output.data());
        }
        mad_frame_finish(&frame);
        mad_stream_finish(&stream);
    }
    // The total already covers all passes, so it is not multiplied by the iterations. All three
    // benchmarks count samples of both channels.
    state.SetItemsProcessed(samples);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (threeMinutes().empty()) {
        std::fprintf(stderr, "no three-minute MP3 at %s\n", VYR_BENCH_MP3);
        return 1;
    }
    bench::registerPair("mp3/three-minutes/decoder", decodeWithMp3Decoder, "mp3/three-minutes/libmad", decodeWithPlainLoop, 0);
    // Registered alone, because its yardstick is the libmad run of the pair above; the second
    // ratio below sets the two against each other.
    benchmark::RegisterBenchmark("mp3/three-minutes/stream", decodeWithSoundDecoder)->Repetitions(3)->DisplayAggregatesOnly(true);
    bench::runWithRatios(std::vector<bench::RatioFormat>{
        {"/decoder", "/libmad", "Mp3Decoder speed / plain libmad loop speed (goal 0.9 or more)", true, 28, nullptr},
        {"/stream", "/libmad", "MP3 sound decoder speed / plain libmad loop speed (goal 0.85 or more)", true, 28, nullptr}});
    benchmark::Shutdown();
    return 0;
}
