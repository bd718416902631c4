#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ios/media/NellymoserAvKit.h"
#include "tests/StreamBytes.h"

namespace {

using namespace coreplayer;

constexpr double kPi = 3.14159265358979323846;

// ffmpeg's command line encoded this chord at 8 kHz into chord-8000.nelly
// and decoded that into chord-8000.ffmpeg.raw
// (tools/media/make_sound_fixtures.py); the kit's frames of the same chord,
// decoded, must give what ffmpeg's own frames gave.
TEST(NellymoserAvEncoderTest, FramesOfAChordDecodeAsFfmpegsOwnEncodingDoes)
{
    std::ifstream in(std::string(VYR_SOUND_FIXTURES) + "/chord-8000.ffmpeg.raw", std::ios::binary);
    const std::vector<uint8_t> raw = vyr::test::streamBytes<std::vector<uint8_t>>(in);
    ASSERT_EQ(raw.size(), 2560u * 2u);

    NellymoserAvKit kit;
    std::unique_ptr<NellymoserKitEncoder> encoder = kit.createEncoder();
    std::unique_ptr<NellymoserKitDecoder> decoder = kit.createDecoder();
    ASSERT_TRUE(encoder);
    ASSERT_TRUE(decoder);
    double error = 0;
    double energy = 0;
    for (int32_t f = 0; f < 10; ++f) {
        int16_t samples[256];
        for (int32_t i = 0; i < 256; ++i) {
            const double t = double(f * 256 + i) / 8000;
            samples[i] = int16_t(std::lround(32768 * (0.5 * std::sin(2 * kPi * 440 * t) + 0.2 * std::sin(2 * kPi * 1375 * t))));
        }
        uint8_t frame[64];
        ASSERT_TRUE(encoder->encodeFrame(samples, frame)) << f;
        int16_t out[256];
        ASSERT_TRUE(decoder->decodeFrame(frame, out)) << f;
        for (int32_t i = 0; i < 256; ++i) {
            const size_t at = size_t(f * 256 + i) * 2;
            const int16_t reference = int16_t(raw[at] | raw[at + 1] << 8);
            error += double(out[i] - reference) * (out[i] - reference);
            energy += double(reference) * reference;
        }
    }
    ASSERT_GT(energy, 0);
    // Within 40 dB of ffmpeg's: only the 16-bit rounding of the input differs.
    EXPECT_LT(10 * std::log10(error / energy), -40);
}

} // namespace
