/*
 * Keeps the sum current by swapping one sample per add, so reading it needs no loop.
 */
#include "player/core/player/RunningAverage.h"

namespace coreplayer {

void RunningAverage::add(int32_t sample, uint32_t cap)
{
    if (cap != 0 && static_cast<uint32_t>(sample) > cap)
        return;
    if (m_index == kSlots) {
        // The first sample fills every slot: 40 gives a sum of 320, and a following 80 makes it
        // 360, average 45.
        for (int32_t& slot : m_samples)
            slot = sample;
        m_sum = int64_t{sample} * kSlots;
        m_index = 0;
        return;
    }
    m_sum += int64_t{sample} - m_samples[m_index];
    m_samples[m_index] = sample;
    m_index = (m_index + 1) % kSlots;
}

} // namespace coreplayer
