/*
 * Checks the page size, the tick rate derived from a Mach timebase, and the tick counter.
 * ScopedClock puts a fixed clock in place for one test; the others run on the default clock.
 */
#include "vm/platform/VmClock.h"

#include "host/mach/MachClock.h"

#include <gtest/gtest.h>

namespace {

class ScopedClock : public host::MachClock {
public:
    // Installs itself for its lifetime, and the destructor installs null, so later tests do not
    // reach a destroyed object.
    ScopedClock(uint64_t ticks, host::MachTimebase timebase) : m_ticks(ticks), m_timebase(timebase) { install(this); }
    ~ScopedClock() override { install(nullptr); }
    uint64_t absoluteTime() const override { return m_ticks; }
    host::MachTimebase timebase() const override { return m_timebase; }

private:
    uint64_t m_ticks;
    host::MachTimebase m_timebase;
};

TEST(VmClock, PageSizeIsKnownOnceTheModuleStarted)
{
    EXPECT_EQ(razuvez::vmPageSize(), 4096u);
}

TEST(VmClock, TicksPerSecondFollowTheTimebase)
{
    struct Case {
        host::MachTimebase timebase;
        uint64_t ticksPerSecond;
    };
    // The rate is 1000000000 * denom / numer: for 125/3 that is 3000000000 / 125 = 24000000. For
    // 3/125 it is 41666666666.67, and the fraction is dropped.
    const Case cases[] = {
        {{1, 1}, 1000000000},
        {{125, 3}, 24000000},  // a 24 MHz counter
        {{3, 125}, 41666666666},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.timebase.numer << "/" << c.timebase.denom);
        EXPECT_EQ(razuvez::ticksPerSecondFor(c.timebase), c.ticksPerSecond);
    }
}

TEST(VmClock, TicksPerSecondOnTheOneToOneTimebase)
{
    EXPECT_EQ(razuvez::monotonicTicksPerSecond(), 1000000000u);
}

TEST(VmClock, TicksComeFromTheInstalledClock)
{
    ScopedClock clock(987654321, {1, 1});
    EXPECT_EQ(razuvez::monotonicTicks(), 987654321u);
}

TEST(VmClock, TicksNeverGoBack)
{
    const uint64_t first = razuvez::monotonicTicks();
    // Equal values are allowed, since two reads can fall within the same tick.
    EXPECT_LE(first, razuvez::monotonicTicks());
}

} // namespace
