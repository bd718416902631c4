#include "player/media/sound/ScriptSampleRing.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "player/media/sound/SoundDecoderFactory.h"

namespace coreplayer {
namespace {

// Frames of a constant left and right value.
std::vector<float> steady(int32_t frames, float left, float right)
{
    std::vector<float> samples;
    for (int32_t i = 0; i < frames; ++i) {
        samples.push_back(left);
        samples.push_back(right);
    }
    return samples;
}

// Frames whose left value counts them, right the negative count.
std::vector<float> counting(int32_t frames, int32_t from)
{
    std::vector<float> samples;
    for (int32_t i = 0; i < frames; ++i) {
        samples.push_back(float(from + i) / 32768.0f);
        samples.push_back(-float(from + i) / 32768.0f);
    }
    return samples;
}

struct ScriptSampleRingTest : ::testing::Test {
    ScriptSampleRingTest() { ring.open(&record, true, false); }

    SoundData record;
    ScriptSampleRing ring;
};

TEST_F(ScriptSampleRingTest, TheFactoryMakesItForScriptSuppliedSamples)
{
    const std::unique_ptr<SoundDecoder> decoder = createSoundDecoder(nullptr, kSoundCodecScriptSamples);
    ASSERT_NE(decoder, nullptr);
    decoder->open(&record, true, false);
    int16_t out[2] = {7, 7};
    EXPECT_EQ(decoder->decode(out, 1, 0), 0);
}

// Samples are scaled to 16 bits, rounded to the nearest and saturated.
TEST_F(ScriptSampleRingTest, SamplesAreScaledRoundedAndSaturated)
{
    const struct {
        float left;
        float right;
        int16_t leftSample;
        int16_t rightSample;
    } cases[] = {
        {0.0f, 0.5f, 0, 16384},     {-0.5f, 1.0f, -16384, 32767}, {-1.0f, 3.0f, -32768, 32767},
        {-3.0f, 1.0f / 65536, -32768, 0}, {3.0f / 65536, -3.0f / 65536, 2, -2},
    };
    for (const auto& c : cases) {
        ScriptSampleRing fresh;
        fresh.open(&record, true, false);
        fresh.write(steady(1, c.left, c.right).data(), 1, 2048);
        int16_t out[2] = {};
        ASSERT_EQ(fresh.decode(out, 1, 0), 1) << c.left;
        EXPECT_EQ(out[0], c.leftSample) << c.left;
        EXPECT_EQ(out[1], c.rightSample) << c.right;
    }
}

// The first delivery sizes the ring to the mixer's buffers, or twice the
// chunk, and asks for more only while another chunk of that size fits.
TEST_F(ScriptSampleRingTest, TheFirstDeliverySizesTheRing)
{
    const struct {
        int32_t chunk;
        int32_t mixerFrames;
        int32_t capacity;
    } cases[] = {
        {2048, 2048, 4096},
        {2048, 8192, 8192},
        {1000, 1024, 2000},
        {8192, 2048, 44099},
    };
    for (const auto& c : cases) {
        ScriptSampleRing fresh;
        fresh.open(&record, true, false);
        EXPECT_TRUE(fresh.wantsData());
        fresh.write(steady(c.chunk, 0.25f, 0.25f).data(), c.chunk, c.mixerFrames);
        EXPECT_EQ(fresh.capacity(), c.capacity) << c.chunk;
        EXPECT_EQ(fresh.available(), c.chunk) << c.chunk;
        EXPECT_EQ(fresh.wantsData(), c.chunk < c.capacity - c.chunk) << c.chunk;
    }
}

// Frames come out in order across the wrapping point; an empty ring
// answers nothing and counts nothing; a skip counts without reading.
TEST_F(ScriptSampleRingTest, ReadingWrapsCountsAndSkips)
{
    ring.write(counting(1500, 0).data(), 1500, 1024);
    ASSERT_EQ(ring.capacity(), 3000);
    std::vector<int16_t> out(2 * 3000);
    ASSERT_EQ(ring.decode(out.data(), 1400, 0), 1400);
    ring.write(counting(1500, 1500).data(), 1500, 1024);
    ASSERT_EQ(ring.decode(out.data(), 3000, 0), 1600);
    for (int32_t i = 0; i < 1600; ++i) {
        ASSERT_EQ(out[size_t(2 * i)], 1400 + i) << i;
        ASSERT_EQ(out[size_t(2 * i + 1)], -(1400 + i)) << i;
    }
    EXPECT_EQ(ring.decode(out.data(), 10, 0), 0);
    EXPECT_EQ(ring.deliveryPosition(), 3000);
    EXPECT_EQ(ring.decode(nullptr, 100, 0), 100);
    EXPECT_EQ(ring.deliveryPosition(), 3100);
    EXPECT_EQ(ring.available(), 0);
}

// A larger chunk grows the ring without reordering the frames waiting.
TEST_F(ScriptSampleRingTest, GrowingKeepsTheWaitingFramesInOrder)
{
    ring.write(counting(2048, 0).data(), 2048, 1024);
    std::vector<int16_t> out(2 * 20000);
    ASSERT_EQ(ring.decode(out.data(), 1000, 0), 1000);
    ring.write(counting(1000, 2048).data(), 1000, 1024);
    ring.write(counting(4096, 3048).data(), 4096, 1024);
    EXPECT_GT(ring.capacity(), 8192);
    ASSERT_EQ(ring.decode(out.data(), 20000, 0), 6144);
    for (int32_t i = 0; i < 6144; ++i)
        ASSERT_EQ(out[size_t(2 * i)], 1000 + i) << i;
}

// Frames waiting when the channel (re)opens are not counted again in the
// position the script is told, and reopening with reset takes the end back.
TEST_F(ScriptSampleRingTest, AResetForgetsTheCountAndTheEnd)
{
    ring.write(counting(2048, 0).data(), 2048, 1024);
    ring.finish();
    EXPECT_TRUE(ring.isFinished());
    EXPECT_FALSE(ring.wantsData());
    ring.open(&record, true, false);
    EXPECT_FALSE(ring.isFinished());
    EXPECT_EQ(ring.deliveryPosition(), 0);
    ring.write(counting(100, 0).data(), 100, 1024);
    EXPECT_EQ(ring.deliveryPosition(), 200);
}

} // namespace
} // namespace coreplayer
