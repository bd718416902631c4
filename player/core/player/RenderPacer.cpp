#include "player/core/player/RenderPacer.h"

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
    if (gap < m_adaptiveRenderInterval)
        return Decision::Skipped;
    m_lastRenderTime = nowMs;
    return Decision::Render;
}

void RenderPacer::rendered(int32_t nowMs)
{
    m_renderTime.add(nowMs - m_renderMark, kSampleCap);
}

} // namespace coreplayer
