#pragma once

// The VM's wall clock read from a virtual clock, so that script time
// (`getTimer`, dates) moves only with the test's frames.

#include <sys/time.h>

#include "platform/host/runloop/VirtualClock.h"
#include "vm/platform/WallClock.h"

namespace vyr::game::test {

class VirtualWallClock : public razuvez::WallClock {
public:
    explicit VirtualWallClock(const host::VirtualClock& clock) : m_clock(clock) {}

    timeval now() const override
    {
        const uint64_t ms = m_clock.nowMs();
        return timeval{time_t(ms / 1000), suseconds_t(ms % 1000 * 1000)};
    }

private:
    const host::VirtualClock& m_clock;
};

} // namespace vyr::game::test
