/*
 * Runs SpeexSoundDecoder on packets that libspeex's own encoder has just written, so no stored
 * files are needed. speexPackets makes the bytes, SpeexRun wraps them in a record and opens a
 * decoder on it, and the tests then ask for samples in various portions. Because every encoded
 * frame holds 320 samples, the expected answers follow from the frame count, while the energy
 * helper tells silence from sound where exact samples cannot be predicted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include <speex/speex.h>

#include "player/media/sound/SoundDecoderFactory.h"
#include "player/media/sound/SpeexSoundDecoder.h"

namespace {

using namespace coreplayer;

constexpr int32_t kSpeexFormat = kSoundCodecSpeex | 2;

// Wideband frames of a 440 Hz tone, 320 samples each, written by libspeex's
// encoder back to back into one packet.
std::vector<uint8_t> speexPackets(int32_t count)
{
    void* encoder = speex_encoder_init(speex_lib_get_mode(SPEEX_MODEID_WB));
    int quality = 8;
    speex_encoder_ctl(encoder, SPEEX_SET_QUALITY, &quality);
    SpeexBits bits;
    speex_bits_init(&bits);
    // The bits are not reset between frames, which is what puts them back to back in one packet.
    // The sine's argument counts samples across frames, so the tone has no jump where one frame
    // meets the next.
    for (int32_t packet = 0; packet < count; ++packet) {
        int16_t samples[SpeexSoundDecoder::kFrameSamples];
        for (int32_t i = 0; i < SpeexSoundDecoder::kFrameSamples; ++i)
            samples[i] = int16_t(8000 * std::sin(2 * M_PI * 440 * (packet * SpeexSoundDecoder::kFrameSamples + i) / 16000.0));
        speex_encode_int(encoder, samples, &bits);
    }
    std::vector<uint8_t> stream(size_t(speex_bits_nbytes(&bits)));
    // speex_bits_write answers how many bytes it wrote, and the stream is cut to that length.
    stream.resize(size_t(speex_bits_write(&bits, reinterpret_cast<char*>(stream.data()), int(stream.size()))));
    speex_bits_destroy(&bits);
    speex_encoder_destroy(encoder);
    return stream;
}

// Sums the squares over from up to but not including to, so the result is 0 exactly when each
// sample in the range is 0.
double energy(const std::vector<int16_t>& samples, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return sum;
}

// The record points into data, so the bytes must stay in place while the decoder may read them.
// Copying a run would leave the copy's record pointing at the first run's bytes.
struct SpeexRun {
    std::vector<uint8_t> data;
    SoundData record;
    SpeexSoundDecoder decoder;

    explicit SpeexRun(std::vector<uint8_t> bytes) : data(std::move(bytes))
    {
        record.format = kSpeexFormat;
        record.data = data.data();
        record.dataLength = int32_t(data.size());
        decoder.open(&record, true, false);
    }
};

TEST(SpeexSoundDecoder, PacketsGiveTheirSamplesAndNoMore)
{
    struct Case {
        int32_t packets;
        std::vector<int32_t> requests;
        std::vector<int32_t> answers;
    };
    // One frame holds 320 samples: requests of 100, 100 and 200 get 100, 100 and the remaining
    // 120, and the next gets 0. Three frames hold 960, hence 500 and then 460. Requests of 0 and
    // -5 use nothing up, so all 640 samples of two frames are still there afterwards.
    const Case cases[] = {
        {1, {1000}, {320}},
        {1, {100, 100, 200, 10}, {100, 100, 120, 0}},
        {3, {500, 500}, {500, 460}},
        {2, {0, -5, 640}, {0, 0, 640}},
    };
    for (const Case& c : cases) {
        SpeexRun run(speexPackets(c.packets));
        for (size_t i = 0; i < c.requests.size(); ++i) {
            // The filler is not zero, so a tail the decoder left untouched would show up as
            // energy. A negative request gets an empty buffer.
            std::vector<int16_t> out(size_t(std::max(c.requests[i], 0)), 0x5555);
            const int32_t answer = run.decoder.decode(out.data(), c.requests[i], 0);
            EXPECT_EQ(answer, c.answers[i]) << c.packets << " packets, request " << i;
            if (answer > 0 && answer < c.requests[i])  // not what the buffer held before
                EXPECT_EQ(energy(out, size_t(answer), out.size()), 0);
        }
    }
}

TEST(SpeexSoundDecoder, DecodesTheToneItWasGiven)
{
    SpeexRun run(speexPackets(10));
    std::vector<int16_t> out(3200);
    ASSERT_EQ(run.decoder.decode(out.data(), 3200, 0), 3200);
    // The codec's delay leaves the start quiet; the tone is there after it.
    const double loudness = std::sqrt(energy(out, 1600, 3200) / 1600);
    // A sine of amplitude 8000 has a root mean square of about 5657. The codec is lossy, so
    // anything between half and one and a half times that passes, roughly 2828 to 8485.
    EXPECT_GT(loudness, 8000 / std::sqrt(2.0) * 0.5);
    EXPECT_LT(loudness, 8000 / std::sqrt(2.0) * 1.5);
}

TEST(SpeexSoundDecoder, TooFewBitsGiveNothing)
{
    // Two bytes are too short for a frame, and the second case has no bytes at all. In both the
    // answer is 0 and the filler must have been overwritten with silence.
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{0xff, 0xff}, std::vector<uint8_t>{}}) {
        SpeexRun run(bytes);
        std::vector<int16_t> out(320, 0x5555);
        EXPECT_EQ(run.decoder.decode(out.data(), 320, 0), 0);
        EXPECT_EQ(energy(out, 0, out.size()), 0);
    }
}

TEST(SpeexSoundDecoder, ConcealsALostPacketAndTakesNewBytesOnReopen)
{
    SpeexRun run(speexPackets(4));
    std::vector<int16_t> out(1280);
    ASSERT_EQ(run.decoder.decode(out.data(), 1280, 0), 1280);
    EXPECT_EQ(run.decoder.decode(out.data(), 320, 0), 0);  // the same record is not heard twice
    // Concealment yields at most one frame a call: 1000 samples are asked for and 320 come, while
    // a request for 100 is met in full.
    EXPECT_EQ(run.decoder.conceal(out.data(), 1000), 320);
    EXPECT_GT(energy(out, 0, 320), 0);  // follows the tone rather than going quiet
    EXPECT_EQ(run.decoder.conceal(out.data(), 100), 100);

    const std::vector<uint8_t> more = speexPackets(1);
    run.record.data = more.data();
    run.record.dataLength = int32_t(more.size());
    // The decoder sees the new bytes only through this call, so the record has to be changed
    // first. The single new frame then gives 320 of the 1000 samples asked for.
    run.decoder.reopen(&run.record);
    EXPECT_EQ(run.decoder.decode(out.data(), 1000, 0), 320);
    EXPECT_GE(run.decoder.activity(), 0);
    EXPECT_LE(run.decoder.activity(), 100);
}

TEST(SpeexSoundDecoder, SkipsWithoutADestination)
{
    SpeexRun run(speexPackets(3));
    // A null destination still moves the decoder on: 700 of the 960 samples are skipped, which
    // leaves 260 for the next read.
    EXPECT_EQ(run.decoder.decode(nullptr, 700, 0), 700);
    std::vector<int16_t> out(960);
    EXPECT_EQ(run.decoder.decode(out.data(), 960, 0), 260);
}

} // namespace
