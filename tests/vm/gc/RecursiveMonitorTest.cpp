#include "vm/gc/RecursiveMonitor.h"

#include <gtest/gtest.h>

#include <thread>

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
    other.join();
    EXPECT_TRUE(takenByOther);
}

TEST(RecursiveMonitor, TimedWaitWithoutWakeUpRunsOut)
{
    TVgc::RecursiveMonitor monitor;
    TVgc::RecursiveMonitor::Locker locker(monitor);
    EXPECT_TRUE(monitor.waitFor(1));
}

TEST(RecursiveMonitor, TimedWaitEndedByANotificationDidNotRunOut)
{
    TVgc::RecursiveMonitor monitor;
    TVgc::RecursiveMonitor::Locker locker(monitor);
    bool changed = false;
    // The notifier can take the monitor only once the waiter has released it by waiting.
    std::thread notifier([&] {
        TVgc::RecursiveMonitor::Locker notifierLocker(monitor);
        changed = true;
        monitor.notifyAll();
    });
    bool ranOut = true;
    while (!changed)
        ranOut = monitor.waitFor(600000);
    EXPECT_FALSE(ranOut);
    notifier.join();
}

TEST(RecursiveMonitor, WaitReturnsAfterANotification)
{
    TVgc::RecursiveMonitor monitor;
    TVgc::RecursiveMonitor::Locker locker(monitor);
    bool changed = false;
    std::thread notifier([&] {
        TVgc::RecursiveMonitor::Locker notifierLocker(monitor);
        changed = true;
        monitor.notify();
    });
    while (!changed)
        monitor.wait();
    notifier.join();
}

} // namespace
