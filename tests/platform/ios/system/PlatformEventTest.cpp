// The one-shot event the platform threads wait on: a wait answers 0 for a
// signal, which it consumes, and 1 when the time ran out.

#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>

#include "platform/ios/system/PlatformEvent.h"

namespace vyr {
namespace {

TEST(PlatformEventTest, ZeroTimeoutAnswersAtOnceWhetherSignalled)
{
    PlatformEvent event;
    EXPECT_EQ(event.wait(0), PlatformEvent::kTimedOut);
    event.set();
    EXPECT_EQ(event.wait(0), PlatformEvent::kSignalled);
    // The wait cleared the signal.
    EXPECT_EQ(event.wait(0), PlatformEvent::kTimedOut);
}

TEST(PlatformEventTest, TwoSetsBeforeAWaitAreOneSignal)
{
    PlatformEvent event;
    event.set();
    event.set();
    EXPECT_EQ(event.wait(PlatformEvent::kWaitForever), PlatformEvent::kSignalled);
    // If sets were counted, the second one would still be pending here and this wait would answer
    // kSignalled.
    EXPECT_EQ(event.wait(1), PlatformEvent::kTimedOut);
}

TEST(PlatformEventTest, ResetDropsAPendingSignal)
{
    PlatformEvent event;
    event.set();
    event.reset();
    EXPECT_EQ(event.wait(0), PlatformEvent::kTimedOut);
}

TEST(PlatformEventTest, TimedWaitLastsItsTimeOnTheMonotonicClock)
{
    PlatformEvent event;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(event.wait(30), PlatformEvent::kTimedOut);
    // Only the lower bound is checked, since a busy scheduler may wake the thread any time later.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

void* setAfterAWhile(void* data)
{
    // The pause is 20 ms in nanoseconds, long enough that the waiter is normally blocked already.
    // Should the set come first, it stays pending and the wait still succeeds.
    timespec pause{0, 20 * 1000000};
    nanosleep(&pause, nullptr);
    static_cast<PlatformEvent*>(data)->set();
    return nullptr;
}

TEST(PlatformEventTest, SetFromAnotherThreadWakesAWaitWithoutLimit)
{
    PlatformEvent event;
    pthread_t setter;
    ASSERT_EQ(pthread_create(&setter, nullptr, setAfterAWhile, &event), 0);
    EXPECT_EQ(event.wait(PlatformEvent::kWaitForever), PlatformEvent::kSignalled);
    // The event lives on this stack, and the setter may still be inside set() when the wait
    // returns, so the thread must end before the event does.
    pthread_join(setter, nullptr);
}

} // namespace
} // namespace vyr
