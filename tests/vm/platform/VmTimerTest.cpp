/*
 * Checks that a timer thread calls back repeatedly until stopped, and not at all for a zero
 * interval. The callback runs on the timer's thread while the test reads the count, so the count
 * is atomic.
 */
#include "vm/platform/VmTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class CountingCallback : public razuvez::TimerCallback {
public:
    void timerFired() override { m_count.fetch_add(1); }
    int count() const { return m_count.load(); }

private:
    std::atomic<int> m_count{0};
};

TEST(VmTimer, ZeroIntervalRunsNoCallbackAndEndsAtOnce)
{
    CountingCallback callback;
    razuvez::TimerRecord* timer = razuvez::startTimerThread(0, &callback);
    ASSERT_NE(timer, nullptr);
    // A zero interval still yields a record, which is stopped like any other.
    razuvez::stopTimerThread(timer);
    EXPECT_EQ(callback.count(), 0);
}

TEST(VmTimer, CallsBackUntilStopped)
{
    CountingCallback callback;
    razuvez::TimerRecord* timer = razuvez::startTimerThread(1000, &callback);
    ASSERT_NE(timer, nullptr);
    // Waiting on the count instead of sleeping keeps the test independent of the timer's speed.
    while (callback.count() < 3)
        std::this_thread::yield();
    // Must come before the callback goes out of scope, since the timer was given its address.
    razuvez::stopTimerThread(timer);
    EXPECT_GE(callback.count(), 3);
}

TEST(VmTimer, StoppingNoTimerDoesNothing)
{
    razuvez::stopTimerThread(nullptr);
}

} // namespace
