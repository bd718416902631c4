#pragma once

// The VM's wall clock in a headless run: the real time the run began, moved
// on by the run's virtual clock, so that script time (getTimer, the tweens,
// dates) keeps step with the frames and with the touch and motion files,
// and a run plays the same on a slow machine as on a fast one.

#include <sys/time.h>

#include <cstdint>

#include "host/runloop/VirtualClock.h"
#include "vm/platform/WallClock.h"

namespace vyr {

class HeadlessWallClock final : public razuvez::WallClock {
public:
    // The clock outlives this one.
    explicit HeadlessWallClock(const host::VirtualClock& clock);

    timeval now() const override;

private:
    const host::VirtualClock& m_clock;
    // The epoch's microseconds when the virtual clock stood at zero.
    int64_t m_originMicros;
};

} // namespace vyr
