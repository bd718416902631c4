#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "player/media/sound/PcmResampler.h"

namespace {

using coreplayer::PcmResampler;

constexpr double kTwoPi = 6.283185307179586;

std::vector<int16_t> resampled(const std::vector<float>& input, double rate)
{
    const int64_t inputFrames = int64_t(input.size() / 2);
    const int64_t outputFrames = int64_t(double(inputFrames) * 44100 / rate);
    std::vector<int16_t> output(size_t(outputFrames) * 2);
    PcmResampler(rate).resample(input.data(), inputFrames, output.data(), outputFrames);
    return output;
}

// Output frame j is the input's sine at time j / 44100 up to the filter's
// ripple, from the first frames to the last: no delay, no lost end.
TEST(PcmResampler, ASineKeepsItsTimingAtEveryRate)
{
    struct Case {
        double rate;
        int32_t phases;
        double tolerance;
    };
    const Case cases[] = {{22050, 4, 0.01}, {11025, 4, 0.01}, {8000, 64, 0.02}, {48000, 64, 0.02}, {44100, 64, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(PcmResampler::phaseCountFor(c.rate), c.phases);
        const int32_t frames = int32_t(c.rate / 10);
        std::vector<float> input(size_t(frames) * 2);
        for (int32_t i = 0; i < frames; ++i) {
            input[2 * size_t(i)] = float(16000 * std::sin(kTwoPi * 500 * i / c.rate));
            input[2 * size_t(i) + 1] = -input[2 * size_t(i)];
        }
        const std::vector<int16_t> output = resampled(input, c.rate);
        const int32_t outputFrames = int32_t(output.size() / 2);
        // The filter's window reaches past both ends of the input for 16
        // input frames.
        const int32_t edge = int32_t(std::ceil(16 * 44100 / c.rate));
        double worst = 0;
        for (int32_t j = edge; j < outputFrames - edge; ++j) {
            const double expected = 16000 * std::sin(kTwoPi * 500 * j / 44100);
            worst = std::max(worst, std::fabs(output[2 * size_t(j)] - expected));
            ASSERT_EQ(output[2 * size_t(j) + 1], -output[2 * size_t(j)]) << j;
        }
        EXPECT_LE(worst, 16000 * c.tolerance + 1) << c.rate;
    }
}

TEST(PcmResampler, TheLastInputFramesAreHeard)
{
    const std::vector<float> input(2 * 1000, 16000.0f);
    const std::vector<int16_t> output = resampled(input, 22050);
    ASSERT_EQ(output.size(), 2 * size_t(2000));
    EXPECT_NEAR(output[2 * 1960], 16000, 160);
    // Frames on input frames take them as they are; the last output frame
    // lies half a frame past the input's end.
    EXPECT_EQ(output[0], 16000);
    EXPECT_EQ(output[2 * 1998], 16000);
    EXPECT_NEAR(output.back(), 8000, 800);
}

TEST(PcmResampler, OutputSaturates)
{
    const std::vector<float> input(2 * 100, 40000.0f);
    const std::vector<int16_t> output = resampled(input, 44100);
    EXPECT_EQ(output[0], 32767);
    EXPECT_EQ(output.back(), 32767);
}

} // namespace
