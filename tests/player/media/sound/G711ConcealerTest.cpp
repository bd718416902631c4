#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "player/media/sound/G711Concealer.h"

namespace {

using namespace coreplayer;

constexpr int32_t kBlock = 80;  // 10 ms at 8 kHz
constexpr int32_t kPeriod = 40;
constexpr int32_t kOverlapOfPeriod = kPeriod / 4;
constexpr double kAttenuationPerSample = 0.2 / (2.0 * kBlock);

// A sawtooth: periodic with one clear period.
int16_t periodicSample(int32_t t)
{
    return static_cast<int16_t>((t % kPeriod) * 500 - 10000);
}

// Runs good and lost blocks (true = lost) of the periodic signal through a
// concealer and keeps what comes out, one stream.
struct ConcealerRun {
    std::vector<int16_t> output;

    explicit ConcealerRun(const std::vector<bool>& lost, int32_t goodBlocksFirst = 30)
    {
        G711Concealer concealer;
        concealer.init(kBlock);
        int32_t t = 0;
        for (int32_t b = 0; b < goodBlocksFirst + int32_t(lost.size()); ++b) {
            int16_t block[kBlock];
            const bool isLost = b >= goodBlocksFirst && lost[size_t(b - goodBlocksFirst)];
            if (isLost) {
                concealer.concealLostFrame(block);
            } else {
                for (int32_t i = 0; i < kBlock; ++i)
                    block[i] = b >= goodBlocksFirst ? 0 : periodicSample(t + i);
                concealer.addGoodFrame(block);
            }
            output.insert(output.end(), block, block + kBlock);
            t += kBlock;
        }
    }

    // The sample that entered at time t (it leaves 30 samples later).
    int16_t entered(int32_t t) const { return output[size_t(t + G711Concealer::kHistoryLength - 960)]; }
};

TEST(G711Concealer, DelaysTheFirstBlockByThirtySamples)
{
    G711Concealer concealer;
    concealer.init(kBlock);
    int16_t block[kBlock];
    for (int32_t i = 0; i < kBlock; ++i)
        block[i] = static_cast<int16_t>(i + 1);
    concealer.addGoodFrame(block);
    for (int32_t i = 0; i < kBlock; ++i)
        EXPECT_EQ(block[i], i < 30 ? 0 : i - 30 + 1) << i;
}

// Of seven lost blocks the first repeats the last period as it is, the next
// five fade from gains 1.0 to 0.2 down by the attenuation per sample, the
// seventh is silent.
TEST(G711Concealer, RepeatsThePeriodThenFadesOutOverSixBlocks)
{
    const ConcealerRun run(std::vector<bool>(7, true));
    const double startGains[7] = {1.0, 1.0, 0.8, 0.6, 0.4, 0.2, 0.0};
    const int32_t lossStart = 30 * kBlock;
    for (int32_t k = 0; k < 7; ++k) {
        for (int32_t i = 0; i < kBlock; ++i) {
            const int32_t t = lossStart + k * kBlock + i;
            if (t + 30 >= int32_t(run.output.size()))
                break;
            const double gain = k == 0 ? 1.0 : k == 6 ? 0.0 : startGains[k] - i * kAttenuationPerSample;
            EXPECT_NEAR(run.entered(t), gain * periodicSample(t), 3.0) << "lost block " << k + 1 << " sample " << i;
        }
    }
}

// The good block after two lost ones starts with the repetition faded from
// gain 0.8 into it over the overlap plus 16 samples.
TEST(G711Concealer, BlendsTheRepetitionIntoTheFirstGoodBlock)
{
    const ConcealerRun run({true, true, false});
    const int32_t goodStart = 32 * kBlock;
    const int32_t blend = kOverlapOfPeriod + 16;
    for (int32_t i = 0; i < kBlock - 30; ++i) {
        const double weight = i < blend ? (1.0 - (i + 1.0) / blend) * 0.8 : 0.0;
        EXPECT_NEAR(run.entered(goodStart + i), weight * periodicSample(goodStart + i), 3.0) << i;
    }
}

TEST(G711Concealer, SilentHistoryConcealsSilence)
{
    G711Concealer concealer;
    concealer.init(kBlock);
    int16_t block[kBlock];
    for (int32_t n = 0; n < 8; ++n) {
        concealer.concealLostFrame(block);
        for (int16_t sample : block)
            ASSERT_EQ(sample, 0);
    }
}

// The longest block the concealer takes is delayed like any other.
TEST(G711Concealer, DelaysTheLongestBlock)
{
    G711Concealer concealer;
    concealer.init(G711Concealer::kMaxFrameSize);
    std::vector<int16_t> block(G711Concealer::kMaxFrameSize);
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (int32_t i = 0; i < G711Concealer::kMaxFrameSize; ++i)
            block[size_t(i)] = static_cast<int16_t>(pass * 1000 + i);
        concealer.addGoodFrame(block.data());
        for (int32_t i = 0; i < G711Concealer::kMaxFrameSize; ++i) {
            const int32_t expected = i < 30 ? (pass == 0 ? 0 : G711Concealer::kMaxFrameSize - 30 + i) : pass * 1000 + i - 30;
            ASSERT_EQ(block[size_t(i)], expected) << pass << " " << i;
        }
    }
}

} // namespace
