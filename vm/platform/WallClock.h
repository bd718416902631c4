#pragma once

// The wall clock the VM reads (Date, the script timer's origin), reached
// through one replaceable object so that tests can run it on a virtual clock.

#include <sys/time.h>

namespace razuvez {

class WallClock {
public:
    virtual ~WallClock() = default;

    // The time since the epoch.
    virtual timeval now() const;

    // The clock in use: the system's unless one was installed.
    static const WallClock& current();
    // Installs a clock that outlives its use; null brings the system's back.
    static void install(const WallClock* clock);
};

} // namespace razuvez
