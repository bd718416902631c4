// The platform's clocks: the player's wrapping millisecond timer and the
// media clock on a virtual clock, the zone's offsets under a test zone,
// random bytes from the kernel.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "host/runloop/VirtualClock.h"
#include "platform/ios/system/PlatformClock.h"
#include "player/core/util/PlatformTimer.h"

namespace vyr {
namespace {

constexpr uint64_t kWrapMs = uint64_t(1) << 31;
constexpr uint64_t kNanosPerMs = 1000000;

// A virtual clock read to the nanosecond.
class NanosecondClock : public host::MachClock {
public:
    NanosecondClock() { host::MachClock::install(this); }
    ~NanosecondClock() override { host::MachClock::install(nullptr); }
    uint64_t absoluteTime() const override { return now; }
    host::MachTimebase timebase() const override { return {1, 1}; }
    uint64_t now = 0;
};

TEST(PlatformClockTest, TimerWrapsBelowTwoToThe31AndNeverGoesNegative)
{
    NanosecondClock clock;
    struct Case {
        uint64_t nanos;
        int32_t timer;
    } const cases[] = {
        {0, 0},
        {1499999, 1}, // rounded to the nearest millisecond
        {1500000, 2},
        {(kWrapMs - 1) * kNanosPerMs, int32_t(kWrapMs - 1)},
        {kWrapMs * kNanosPerMs - 400000, 0}, // rounds up onto the wrap
        {(kWrapMs + 5) * kNanosPerMs, 5},
        {(3 * kWrapMs + 7) * kNanosPerMs, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nanos);
        clock.now = c.nanos;
        EXPECT_EQ(coreplayer::platformGetTimerMs(), c.timer);
    }
}

TEST(PlatformClockTest, MediaClockInMicrosecondsAndSixtieths)
{
    NanosecondClock clock;
    clock.now = 5 * 1000000000ULL + 999;
    EXPECT_EQ(getTimerMicros(), 5000000u);
    EXPECT_EQ(tickCount60(), 300u);
    // 2^32 sixtieths and one more wrap to 1.
    clock.now = ((uint64_t(1) << 32) + 1) * 1000000000ULL / 60 + 1;
    EXPECT_EQ(tickCount60(), 1u);
}

TEST(PlatformClockTest, SleepsOnTheVirtualClockMoveItForward)
{
    host::VirtualClock clock(100);
    clock.install();
    platformSleepMs(250);
    EXPECT_EQ(clock.nowMs(), 350u);
}

class PlatformZoneTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (const char* tz = std::getenv("TZ"))
            m_saved = tz;
    }
    void TearDown() override
    {
        if (m_saved.empty())
            unsetenv("TZ");
        else
            setenv("TZ", m_saved.c_str(), 1);
        tzset();
    }
    static void useZone(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    std::string m_saved;
};

// 2021-07-01T12:00:00Z and 2021-01-15T12:00:00Z.
constexpr double kJuly = 1625140800000.0;
constexpr double kJanuary = 1610712000000.0;

TEST_F(PlatformZoneTest, OffsetsAreTheZoneStandardOffsetAndItsRealSaving)
{
    struct Case {
        const char* zone;
        double utcMs;
        double standard;
        double saving;
    } const cases[] = {
        {"UTC0", kJuly, 0, 0},
        {"Europe/Berlin", kJanuary, 3600000, 0},
        {"Europe/Berlin", kJuly, 3600000, 3600000},
        {"America/New_York", kJuly, -18000000, 3600000},
        {"Asia/Kolkata", kJuly, 19800000, 0},
        // Half an hour of saving in the southern summer.
        {"Australia/Lord_Howe", kJanuary, 37800000, 1800000},
        {"Australia/Lord_Howe", kJuly, 37800000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zone << " at " << c.utcMs);
        useZone(c.zone);
        EXPECT_EQ(getTimezoneOffsetMs(c.utcMs), c.standard);
        EXPECT_EQ(getDaylightSavingOffsetMs(c.utcMs), c.saving);
    }
}

TEST_F(PlatformZoneTest, AnUnconvertibleInstantHasNoOffsets)
{
    useZone("Europe/Berlin");
    EXPECT_EQ(getTimezoneOffsetMs(1e300), 0);
    EXPECT_EQ(getDaylightSavingOffsetMs(1e300), 0);
}

TEST(PlatformClockTest, UtcTimeIsTheWallClock)
{
    const double before = double(std::time(nullptr)) * 1000.0;
    const double now = getUtcTimeMs();
    EXPECT_GE(now, before);
    EXPECT_LT(now, before + 2000.0);
}

TEST(PlatformClockTest, RandomBytesDifferFromCallToCall)
{
    // Sixteen bytes repeat by chance with probability 2^-128.
    std::set<std::vector<unsigned char>> seen;
    for (int i = 0; i < 8; ++i) {
        std::vector<unsigned char> bytes(16, 0);
        ASSERT_TRUE(fillRandomBytes(bytes.data(), bytes.size()));
        seen.insert(bytes);
    }
    EXPECT_EQ(seen.size(), 8u);
}

TEST(PlatformClockTest, ProcessTimeGrowsWithWork)
{
    const double before = sampleProcessTimes();
    volatile uint64_t sum = 0;
    const auto start = std::clock();
    while (std::clock() - start < CLOCKS_PER_SEC / 20)
        sum = sum + 1;
    EXPECT_GT(sampleProcessTimes(), before);
}

} // namespace
} // namespace vyr
