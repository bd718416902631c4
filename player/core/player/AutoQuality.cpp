/*
 * Counts late and fast ticks over the object's whole life and moves the quality when either
 * exceeds a third of all samples.
 */
#include "player/core/player/AutoQuality.h"

#include <cmath>

namespace coreplayer {

namespace {

constexpr int32_t kMinSamples = 4;
constexpr int32_t kMinFramesBetweenChanges = 11;
constexpr double kFastShare = 0.25;

} // namespace

int32_t AutoQuality::sample(int32_t elapsedMs, double frameIntervalMs, int32_t framesDue, int32_t quality)
{
    // With a 40 ms interval, over 40 ms is late and under 10 ms is fast.
    if (elapsedMs > frameIntervalMs || framesDue >= 2)
        ++m_late;
    else if (elapsedMs < std::lround(frameIntervalMs * kFastShare))
        ++m_fast;
    const int32_t previous = m_samples++;
    int32_t next = quality;
    // The fifth sample is the first that can be judged; after a change, the eleventh sample is the
    // next.
    if (previous >= kMinSamples && m_framesSinceChange >= kMinFramesBetweenChanges)
        next = judge(quality);
    if (next != quality)
        m_framesSinceChange = 0;
    ++m_framesSinceChange;
    return next;
}

int32_t AutoQuality::judge(int32_t quality) const
{
    if (quality == kHigh)
        return 3 * m_late > m_samples ? kLow : quality;
    return 3 * m_fast > m_samples ? kMedium : quality;
}

} // namespace coreplayer
