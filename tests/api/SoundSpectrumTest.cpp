#include "api/media/SoundSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace coreplayer::api {
namespace {

// A chord on the left, a single tone on the right.
std::vector<int16_t> chordSnapshot()
{
    std::vector<int16_t> snapshot(2 * SoundSpectrum::kSnapshotFrames);
    for (int32_t i = 0; i < SoundSpectrum::kSnapshotFrames; ++i) {
        snapshot[size_t(i)] = int16_t(9000 * std::sin(2 * M_PI * 40 * i / 2048.0) + 6000 * std::cos(2 * M_PI * 300 * i / 2048.0));
        snapshot[size_t(SoundSpectrum::kSnapshotFrames + i)] = int16_t(12000 * std::sin(2 * M_PI * 123.5 * i / 2048.0));
    }
    return snapshot;
}

// Without the transform the values are the samples at the stretch's indices.
TEST(SoundSpectrumTest, RawValuesAreTheSamplesAtTheStretchIndices)
{
    const std::vector<int16_t> snapshot = chordSnapshot();
    const struct {
        int32_t stretch;
        int32_t step;
        int32_t divisor;
    } cases[] = {{0, 2, 1}, {1, 1, 1}, {2, 1, 1}, {3, 1, 2}, {5, 1, 4}};
    for (const auto& c : cases) {
        float values[SoundSpectrum::kValues];
        SoundSpectrum::compute(snapshot.data(), false, c.stretch, values);
        for (int32_t channel = 0; channel < 2; ++channel) {
            for (int32_t k = 0; k < SoundSpectrum::kValuesPerChannel; ++k) {
                const int32_t index = k * c.step / c.divisor;
                ASSERT_EQ(values[channel * 256 + k], snapshot[size_t(channel * 512 + index)] / 32768.0f)
                    << c.stretch << " " << k;
            }
        }
    }
}

// The transform's bins against a double-precision DFT of the same 2048
// points (512 samples and zeros): each value is a quarter of the log of
// the bin's real part, 0 where that log is not positive.
TEST(SoundSpectrumTest, TransformValuesMatchAPlainFourierSum)
{
    const std::vector<int16_t> snapshot = chordSnapshot();
    float values[SoundSpectrum::kValues];
    SoundSpectrum::compute(snapshot.data(), true, 1, values);
    int32_t positive = 0;
    for (int32_t channel = 0; channel < 2; ++channel) {
        for (int32_t k = 0; k < SoundSpectrum::kValuesPerChannel; ++k) {
            double real = 0;
            for (int32_t n = 0; n < SoundSpectrum::kSnapshotFrames; ++n)
                real += snapshot[size_t(channel * 512 + n)] / 32768.0 * std::cos(2 * M_PI * k * n / 2048.0);
            const double level = std::log(std::fabs(real));
            const double expected = level > 0 ? level * 0.25 : 0;
            positive += expected > 0;
            ASSERT_NEAR(values[channel * 256 + k], expected, 1e-4 + 1e-3 * expected) << channel << " " << k;
        }
    }
    EXPECT_GT(positive, 20);
}

TEST(SoundSpectrumTest, SilenceGivesZeros)
{
    const std::vector<int16_t> silence(2 * SoundSpectrum::kSnapshotFrames, 0);
    for (const bool fft : {false, true}) {
        float values[SoundSpectrum::kValues];
        SoundSpectrum::compute(silence.data(), fft, 0, values);
        for (const float value : values)
            ASSERT_EQ(value, 0.0f) << fft;
    }
}

} // namespace
} // namespace coreplayer::api
