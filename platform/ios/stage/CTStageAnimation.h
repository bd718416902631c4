#pragma once

// The stage view's frame clock: a display link on the main run loop, or a
// repeating timer where the system has none and, slowly, while the
// application is resigned. Each firing is one tick for the player.

#include <cstdint>
#include <string>

#include "host/runloop/RunLoop.h"
#include "platform/ios/stage/DisplayLink.h"

namespace vyr {

class CTStageAnimation {
public:
    enum class Clock { kStopped, kDisplayLink, kSlowTimer, kFastTimer };
    static constexpr double kSlowIntervalMs = 250.0;
    static constexpr double kFastIntervalMs = 1000.0 / 60.0;

    // systemVersion: the system's version text, which decides whether
    // display links exist (3.1 and later) and how they are paced (a frame
    // rate from 10, a frame interval below).
    CTStageAnimation(host::RunLoop& loop, host::RunLoop::Callback tick, void* context, std::string systemVersion);
    ~CTStageAnimation() { stopAnimation(); }
    CTStageAnimation(const CTStageAnimation&) = delete;
    CTStageAnimation& operator=(const CTStageAnimation&) = delete;

    // Nothing changes while a clock runs. False when the loop refused it.
    bool startAnimation(bool slow);
    void stopAnimation();
    bool restartAnimation(bool slow);

    Clock clock() const { return m_clock; }
    bool displayLinkSupported() const { return m_displayLinkSupported; }
    const DisplayLink& displayLink() const { return m_displayLink; }
    int64_t animationFrameInterval() const { return m_animationFrameInterval; }
    // The running timer's interval; 0 without one.
    uint32_t timerIntervalMs() const { return m_timer != 0 ? m_timerIntervalMs : 0; }

private:
    static void onTimer(void* self);

    host::RunLoop& m_loop;
    host::RunLoop::Callback m_tick;
    void* m_context;
    std::string m_systemVersion;
    bool m_displayLinkSupported;
    int64_t m_animationFrameInterval = 1;
    DisplayLink m_displayLink;
    int32_t m_timer = 0;
    uint32_t m_timerIntervalMs = 0;
    Clock m_clock = Clock::kStopped;
};

} // namespace vyr
