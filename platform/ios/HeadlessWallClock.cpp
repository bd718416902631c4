/*
 * Reads the real time once, at construction, and afterwards advances only with the virtual clock.
 */
#include "platform/ios/HeadlessWallClock.h"

namespace vyr {

namespace {

constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int64_t kNanosPerMicro = 1000;

int64_t clockMicros(const host::VirtualClock& clock) { return int64_t(clock.absoluteTime()) / kNanosPerMicro; }

} // namespace

HeadlessWallClock::HeadlessWallClock(const host::VirtualClock& clock)
    : m_clock(clock)
{
    const timeval began = razuvez::WallClock::now();
    // The clock's present reading is subtracted so that now() can add it back: started at 5
    // seconds, it still begins at real time.
    m_originMicros = int64_t(began.tv_sec) * kMicrosPerSecond + began.tv_usec - clockMicros(clock);
}

timeval HeadlessWallClock::now() const
{
    const int64_t micros = m_originMicros + clockMicros(m_clock);
    return timeval{time_t(micros / kMicrosPerSecond), suseconds_t(micros % kMicrosPerSecond)};
}

} // namespace vyr
