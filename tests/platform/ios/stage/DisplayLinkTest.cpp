/*
 * Runs a display link on a virtual clock and run loop, so sixty-hertz timing is checked to the
 * millisecond without waiting. The link calls record with the fixture pointer, and record stores
 * the clock's time. The tests start and stop the link, advance the loop and compare the stored
 * times.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/runloop/VirtualClock.h"
#include "host/runloop/VirtualRunLoop.h"
#include "platform/ios/stage/DisplayLink.h"

namespace vyr {
namespace {

class DisplayLinkTest : public ::testing::Test {
protected:
    static void record(void* self)
    {
        auto* test = static_cast<DisplayLinkTest*>(self);
        test->firings.push_back(test->clock.nowMs());
    }

    host::VirtualClock clock;
    host::VirtualRunLoop loop{clock};
    DisplayLink link{loop, &DisplayLinkTest::record, this};
    std::vector<uint64_t> firings;
};

TEST_F(DisplayLinkTest, FiresOnTheSixtyHertzGridWithoutDrift)
{
    ASSERT_TRUE(link.start());
    loop.advanceMs(100);
    // Tick n falls at n * 1000 / 60 rounded to the nearest millisecond: 16.67 is stored as 17 and
    // 33.33 as 33.
    EXPECT_EQ(firings, (std::vector<uint64_t>{17, 33, 50, 67, 83, 100}));
    loop.advanceMs(900);
    EXPECT_EQ(firings.size(), 60u);
    EXPECT_EQ(firings.back(), 1000u);
    loop.advanceMs(60000);
    EXPECT_EQ(firings.size(), 3660u);
    EXPECT_EQ(firings.back(), 61000u);
    EXPECT_EQ(loop.timerCount(), 1);
}

TEST_F(DisplayLinkTest, StartWhileRunningKeepsThePhaseAndStopEndsIt)
{
    ASSERT_TRUE(link.start());
    loop.advanceMs(20);
    ASSERT_TRUE(link.start());
    loop.advanceMs(13);
    EXPECT_EQ(firings, (std::vector<uint64_t>{17, 33}));
    link.stop();
    loop.advanceMs(100);
    EXPECT_FALSE(link.running());
    EXPECT_EQ(loop.timerCount(), 0);
    EXPECT_EQ(firings.size(), 2u);
}

TEST_F(DisplayLinkTest, RestartBeginsANewGridFromNow)
{
    ASSERT_TRUE(link.start());
    loop.advanceMs(20);
    link.stop();
    loop.advanceMs(5);
    ASSERT_TRUE(link.start());
    // The second start is at 25, so its ticks fall at 41.67 and 58.33, before the loop stops at
    // 59.
    loop.advanceMs(34);
    EXPECT_EQ(firings, (std::vector<uint64_t>{17, 42, 58}));
}

} // namespace
} // namespace vyr
