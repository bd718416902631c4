/*
 * Checks that the monitor can be taken again by its owner, that a timed wait runs out, and that
 * either kind of notification ends either kind of wait. The notification cases run under a time
 * limit, so a lost wake-up fails the test instead of hanging it. Waiter and notifier exchange
 * plain fields that they touch only while holding the monitor.
 */
#include "vm/gc/RecursiveMonitor.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "BoundedWait.h"

namespace {

TEST(RecursiveMonitor, OwnerMayTakeTheMonitorAgain)
{
    TVgc::RecursiveMonitor monitor;
    monitor.lock();
    monitor.lock();
    monitor.unlock();
    monitor.unlock();
    bool takenByOther = false;
    std::thread other([&] {
        TVgc::RecursiveMonitor::Locker locker(monitor);
        takenByOther = true;
    });
    // Each lock needs its own unlock; were the monitor still held after two of each, this join
    // would not return.
    other.join();
    EXPECT_TRUE(takenByOther);
}

TEST(RecursiveMonitor, TimedWaitWithoutWakeUpRunsOut)
{
    TVgc::RecursiveMonitor monitor;
    TVgc::RecursiveMonitor::Locker locker(monitor);
    // True means that the time ran out, which must happen here because nobody notifies.
    EXPECT_TRUE(monitor.waitFor(1));
}

// The name also becomes part of the generated test's name, so it must be unique and hold only
// characters that are valid there.
struct MonitorWaitCase {
    const char* name;
    bool timed;
    bool notifyAll;

    friend void PrintTo(const MonitorWaitCase& c, std::ostream* out) { *out << c.name; }
};

// The waiter and the notifier share the state with the bounded runner, which
// may leave it behind when the wake-up is lost.
struct MonitorWaitState {
    TVgc::RecursiveMonitor monitor;
    bool changed = false;
    bool ranOut = false;
};

class RecursiveMonitorWaitTest : public testing::TestWithParam<MonitorWaitCase> {};

TEST_P(RecursiveMonitorWaitTest, ANotificationEndsTheWaitBeforeItRunsOut)
{
    const MonitorWaitCase c = GetParam();
    auto state = std::make_shared<MonitorWaitState>();
    const bool ended = TVgc::endsWithin(TVgc::kWakeUpBound, [state, c] {
        TVgc::RecursiveMonitor::Locker locker(state->monitor);
        // The notifier can take the monitor only once the waiter has released it by waiting.
        std::thread notifier([state, c] {
            TVgc::RecursiveMonitor::Locker notifierLocker(state->monitor);
            state->changed = true;
            if (c.notifyAll)
                state->monitor.notifyAll();
            else
                state->monitor.notify();
        });
        // The flag decides when to stop, so a wake-up without the change just waits again. A
        // notification that came first is not missed either.
        while (!state->changed) {
            if (c.timed)
                state->ranOut = state->monitor.waitFor(60000);
            else
                state->monitor.wait();
        }
        // Joining with the monitor held cannot block the notifier: the waiter saw the change only
        // after getting the monitor back, so the notifier had already released it.
        notifier.join();
    });
    ASSERT_TRUE(ended) << "the notification did not end the wait";
    EXPECT_TRUE(state->changed);
    EXPECT_FALSE(state->ranOut);
}

INSTANTIATE_TEST_SUITE_P(Waits, RecursiveMonitorWaitTest,
                         testing::Values(MonitorWaitCase{"Wait", false, false},
                                         MonitorWaitCase{"WaitNotifiedAll", false, true},
                                         MonitorWaitCase{"TimedWait", true, false},
                                         MonitorWaitCase{"TimedWaitNotifiedAll", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
