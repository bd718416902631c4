#pragma once

// An average of the last 8 samples in fixed storage, for the frame loop's
// pacing. Samples above a cap are outliers (a stall, a clock that went
// back) and are dropped rather than let one of them skew 8 ticks.

#include <cstdint>

namespace coreplayer {

class RunningAverage {
public:
    static constexpr int32_t kSlots = 8;

    // cap 0: no cap; otherwise a sample above it, or negative, is dropped.
    void add(int32_t sample, uint32_t cap);
    int64_t sum() const { return m_sum; }
    int32_t average() const { return static_cast<int32_t>(m_sum / kSlots); }
    bool empty() const { return m_index == kSlots; }

private:
    // Wide enough for 8 uncapped samples.
    int64_t m_sum = 0;
    int32_t m_index = kSlots;
    int32_t m_samples[kSlots] = {};
};

} // namespace coreplayer
