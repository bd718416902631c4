// The microphone's work for one 20 ms wide-band Speex packet (gain,
// activity, raw-sample keeping, preprocessing, encoding and delivery to a
// consumer) against libspeex's encoder alone on the same frames, and the
// time-scale filter's cost per second of 44.1 kHz mono audio.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <speex/speex.h>

#include "player/media/live/TimeScaleFilter.h"
#include "player/media/microphone/CoreMicrophone.h"
#include "player/net/rtmp/MediaMessage.h"

namespace {

using namespace coreplayer;

// A 20 ms frame at 16 kHz is 16000 * 0.02 = 320 samples, and 50 of them make one second of sound,
// so both Speex benchmarks work through 16000 samples a pass.
constexpr int32_t kFrame = 320;
constexpr int32_t kPackets = 50;

// Three fixed sines stand in for a voice, so every run encodes the same signal. Their amplitudes
// add up to at most 4000 + 2000 + 500 = 6500, which leaves the conversion to int16_t far from
// overflow.
std::vector<int16_t> speech(size_t count, int32_t rate)
{
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / rate;
        samples[i] = int16_t(4000 * std::sin(2 * 3.14159265 * 220 * t) + 2000 * std::sin(2 * 3.14159265 * 1250 * t)
                             + 500 * std::sin(2 * 3.14159265 * 3100 * t));
    }
    return samples;
}

// Packets from memory, at once: the device's work alone is timed.
class MemoryInput : public PlatformMicrophone {
public:
    // Keeps a reference and no copy, so the vector has to outlive the input. In the benchmark it
    // is declared before the device and is therefore destroyed after it.
    explicit MemoryInput(const std::vector<int16_t>& samples) : m_samples(samples) {}
    bool open(const MicrophoneInputFormat& format) override
    {
        // The packet size comes from the format the device asks for, and the position goes back to
        // zero, so each open plays the same samples from the start.
        m_bytes = size_t(format.bytesPerPacket());
        m_at = 0;
        return true;
    }
    void close() override {}
    bool read(uint8_t* buffer, bool& gotPacket) override
    {
        // m_at and m_bytes count bytes while the vector counts samples, hence the halving. With
        // 640-byte packets the 50th read ends at exactly 32000 / 2 = 16000 samples and succeeds;
        // the 51st would reach 16320 and returns false. A partial packet at the end is never
        // handed out, and gotPacket is left as it was.
        if ((m_at + m_bytes) / 2 > m_samples.size())
            return false;
        std::memcpy(buffer, reinterpret_cast<const uint8_t*>(m_samples.data()) + m_at, m_bytes);
        m_at += m_bytes;
        gotPacket = true;
        return true;
    }

private:
    const std::vector<int16_t>& m_samples;
    size_t m_bytes = 0;
    size_t m_at = 0;
};

class CountingConsumer : public MicrophoneConsumer {
public:
    int32_t demand() const override { return 1; }
    void markActivityChanged() override {}
    void deliverMessage(MediaMessage* message, int32_t) override
    {
        // The size is read before the release, since the message may be gone afterwards. The
        // consumer gives back its reference here and keeps nothing but the byte count.
        bytes += message->dataSize();
        message->release();
    }
    int64_t bytes = 0;
};

// Argument 1: with the preprocessor (the device's default noise
// suppression), 0: without, which is what the encoder alone does.
void BM_MicrophoneSpeexPacket(benchmark::State& state)
{
    const std::vector<int16_t> samples = speech(size_t(kFrame) * kPackets, 16000);
    CoreMicrophone device(0, "Microphone", 50, false, [&samples] { return std::make_unique<MemoryInput>(samples); });
    device.setCodec("speex");
    device.setFramesPerPacket(1);
    if (state.range(0) == 0)
        device.setNoiseSuppressionLevel(0);
    device.setSilenceLevel(0, -1);
    // Turns on the keeping of raw samples, so that its cost is part of the measured time.
    device.setSampleDataWanted(true);
    CountingConsumer consumer;
    device.addConsumer(&consumer);
    for (auto _ : state)
        device.captureLoop();
    // Counted in packets, as in the encoder's benchmark, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * kPackets);
    benchmark::DoNotOptimize(consumer.bytes);
}
BENCHMARK(BM_MicrophoneSpeexPacket)->Arg(1)->Arg(0);

void BM_LibspeexEncoderAlone(benchmark::State& state)
{
    const std::vector<int16_t> samples = speech(size_t(kFrame) * kPackets, 16000);
    void* encoder = speex_encoder_init(speex_lib_get_mode(SPEEX_MODEID_WB));
    int quality = 6;
    int vad = 1;
    speex_encoder_ctl(encoder, SPEEX_SET_QUALITY, &quality);
    speex_encoder_ctl(encoder, SPEEX_SET_VAD, &vad);
    SpeexBits bits;
    speex_bits_init(&bits);
    // The encoder is allowed to overwrite its input, so each frame is encoded from this scratch
    // copy and the samples stay the same for the next pass.
    std::vector<int16_t> frame(kFrame);
    char packed[512];
    int64_t bytes = 0;
    for (auto _ : state) {
        for (int32_t p = 0; p < kPackets; ++p) {
            std::memcpy(frame.data(), samples.data() + size_t(p) * kFrame, kFrame * sizeof(int16_t));
            // Without the reset, each packet would be appended to the bits of the ones before it.
            // The encoder's own state is kept from frame to frame, as in a continuous stream.
            speex_bits_reset(&bits);
            speex_encode_int(encoder, frame.data(), &bits);
            bytes += speex_bits_write(&bits, packed, sizeof packed);
        }
    }
    speex_bits_destroy(&bits);
    speex_encoder_destroy(encoder);
    state.SetItemsProcessed(state.iterations() * kPackets);
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_LibspeexEncoderAlone);

// One second of 44.1 kHz mono in 1024-sample buffers at the strongest
// speed-up (interval 16).
void BM_TimeScaleFilterSecond(benchmark::State& state)
{
    const std::vector<int16_t> samples = speech(44100, 44100);
    std::vector<int16_t> buffer((1024 + 1480) * 2);
    TimeScaleFilter filter;
    for (auto _ : state) {
        // Only whole buffers are filtered: 43 * 1024 = 44032 samples, so the last 68 of the second
        // are left out.
        for (size_t at = 0; at + 1024 <= samples.size(); at += 1024) {
            // The filter gets a writable buffer, so the input is copied in afresh each time. The
            // buffer has room for 5008 samples, and its size is passed in bytes, 10016.
            std::memcpy(buffer.data(), samples.data() + at, 1024 * sizeof(int16_t));
            benchmark::DoNotOptimize(filter.processSamples(buffer.data(), 1024, 16, int32_t(buffer.size() * 2), 0x0E));
        }
    }
}
BENCHMARK(BM_TimeScaleFilterSecond)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
