#pragma once

// The device's absolute-time clock and its time base, reached through one
// replaceable object so that tests can run the VM's clock on a chosen rate.

#include <cstdint>

namespace host {

// Ticks convert to nanoseconds as ticks * numer / denom.
struct MachTimebase {
    uint32_t numer;
    uint32_t denom;
};

class MachClock {
public:
    virtual ~MachClock() = default;

    // Ticks of a clock that never goes back and does not count suspended time away.
    virtual uint64_t absoluteTime() const;
    virtual MachTimebase timebase() const;

    // The clock in use: the system clock unless one was installed.
    static const MachClock& current();
    // Installs a clock that outlives its use; null brings the system clock back.
    static void install(const MachClock* clock);
    // The current clock in milliseconds.
    static uint64_t nowMs();
};

} // namespace host
