/*
 * Tests two ways of shortening live audio to catch up. TimeScaler works on whole frames and keeps
 * what does not fill one as pending samples, so its tests follow the frame lengths, the pending
 * count and the output capacity from call to call. TimeScaleFilter and DecimatingFilter share one
 * calling form: samples are changed in place, an interval of n takes out about one part in n, and
 * interval 0 changes nothing. The last test plays a long tone through the time-scale filter to
 * show that it gets shorter without a change of pitch.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "player/media/live/DecimatingFilter.h"
#include "player/media/live/TimeScaleFilter.h"
#include "player/media/live/TimeScaler.h"
#include "tests/ToneMeasure.h"

namespace coreplayer {
namespace {

using vyr::test::kPi;

// start is the index of the first sample, so calls with successive starts give one unbroken tone.
// A peak above 32767 would not fit the 16-bit result.
std::vector<int16_t> sine(double hz, double peak, int32_t rate, int32_t count, int32_t start = 0)
{
    std::vector<int16_t> samples(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        samples[size_t(i)] = int16_t(std::lround(peak * std::sin(2 * kPi * hz * (start + i) / rate)));
    return samples;
}

TEST(TimeScalerTest, FrameLengthsFollowTheRate)
{
    const std::pair<int32_t, int32_t> cases[] = {
        {8000, 270}, {10000, 270}, {11000, 360}, {11025, 360}, {12000, 370}, {16000, 510},
        {22000, 730}, {22050, 730}, {44000, 1200}, {44100, 1480}, {5512, 179}, {32000, 1044},
    };
    for (const auto& [rate, frame] : cases)
        EXPECT_EQ(TimeScaler::outFrameForRate(rate), frame) << rate;
}

TEST(TimeScalerTest, At16kHzIntervalSixteenMakes510SamplesOf544)
{
    // An input frame is the output frame times the ratio: 510 x 16 / 15 = 544.
    TimeScaler scaler(16000, 16.0 / 15.0);
    EXPECT_EQ(scaler.outFrame(), 510);
    EXPECT_EQ(scaler.inFrame(), 544);
    const std::vector<int16_t> input = sine(440, 8000, 16000, 544 * 3 + 100);
    std::vector<int16_t> out(2000);
    // Goes in as the room in out and comes back as the number of samples written, so it is set
    // again before each call.
    int32_t capacity = int32_t(out.size());
    int32_t hint = -1;
    ASSERT_TRUE(scaler.process(input.data(), int32_t(input.size()), out.data(), capacity, false, hint));
    // 1732 samples hold three input frames of 544 and leave 100, which wait for the next call.
    EXPECT_EQ(capacity, 510 * 3);
    EXPECT_EQ(scaler.pendingCount(), 100);
    // The first frames are only joined, not yet cut: the output starts as
    // the input did.
    for (int32_t i = 0; i < 510; ++i)
        ASSERT_EQ(out[size_t(i)], input[size_t(i)]) << i;

    // A flush scales the rest too: 100 + 44 pending samples give 135 more.
    std::vector<int16_t> more = sine(440, 8000, 16000, 44, int32_t(input.size()));
    capacity = int32_t(out.size());
    ASSERT_TRUE(scaler.process(more.data(), 44, out.data(), capacity, true, hint));
    // (100 + 44) / (16 / 15) = 135; a flush does not wait for a full frame and leaves nothing
    // pending.
    EXPECT_EQ(capacity, 135);
    EXPECT_EQ(scaler.pendingCount(), 0);
}

TEST(TimeScalerTest, TooSmallAnOutputReportsTheNeedAndConsumesNothing)
{
    TimeScaler scaler(8000, 1.2);
    const std::vector<int16_t> input = sine(300, 5000, 8000, 1000);
    // Filled with 7 so that a write by the refused call would show.
    std::vector<int16_t> out(100, 7);
    int32_t capacity = 100;
    int32_t hint = -1;
    EXPECT_FALSE(scaler.process(input.data(), 1000, out.data(), capacity, false, hint));
    // The input frame is 270 x 1.2 = 324, so 1000 samples hold three and need room for 810.
    // Nothing has become pending, so the caller can repeat the call with the same input and a
    // larger buffer.
    EXPECT_EQ(capacity, 270 * (1000 / 324));
    EXPECT_EQ(scaler.pendingCount(), 0);
    EXPECT_EQ(out[0], 7);
    capacity = 100;
    EXPECT_FALSE(scaler.process(input.data(), 1000, out.data(), capacity, true, hint));
    // The 28 samples left over become 23 more, 833 in all.
    EXPECT_EQ(capacity, 270 * 3 + int32_t((1000 % 324) / 1.2)) << "a flush needs room for the rest";
}

TEST(TimeScalerTest, TheLowestSampleLeavesAsMinus32767)
{
    // At ratio 1 with exactly one frame of 270 the samples pass unscaled, so only the limit at the
    // low end can change a value.
    TimeScaler scaler(8000, 1.0);
    std::vector<int16_t> input(270, 0);
    input[0] = -32768;
    input[1] = 32767;
    input[2] = -5;
    std::vector<int16_t> out(270);
    int32_t capacity = 270;
    int32_t hint = -1;
    ASSERT_TRUE(scaler.process(input.data(), 270, out.data(), capacity, false, hint));
    EXPECT_EQ(out[0], -32767);
    EXPECT_EQ(out[1], 32767);
    EXPECT_EQ(out[2], -5);
}

TEST(TimeScalerTest, ARatioBelowOnePlaysAtOne)
{
    TimeScaler scaler(8000, 0.5);
    // The scaler only shortens; a ratio that would lengthen the sound is raised to 1, and one that
    // is too high is lowered to kMaxRatio.
    EXPECT_EQ(scaler.ratio(), 1.0);
    EXPECT_EQ(scaler.inFrame(), scaler.outFrame());
    scaler.setRatio(7.0);
    EXPECT_EQ(scaler.ratio(), TimeScaler::kMaxRatio);
}

TEST(TimeScalerTest, ALoweredRatioWithMoreThanAFramePendingStillScalesIt)
{
    TimeScaler scaler(8000, 2.0);
    const std::vector<int16_t> input = sine(300, 5000, 8000, 500);
    std::vector<int16_t> out(2000);
    int32_t capacity = 2000;
    int32_t hint = -1;
    ASSERT_TRUE(scaler.process(input.data(), 500, out.data(), capacity, false, hint));
    // At ratio 2 an input frame is 540 samples, so 500 are not enough for any output.
    EXPECT_EQ(capacity, 0);
    EXPECT_EQ(scaler.pendingCount(), 500);
    // The input frame shrinks to 270 while 500 samples wait. With 40 more there are 540, which
    // have to leave as two frames in one call.
    scaler.setRatio(1.0);
    capacity = 2000;
    ASSERT_TRUE(scaler.process(input.data(), 40, out.data(), capacity, false, hint));
    EXPECT_EQ(capacity, 270 * 2);
    EXPECT_EQ(scaler.pendingCount(), 0);
}

TEST(SpeedupFilterTest, IntervalZeroOnAFreshTimeScaleFilterChangesNothing)
{
    TimeScaleFilter filter;
    std::vector<int16_t> samples = sine(440, 1000, 22050, 300);
    const std::vector<int16_t> before = samples;
    // The arguments after the samples are the frame count, the interval, the buffer size in bytes
    // (300 x 2) and the format, whose lowest bit means stereo.
    EXPECT_EQ(filter.processSamples(samples.data(), 300, 0, 600, 0x0A), 300);
    EXPECT_FALSE(filter.hasScalers());
    EXPECT_EQ(samples, before);
    EXPECT_EQ(filter.remainder(samples.data(), 300), 0);
}

TEST(SpeedupFilterTest, TheDecimatorDropsEveryIntervalthFrameFromTheFirst)
{
    DecimatingFilter filter;
    std::vector<int16_t> mono = {0, 1, 2, 3, 4, 5, 6, 7};
    // Interval 4 drops frames 0 and 4 and moves the rest together, leaving 6 of 8.
    ASSERT_EQ(filter.processSamples(mono.data(), 8, 4, 16, 0x02), 6);
    EXPECT_EQ(std::vector<int16_t>(mono.begin(), mono.begin() + 6), (std::vector<int16_t>{1, 2, 3, 5, 6, 7}));

    std::vector<int16_t> stereo = {0, -0, 1, -1, 2, -2, 3, -3, 4, -4};
    // Counts are in frames, not samples: of five stereo frames 0, 2 and 4 go, each with both
    // channels, so left and right stay paired.
    ASSERT_EQ(filter.processSamples(stereo.data(), 5, 2, 20, 0x03), 2);
    EXPECT_EQ(std::vector<int16_t>(stereo.begin(), stereo.begin() + 4), (std::vector<int16_t>{1, -1, 3, -3}));

    std::vector<int16_t> untouched = {5, 6};
    EXPECT_EQ(filter.processSamples(untouched.data(), 2, 0, 4, 0x02), 2);
    EXPECT_EQ(filter.remainder(untouched.data(), 2), 0);
}

// A tone played through the filter in buffers of 1024 at interval 16
// leaves shorter by a sixteenth and at the same pitch.
TEST(SpeedupFilterTest, ASpedUpToneKeepsItsPitch)
{
    for (int32_t format : {0x0E, 0x0F}) {
        SCOPED_TRACE(format);
        const bool stereo = format & 1;
        // A new filter for each format, so samples held back in the mono pass cannot reach the
        // stereo pass.
        TimeScaleFilter filter;
        constexpr int32_t kRate = 44100;
        constexpr int32_t kChunk = 1024;
        std::vector<int16_t> played;
        int32_t fed = 0;
        for (int32_t c = 0; c < 60; ++c) {
            const std::vector<int16_t> tone = sine(440, 12000, kRate, kChunk, c * kChunk);
            // Room for the chunk and a frame held back from the one before.
            std::vector<int16_t> buffer(size_t(kChunk + 1480) * 2);
            for (int32_t i = 0; i < kChunk; ++i) {
                if (stereo) {
                    buffer[size_t(2 * i)] = tone[size_t(i)];
                    // The right channel is the left at half level, which makes a cut at different
                    // places in the two channels visible below.
                    buffer[size_t(2 * i + 1)] = int16_t(tone[size_t(i)] / 2);
                } else {
                    buffer[size_t(i)] = tone[size_t(i)];
                }
            }
            const int32_t produced =
                filter.processSamples(buffer.data(), kChunk, 16, int32_t(buffer.size() * 2), format);
            // Counted in frames. A call can give more than it was fed, since it may also release
            // samples held back earlier.
            ASSERT_LE(produced, kChunk + 1480) << "the buffer was too small";
            for (int32_t i = 0; i < produced; ++i)
                played.push_back(buffer[size_t(stereo ? 2 * i : i)]);
            if (stereo && produced > 0)
                EXPECT_NEAR(buffer[1], buffer[0] / 2, 2);
            fed += kChunk;
        }
        // 61440 frames were fed, so about 57600 should come out; two output frames of slack cover
        // what is still pending.
        EXPECT_NEAR(double(played.size()), fed * 15.0 / 16.0, 1480 * 2);
        // Plain faster playback would raise the tone to 440 x 16 / 15, about 469 Hz. That lies
        // inside the searched range but far outside the allowed 1 percent.
        EXPECT_NEAR(vyr::test::dominantFrequency(played.data(), played.size(), kRate, 400, 480, 0.5), 440, 4.4);
    }
}

} // namespace
} // namespace coreplayer
