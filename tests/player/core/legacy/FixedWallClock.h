#pragma once

// The VM's wall clock standing at one moment, to the microsecond, for the
// life of the object.

#include <sys/time.h>

#include "vm/platform/WallClock.h"

namespace coreplayer {

class FixedWallClock : public razuvez::WallClock {
public:
    explicit FixedWallClock(timeval now) : m_now(now) { install(this); }
    ~FixedWallClock() override { install(nullptr); }
    FixedWallClock(const FixedWallClock&) = delete;
    FixedWallClock& operator=(const FixedWallClock&) = delete;

    timeval now() const override { return m_now; }

private:
    timeval m_now;
};

} // namespace coreplayer
