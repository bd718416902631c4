/*
 * Times renders against an adaptive interval and retunes that interval from three running
 * averages. decide stamps the mark that rendered measures from, so rendered belongs after the
 * decide that allowed it. adapt turns the sums into a divisor, and settle chooses whether the
 * interval follows it.
 */
#include "player/core/player/RenderPacer.h"

#include <algorithm>
#include <cmath>

namespace coreplayer {

void RenderPacer::start(int32_t nowMs, double frameBaseTime)
{
    m_lastRenderTime = nowMs;
    m_nextAdaptationTime = static_cast<int32_t>(std::lround(frameBaseTime)) + kAdaptationDelayMs;
    m_renderDivisor = kMaxDivisor;
    m_adaptiveRenderInterval = 0;
}

RenderPacer::Decision RenderPacer::decide(int32_t nowMs)
{
    m_renderMark = nowMs;
    const int32_t gap = nowMs - m_lastRenderTime;
    if (gap < kMinRenderIntervalMs)
        return Decision::Held;
    // With an interval of 600 a gap of 599 is skipped and a gap of 600 renders.
    if (gap < m_adaptiveRenderInterval)
        return Decision::Skipped;
    m_lastRenderTime = nowMs;
    return Decision::Render;
}

void RenderPacer::rendered(int32_t nowMs)
{
    m_renderTime.add(nowMs - m_renderMark, kSampleCap);
}

void RenderPacer::adapt(const AdaptRateSettings& settings, int32_t tickTime, int32_t lastAdvanceTime,
                        int32_t framesDue, double frameIntervalMs)
{
    if (!settings.enabled) {
        m_adaptiveRenderInterval = 0;
        return;
    }
    m_frameTime.add(tickTime - lastAdvanceTime, kSampleCap);
    if (framesDue >= 2) {
        m_adaptiveRenderInterval = 0;
        m_renderDivisor = kMaxDivisor;
        return;
    }
    if (tickTime <= m_nextAdaptationTime)
        return;
    m_nextAdaptationTime = tickTime + kAdaptationDelayMs;
    const int64_t frameSum = m_frameTime.sum();
    const int64_t frame = frameSum / RunningAverage::kSlots;
    // Once an interval is in force the trigger no longer matters, so that faster frames can lead
    // to its removal.
    if (m_adaptiveRenderInterval == 0 && frame <= settings.triggerMs)
        return;
    const int64_t scriptSum = m_scriptTime.sum();
    const int64_t script = scriptSum < 8 ? 8 : scriptSum & ~int64_t(7);
    const int64_t render = m_renderTime.sum() / RunningAverage::kSlots;
    const int64_t budget = std::max<int64_t>(std::lround(frameIntervalMs), settings.maxMs);
    // Fewer renders in 8 frames until one render's share reaches the
    // minimum render interval or the frames would come too fast.
    int32_t n = kMaxDivisor;
    int64_t saved = 0;
    int64_t work = script + 8 * render;
    // With a script sum of 800, a render average of 200, a budget of 100 and a minimum of 500,
    // each step takes 200 off work: 2400 / 8 is 300, and the loop ends at n = 2 with 1200 / 2 =
    // 600. The test on n keeps it from falling below 1.
    while (work / n < settings.minRenderMs && n >= 2 && (script + 7 * render + saved) / 8 >= budget) {
        --n;
        saved -= render;
        work = script + 8 * render + saved;
    }
    settle(work, n, saved < 0 && (frameSum & ~int64_t(7)) - work > 2 * frame);
}

void RenderPacer::settle(int64_t workMs, int32_t divisor, bool dropFrames)
{
    const auto interval = static_cast<int32_t>(workMs / divisor);
    if (dropFrames) {
        m_adaptiveRenderInterval = interval;
        m_renderDivisor = static_cast<int16_t>(divisor);
    } else if (divisor < m_renderDivisor) {
        // A lower divisor without dropped frames is only recorded; the interval stays as it was.
        m_renderDivisor = static_cast<int16_t>(divisor);
    } else if (divisor > m_renderDivisor) {
        m_adaptiveRenderInterval = divisor == kMaxDivisor ? 0 : interval;
        m_renderDivisor = static_cast<int16_t>(divisor);
    }
}

} // namespace coreplayer
