#pragma once

// The stage view's display link: fires at 60 Hz on the main run loop, or
// at the rate or every so many frames asked for. The loop's timers count
// whole milliseconds, so each firing re-arms for the gap to the next point
// of the 16.666... ms grid (17, 16, 17 ...) and the link keeps the
// display's rate instead of drifting.

#include <cstdint>

#include "host/runloop/RunLoop.h"

namespace vyr {

class DisplayLink {
public:
    static constexpr double kPeriodMs = 16.666666666666668;

    DisplayLink(host::RunLoop& loop, host::RunLoop::Callback callback, void* context);
    ~DisplayLink() { stop(); }
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // Each takes effect at the next start.
    void setFrameInterval(int32_t frames) { m_frameInterval = frames > 0 ? frames : 1; }
    void setPreferredFramesPerSecond(int32_t rate) { m_framesPerSecond = rate > 0 && rate < 60 ? rate : 60; }
    int32_t frameInterval() const { return m_frameInterval; }
    int32_t preferredFramesPerSecond() const { return m_framesPerSecond; }

    // True when it runs; a running link goes on unchanged.
    bool start();
    void stop();
    bool running() const { return m_timer != 0; }

private:
    static void onTimer(void* self);
    uint32_t nextGapMs() const;
    bool arm(uint32_t gapMs);

    host::RunLoop& m_loop;
    host::RunLoop::Callback m_callback;
    void* m_context;
    int32_t m_timer = 0;
    uint32_t m_gapMs = 0;
    int32_t m_frameInterval = 1;
    int32_t m_framesPerSecond = 60;
    double m_periodMs = kPeriodMs;
    // Firings since the start and the milliseconds they took.
    uint64_t m_firings = 0;
    uint64_t m_elapsedMs = 0;
};

} // namespace vyr
