/*
 * Checks the sum, average and emptiness of RunningAverage after short runs of samples, with and
 * without a cap.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "player/core/player/RunningAverage.h"

namespace coreplayer {
namespace {

constexpr uint32_t kPacingCap = 30000;

TEST(RunningAverageTest, SamplesFillReplaceAndDrop)
{
    struct Case {
        const char* name;
        std::vector<int32_t> samples;
        uint32_t cap;
        int64_t sum;
        bool empty;
    };
    // With eight slots, a first 10 gives 80, and an 18 after it gives 80 - 10 + 18 = 88. The first
    // eight ones replace the tens and the ninth replaces a one, so the sum is 8. With cap 0 a
    // first -5 is kept too: -40 + 5 leaves -35 before the large sample is added.
    const Case cases[] = {
        {"nothing yet", {}, kPacingCap, 0, true},
        {"the first sample fills all slots", {10}, kPacingCap, 80, false},
        {"a later sample replaces one slot", {10, 18}, kPacingCap, 88, false},
        {"nine samples wrap to the first slot", {10, 1, 1, 1, 1, 1, 1, 1, 1, 1}, kPacingCap, 8, false},
        {"above the cap is dropped", {40000}, kPacingCap, 0, true},
        {"negative is dropped", {-5}, kPacingCap, 0, true},
        {"dropped samples leave the average alone", {10, 40000, -5}, kPacingCap, 80, false},
        {"at the cap is kept", {30000}, kPacingCap, 240000, false},
        {"cap 0 keeps everything", {-5, std::numeric_limits<int32_t>::max()}, 0,
         -35 + int64_t{std::numeric_limits<int32_t>::max()}, false},
    };
    for (const Case& c : cases) {
        RunningAverage average;
        for (const int32_t sample : c.samples)
            average.add(sample, c.cap);
        EXPECT_EQ(average.sum(), c.sum) << c.name;
        // Integer division by the slot count drops the remainder: 88 / 8 is 11.
        EXPECT_EQ(average.average(), static_cast<int32_t>(c.sum / RunningAverage::kSlots)) << c.name;
        EXPECT_EQ(average.empty(), c.empty) << c.name;
    }
}

} // namespace
} // namespace coreplayer
