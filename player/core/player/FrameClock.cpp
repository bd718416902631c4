/*
 * Keeps the frame schedule in fractional milliseconds and tests it against whole-millisecond
 * ticks. A tick goes through beginTick, which sets the frame count that scheduleNextFrame and
 * countFrames later read; setFramesDue can replace it in between.
 */
#include "player/core/player/FrameClock.h"

#include <cmath>
#include <limits>

namespace coreplayer {

namespace {

constexpr double kAsyncShare = 0.33;
constexpr double kResyncIntervals = 2;

} // namespace

double FrameClock::pacedInterval(double movieIntervalMs)
{
    // A NaN compares false with the minimum, so isfinite has to catch it.
    if (!std::isfinite(movieIntervalMs) || movieIntervalMs < kMinIntervalMs)
        return kMinIntervalMs;
    return movieIntervalMs;
}

int32_t FrameClock::asyncBudgetMs(double movieIntervalMs)
{
    // The interval taken in single precision: a 30 fps interval then gives
    // 10 ms, where the double interval would cross to 11.
    const double budget = static_cast<double>(static_cast<float>(movieIntervalMs)) * kAsyncShare;
    // Written negated so that NaN also gives 0; converting NaN or a value beyond the range to
    // int32_t is undefined.
    if (!(budget > 0))
        return 0;
    if (budget >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(budget);
}

void FrameClock::start(double nowMs)
{
    m_frameBaseTime = nowMs;
    m_nextFrameTime = nowMs;
    m_tickTime = static_cast<int32_t>(std::lround(nowMs));
    m_lastAdvanceTime = m_tickTime;
}

void FrameClock::beginTick(int32_t tickMs, bool paused)
{
    m_tickTime = tickMs;
    m_framesDue = paused ? 0 : 1;
}

bool FrameClock::frameDue() const
{
    // Rounding lets a frame set for 33.33 run at tick 33 instead of waiting for 34.
    return static_cast<double>(m_tickTime) >= std::round(m_nextFrameTime);
}

void FrameClock::scheduleNextFrame(double movieIntervalMs)
{
    const double interval = pacedInterval(movieIntervalMs);
    const double tick = m_tickTime;
    m_lastAdvanceTime = m_tickTime;
    m_frameBaseTime += m_framesDue * interval;
    // With interval 20, base 120 and tick 175 the gap of 55 exceeds 40; fmod gives -15, r becomes
    // 5 and the base 180, still on the old grid but not behind the tick.
    if (std::fabs(tick - m_frameBaseTime) > kResyncIntervals * interval) {
        double r = std::fmod(m_frameBaseTime - tick, interval);
        if (r < 0)
            r += interval;
        m_frameBaseTime = tick + r;
    }
    m_nextFrameTime = m_frameBaseTime;
}

void FrameClock::countFrames()
{
    if (m_framesDue > 1)
        m_skipCount += m_framesDue - 1;
    if (m_framesDue > 0)
        m_advanceCount += m_framesDue;
}

} // namespace coreplayer
