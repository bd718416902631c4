#include "player/core/player/IntervalTimer.h"

#include <algorithm>
#include <cmath>

#include "player/core/player/CorePlayer.h"

namespace coreplayer {

namespace {

constexpr double kGridTicksPerMs = 0.06;
constexpr double kResyncIntervals = 2;
// An interval of 0 would put fmod(x, 0), a NaN, into the schedule.
constexpr double kShortestResyncInterval = 1;

int32_t gridTick(double ms)
{
    return static_cast<int32_t>(ms * kGridTicksPerMs);
}

} // namespace

IntervalTimer::IntervalTimer(CorePlayer& player, double intervalMs, bool repeat, const PlayerMovie* ownerMovie)
    : m_player(player), m_interval(intervalMs), m_ownerMovie(ownerMovie), m_repeat(repeat)
{
    buildPattern();
    schedule();
}

double IntervalTimer::effectiveInterval() const
{
    if (m_player.fastTimerLimit())
        return std::max(m_interval, kGridMs);
    return m_interval;
}

void IntervalTimer::buildPattern()
{
    const double interval = effectiveInterval();
    double x = interval;
    for (uint8_t& entry : m_pattern) {
        x -= kGridMs;
        entry = x <= 0 ? 1 : 0;
        if (entry)
            x += interval;
    }
}

double IntervalTimer::nextFireTime() const
{
    if (!m_player.fastTimerLimit())
        return m_baseTime + m_interval;
    const double interval = effectiveInterval();
    if (m_player.frameTimer().movieFrameInterval > interval)
        return m_alignedFireTime;
    return m_baseTime + interval;
}

void IntervalTimer::schedule()
{
    const double now = m_player.getTimer();
    if (!m_scheduled) {
        m_baseTime = now;
    } else {
        const double next = nextFireTime();
        const double interval = std::max(effectiveInterval(), kShortestResyncInterval);
        m_baseTime = next;
        if (std::fabs(now - next) > kResyncIntervals * interval) {
            double r = std::fmod(next - now, interval);
            if (r < 0)
                r += interval;
            m_baseTime = now + r;
        }
    }
    if (isFastAt(m_player.frameTimer().movieFrameInterval))
        alignToGrid();
    m_scheduled = true;
    if (m_id != 0)
        m_player.intervals().noteSchedule(*this);
}

void IntervalTimer::setDone()
{
    m_done = true;
    if (m_id != 0)
        m_player.intervals().noteDone();
}

void IntervalTimer::alignToGrid()
{
    const double nextFrame = m_player.frameClock().nextFrameTime();
    const int32_t e = gridTick(m_baseTime + 1);
    const int32_t f = gridTick(nextFrame);
    int32_t i = 0;
    while (i < kPatternLength && !m_pattern[((i + e + 1) % kPatternLength + kPatternLength) % kPatternLength])
        ++i;
    const int64_t tick = int64_t(e) + i + 1;
    m_firesWithFrame = f == tick;
    m_alignedFireTime = m_firesWithFrame ? nextFrame : static_cast<double>(tick) * kGridMs;
}

} // namespace coreplayer
