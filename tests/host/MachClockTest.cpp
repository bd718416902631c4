/*
 * Checks the process-wide clock in both its states: the system clock, whose ticks are nanoseconds,
 * and a fixed clock that a test installs by address.
 */
#include "host/mach/MachClock.h"

#include <gtest/gtest.h>

namespace {

class FixedClock : public host::MachClock {
public:
    uint64_t absoluteTime() const override { return 12345; }
    // Differs from the system's 1/1, so the numerator tells the two clocks apart.
    host::MachTimebase timebase() const override { return {125, 3}; }
};

TEST(MachClock, SystemClockCountsNanosecondsAndNeverGoesBack)
{
    const host::MachClock& clock = host::MachClock::current();
    const host::MachTimebase timebase = clock.timebase();
    EXPECT_EQ(timebase.numer, 1u);
    EXPECT_EQ(timebase.denom, 1u);
    const uint64_t first = clock.absoluteTime();
    EXPECT_LE(first, clock.absoluteTime());
}

TEST(MachClock, InstalledClockReplacesTheSystemClockUntilRemoved)
{
    FixedClock fixed;
    host::MachClock::install(&fixed);
    EXPECT_EQ(&host::MachClock::current(), &fixed);
    EXPECT_EQ(host::MachClock::current().absoluteTime(), 12345u);
    // Null restores the system clock, which must happen before the local clock goes out of scope.
    host::MachClock::install(nullptr);
    EXPECT_NE(&host::MachClock::current(), &fixed);
    EXPECT_EQ(host::MachClock::current().timebase().numer, 1u);
}

} // namespace
