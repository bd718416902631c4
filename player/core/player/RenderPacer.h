#pragma once

// Whether a tick renders: renders are held back while the adaptive render
// interval has not passed since the last one, and the time spent before
// and in rendering feeds the averages the adaptation reads.

#include <cstdint>

#include "player/core/player/RunningAverage.h"

namespace coreplayer {

// The settings of the adaptive render rate ("AdaptRateEnable",
// "AdaptRateMinRender", "AdaptRateTrigger", "AdaptRateMax").
struct AdaptRateSettings {
    bool enabled = false;
    int32_t minRenderMs = 500;
    int32_t triggerMs = 200;
    int32_t maxMs = 100;
};

class RenderPacer {
public:
    // A sample above this is an outlier.
    static constexpr uint32_t kSampleCap = 30000;

    enum class Decision { Held, Skipped, Render };

    // A movie session starts: render from now, adapt from half a second
    // after the first frame.
    void start(int32_t nowMs, double frameBaseTime);
    // The decision for a render asked for at nowMs; a held render counts
    // nothing, a skipped one counts as a skipped frame.
    Decision decide(int32_t nowMs);
    // The render that decide allowed ended at nowMs.
    void rendered(int32_t nowMs);
    // The tick spent this long before its render decision.
    void addScriptTime(int32_t ms) { m_scriptTime.add(ms, kSampleCap); }
    // Before the frame schedule moves: how many of the frames to render,
    // from the averages of frame, script and render times, at most every
    // half second; 2 frames due in one tick lift the limit.
    void adapt(const AdaptRateSettings& settings, int32_t tickTime, int32_t lastAdvanceTime, int32_t framesDue,
               double frameIntervalMs);

    int32_t lastRenderTime() const { return m_lastRenderTime; }
    int32_t renderMark() const { return m_renderMark; }
    int32_t adaptiveRenderInterval() const { return m_adaptiveRenderInterval; }
    void setAdaptiveRenderInterval(int32_t ms) { m_adaptiveRenderInterval = ms; }
    int32_t renderDivisor() const { return m_renderDivisor; }
    int32_t nextAdaptationTime() const { return m_nextAdaptationTime; }
    const RunningAverage& renderTime() const { return m_renderTime; }
    const RunningAverage& scriptTime() const { return m_scriptTime; }
    const RunningAverage& frameTime() const { return m_frameTime; }

private:
    static constexpr int32_t kAdaptationDelayMs = 500;
    static constexpr int16_t kMaxDivisor = 8;
    // No platform here asks for a floor: only a clock that went back holds
    // a render.
    static constexpr int32_t kMinRenderIntervalMs = 0;

    int32_t m_lastRenderTime = 0;
    int32_t m_renderMark = 0;
    int32_t m_adaptiveRenderInterval = 0;
    int16_t m_renderDivisor = kMaxDivisor;
    int32_t m_nextAdaptationTime = 0;
    // The divisor that settles on n renders out of 8 frames.
    void settle(int64_t workMs, int32_t divisor, bool dropFrames);

    RunningAverage m_renderTime;
    RunningAverage m_scriptTime;
    RunningAverage m_frameTime;
};

} // namespace coreplayer
