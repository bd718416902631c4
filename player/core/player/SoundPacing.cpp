#include "player/core/player/SoundPacing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

namespace coreplayer {

namespace {

// Lateness below the least is no drift yet; from the most on it is a stall
// or a jump of the clock, and the samples start again.
constexpr int64_t kLeastLateness = 44;
constexpr int64_t kMostLateness = 4000;
// A frame interval past this is no pace to catch up with.
constexpr double kLongestIntervalMs = 1.0e7;

int32_t saturate(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The schedule's time as the whole milliseconds the timer reads.
int64_t wholeMs(double ms)
{
    constexpr double kFarMs = 1.0e15;
    return std::isfinite(ms) ? std::llround(std::clamp(ms, -kFarMs, kFarMs)) : 0;
}

} // namespace

int32_t SoundPacing::framesDue(const Tick& tick)
{
    int64_t due = static_cast<int64_t>(tick.soundFrame) - tick.timelineFrame;
    if (tick.catchesUp)
        due += catchUpFrames(tick);
    return saturate(due);
}

void SoundPacing::recordLateness(const Tick& tick)
{
    m_lateness[m_index] = saturate(tick.tickTime - wholeMs(tick.nextFrameTime));
    m_index = (m_index + 1) % kLatenessSamples;
}

int32_t SoundPacing::catchUpFrames(const Tick& tick)
{
    recordLateness(tick);
    int64_t most = 0;
    int64_t sum = 0;
    for (int32_t sample : m_lateness) {
        most = std::max<int64_t>(most, sample);
        sum += sample;
    }
    // The largest sample is left out: one late tick is no drift. Samples
    // gather until the others add up to a drift worth catching up on.
    const int64_t steady = sum - most;
    if (steady >= kMostLateness) {
        std::fill(std::begin(m_lateness), std::end(m_lateness), 0);
        return 0;
    }
    if (steady < kLeastLateness)
        return 0;
    const int64_t blockMs = (static_cast<int64_t>(tick.samplesPerBlock) << tick.rateShift) * 10 / 441;
    if (blockMs <= 0)
        return 0;
    double interval = std::isfinite(tick.frameIntervalMs) ? std::clamp(tick.frameIntervalMs, 0.0, kLongestIntervalMs) : kLongestIntervalMs;
    const int64_t lead = static_cast<int64_t>(interval) + steady / 4 + std::llround(interval * 0.5);
    return saturate(lead / blockMs);
}

} // namespace coreplayer
