#pragma once

// The VM's wall clock read from a virtual clock, so that script time
// (`getTimer`, dates) moves only with the test's frames.

#include <sys/time.h>

#include "host/runloop/VirtualClock.h"
#include "vm/platform/WallClock.h"

namespace vyr::game::test {

class VirtualWallClock : public razuvez::WallClock {
public:
    explicit VirtualWallClock(const host::VirtualClock& clock) : m_clock(clock) {}

    // Dates read this moment now and move on with the virtual clock; set
    // before the player starts, as its script timer starts from the clock.
    void startAt(int64_t epochMs) { m_offsetMs = epochMs - int64_t(m_clock.nowMs()); }

    timeval now() const override
    {
        const int64_t ms = m_offsetMs + int64_t(m_clock.nowMs());
        return timeval{time_t(ms / 1000), suseconds_t(ms % 1000 * 1000)};
    }

private:
    const host::VirtualClock& m_clock;
    int64_t m_offsetMs = 0;
};

} // namespace vyr::game::test
