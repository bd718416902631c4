/*
 * Drives a caller's tick from one clock at a time, chosen at the start between a display link and
 * a loop timer. The clock is recorded only once its source has started, so a failed start leaves
 * the object stopped and free to try again. Changing speed means stopping first, because a running
 * clock makes a start do nothing.
 */
#include "platform/ios/stage/CTStageAnimation.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace vyr {

namespace {

constexpr int32_t kFramesPerSecond = 60;
constexpr double kFrameRateVersion = 10.0;

// Numbers in the texts compare by value, other characters one by one, as a
// numeric string comparison does: "10.0" comes after "3.1".
int compareNumerically(const std::string& a, const std::string& b)
{
    size_t i = 0;
    size_t j = 0;
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            uint64_t x = 0;
            uint64_t y = 0;
            for (; i < a.size() && isDigit(a[i]); ++i)
                x = x * 10 + uint64_t(a[i] - '0');
            for (; j < b.size() && isDigit(b[j]); ++j)
                y = y * 10 + uint64_t(b[j] - '0');
            if (x != y)
                return x < y ? -1 : 1;
            // Equal runs leave both indices past their digits, so "3.01" and "3.1" compare as
            // equal.
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // With one text used up, the longer is the greater: "3.1.3" comes after "3.1".
    return i < a.size() ? 1 : j < b.size() ? -1 : 0;
}

} // namespace

// Members are set up in the order the class declares them, so the version text is already moved in
// when the support test reads it.
CTStageAnimation::CTStageAnimation(host::RunLoop& loop, host::RunLoop::Callback tick, void* context,
                                   std::string systemVersion)
    : m_loop(loop)
    , m_tick(tick)
    , m_context(context)
    , m_systemVersion(std::move(systemVersion))
    , m_displayLinkSupported(compareNumerically(m_systemVersion, "3.1") >= 0)
    , m_displayLink(loop, tick, context)
{
}

bool CTStageAnimation::startAnimation(bool slow)
{
    if (m_clock != Clock::kStopped)
        return true;
    if (!slow && m_displayLinkSupported) {
        // strtod stops at the second dot: "9.3.5" reads as 9.3 and gets a frame interval.
        if (std::strtod(m_systemVersion.c_str(), nullptr) < kFrameRateVersion)
            m_displayLink.setFrameInterval(static_cast<int32_t>(m_animationFrameInterval));
        else
            m_displayLink.setPreferredFramesPerSecond(kFramesPerSecond);
        if (!m_displayLink.start())
            return false;
        m_clock = Clock::kDisplayLink;
        return true;
    }
    const double interval = (slow ? kSlowIntervalMs : kFastIntervalMs) * static_cast<double>(m_animationFrameInterval);
    // At an interval of 1 the fast timer's 16.67 ms rounds to 17, and the slow one's is 250.
    m_timerIntervalMs = static_cast<uint32_t>(std::lround(interval));
    m_timer = m_loop.addTimer(m_timerIntervalMs, &CTStageAnimation::onTimer, this);
    if (m_timer == 0)
        return false;
    m_clock = slow ? Clock::kSlowTimer : Clock::kFastTimer;
    return true;
}

void CTStageAnimation::stopAnimation()
{
    // Both sources are stopped whichever was running, so this can be called at any time, the
    // destructor included.
    m_displayLink.stop();
    if (m_timer != 0)
        m_loop.removeTimer(m_timer);
    m_timer = 0;
    m_clock = Clock::kStopped;
}

bool CTStageAnimation::restartAnimation(bool slow)
{
    stopAnimation();
    return startAnimation(slow);
}

void CTStageAnimation::onTimer(void* self)
{
    auto* animation = static_cast<CTStageAnimation*>(self);
    animation->m_tick(animation->m_context);
}

} // namespace vyr
