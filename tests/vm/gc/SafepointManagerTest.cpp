/*
 * Checks that a requested task runs only while the other registered threads stand at a safepoint,
 * and that threads already blocked do not delay it. One kind of worker polls its interrupt word
 * and parks in the safepoint callback; the other sits in a monitor wait and never polls. Each
 * worker enters a record with the manager on its own thread and leaves it before the record goes
 * out of scope. The tests request a task from another thread and inspect those records from inside
 * it.
 */
#include "vm/gc/SafepointManager.h"

#include "vm/gc/RecursiveMonitor.h"
#include "vm/gc/Safepoint.h"
#include "vm/gc/SafepointRecord.h"
#include "vm/gc/SafepointTask.h"
#include "vm/gc/TMutex.h"
#include "vm/platform/RegisterArea.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

using TVgc::SafepointManager;
using TVgc::SafepointRecord;

class FunctionTask : public TVgc::SafepointTask {
public:
    explicit FunctionTask(std::function<void()> body) : m_body(std::move(body)) {}
    void run() override
    {
        m_body();
        // Counted after the body, so a count of one means that the body has finished.
        m_runs.fetch_add(1);
    }
    int runs() const { return m_runs.load(); }

private:
    std::function<void()> m_body;
    std::atomic<int> m_runs{0};
};

// There is no time limit here: a condition that never becomes true hangs the test.
void waitUntil(const std::function<bool()>& condition)
{
    while (!condition())
        std::this_thread::yield();
}

// A thread registered with the manager that polls its interrupt word the way
// the VM core's interrupt check does, and otherwise keeps counting.
class PollingWorker {
public:
    PollingWorker(SafepointManager& manager, intptr_t group, int32_t initialWord = 0)
        : m_interrupt(initialWord)
        , m_thread([this, &manager, group] { run(manager, group); })
    {
        // The record is published after the manager has accepted it, so once the constructor
        // returns, a request is sure to find this worker registered.
        waitUntil([this] { return m_record.load() != nullptr; });
    }

    ~PollingWorker()
    {
        // The loop ends on this flag and the thread then leaves the manager. Joining keeps the
        // members alive until it has finished with them.
        m_stop = true;
        m_thread.join();
    }

    const SafepointRecord* record() const { return m_record.load(); }
    long progress() const { return m_progress.load(); }
    std::atomic<int32_t>& interruptWord() { return m_interrupt; }

private:
    void run(SafepointManager& manager, intptr_t group)
    {
        SafepointRecord record(&m_interrupt, group);
        manager.enter(&record);
        m_record = &record;
        while (!m_stop) {
            if (m_interrupt.load() == SafepointRecord::kSafepointInterrupt) {
                // Cleared before parking: clearing it after the callback could wipe out a new
                // request that arrived in between.
                m_interrupt = SafepointRecord::kNoInterrupt;
                razuvez::callWithRegisterArea(TVgc::safepointWaitCallback, nullptr, nullptr);
            }
            // Advances only outside the callback, so a counter that stands still shows a parked
            // thread.
            m_progress.fetch_add(1);
            std::this_thread::yield();
        }
        manager.leave(&record);
    }

    std::atomic<int32_t> m_interrupt;
    std::atomic<const SafepointRecord*> m_record{nullptr};
    std::atomic<long> m_progress{0};
    std::atomic<bool> m_stop{false};
    // Declared last so that the word, the record pointer and the flags are initialized before the
    // thread starts using them.
    std::thread m_thread;
};

// A registered thread that never polls: it sits in a monitor wait until released.
class WaitingWorker {
public:
    WaitingWorker(SafepointManager& manager, intptr_t group)
        : m_thread([this, &manager, group] { run(manager, group); })
    {
        waitUntil([this] { return m_record.load() != nullptr; });
    }

    ~WaitingWorker()
    {
        {
            // The flag changes under the monitor, so the worker either sees it before waiting or
            // is already waiting and gets the wake-up.
            TVgc::RecursiveMonitor::Locker locker(m_monitor);
            m_released = true;
            m_monitor.notifyAll();
        }
        m_thread.join();
    }

    const SafepointRecord* record() const { return m_record.load(); }
    int32_t interruptWord() const { return m_interrupt.load(); }

private:
    void run(SafepointManager& manager, intptr_t group)
    {
        SafepointRecord record(&m_interrupt, group);
        manager.enter(&record);
        {
            TVgc::RecursiveMonitor::Locker locker(m_monitor);
            // Published while the monitor is held and before the wait begins, so a test that needs
            // the worker at its safepoint must still wait for that.
            m_record = &record;
            while (!m_released)
                m_monitor.wait();
        }
        manager.leave(&record);
    }

    std::atomic<int32_t> m_interrupt{0};
    std::atomic<const SafepointRecord*> m_record{nullptr};
    TVgc::RecursiveMonitor m_monitor;
    bool m_released = false;
    std::thread m_thread;
};

TEST(SafepointManager, TaskRunsAtOnceWithoutOtherThreads)
{
    SafepointManager manager;
    bool requesterDuringTask = false;
    // Asked from inside the task, because the answer is true only while the request is being
    // served.
    FunctionTask task([&] { requesterDuringTask = manager.isRequestingThread(); });
    manager.requestSafepointTask(&task);
    EXPECT_EQ(task.runs(), 1);
    EXPECT_TRUE(requesterDuringTask);
    EXPECT_FALSE(manager.isRequestingThread());
}

TEST(SafepointManager, PollingThreadStandsStillDuringTheTask)
{
    SafepointManager manager;
    PollingWorker worker(manager, 1);
    // The test thread registers too, with no interrupt word and in another group than the worker,
    // so the request must stop the worker and not wait for its own thread.
    SafepointRecord own(nullptr, 0);
    manager.enter(&own);
    bool workerAtSafepoint = false;
    bool workerStoodStill = false;
    FunctionTask task([&] {
        workerAtSafepoint = worker.record()->atSafepoint();
        const long before = worker.progress();
        // The yields give the worker the chance to advance if it were still running; an unchanged
        // counter shows that it was not.
        for (int i = 0; i < 100; ++i)
            std::this_thread::yield();
        workerStoodStill = worker.progress() == before;
    });
    manager.requestSafepointTask(&task);
    EXPECT_TRUE(workerAtSafepoint);
    EXPECT_TRUE(workerStoodStill);
    EXPECT_FALSE(own.atSafepoint());
    // The worker leaves its safepoint in its own time after the task, so this waits instead of
    // checking once.
    waitUntil([&] { return !worker.record()->atSafepoint(); });
    manager.leave(&own);
    EXPECT_EQ(SafepointRecord::current(), nullptr);
}

TEST(SafepointManager, ThreadBlockedInAMonitorWaitDoesNotHoldUpTheTask)
{
    SafepointManager manager;
    WaitingWorker worker(manager, 1);
    const void* stackPosition = nullptr;
    // The worker never polls, so the position must come from its blocking wait.
    FunctionTask task([&] { stackPosition = worker.record()->stackPosition(); });
    manager.requestSafepointTask(&task);
    EXPECT_EQ(task.runs(), 1);
    EXPECT_NE(stackPosition, nullptr);
}

TEST(SafepointManager, ThreadBlockedOnAContendedMutexDoesNotHoldUpTheTask)
{
    SafepointManager manager;
    TVgc::TMutex mutex;
    mutex.lock();
    std::atomic<const SafepointRecord*> blocked{nullptr};
    std::atomic<bool> tookMutex{false};
    std::thread worker([&] {
        std::atomic<int32_t> interrupt{0};
        SafepointRecord record(&interrupt, 1);
        manager.enter(&record);
        blocked = &record;
        mutex.lock();
        tookMutex = true;
        mutex.unlock();
        manager.leave(&record);
    });
    // The record is published before the worker tries the mutex, so the pointer alone is not
    // enough; being at a safepoint shows that it has reached the blocking lock.
    waitUntil([&] { return blocked.load() && blocked.load()->atSafepoint(); });
    FunctionTask task([] {});
    manager.requestSafepointTask(&task);
    EXPECT_EQ(task.runs(), 1);
    // The test thread still holds the mutex, so the task ran while the worker was blocked on it.
    EXPECT_FALSE(tookMutex.load());
    mutex.unlock();
    worker.join();
    EXPECT_TRUE(tookMutex.load());
}

TEST(SafepointManager, RecordsOfTheRequesterGroupAreNotInterrupted)
{
    SafepointManager manager;
    WaitingWorker sameGroup(manager, 7);
    SafepointRecord own(nullptr, 7);
    manager.enter(&own);
    waitUntil([&] { return sameGroup.record()->atSafepoint(); });
    FunctionTask task([] {});
    manager.requestSafepointTask(&task);
    EXPECT_EQ(task.runs(), 1);
    // Both records are in group 7, so the request leaves this word as it was.
    EXPECT_EQ(sameGroup.interruptWord(), SafepointRecord::kNoInterrupt);
    manager.leave(&own);
}

TEST(SafepointManager, RequestWaitsWhileAThreadIsBusyWithAnotherInterrupt)
{
    constexpr int32_t kOtherInterrupt = 1;
    SafepointManager manager;
    // The worker reacts only to the safepoint value, so the other interrupt stays in its word
    // until the test clears it.
    PollingWorker worker(manager, 1, kOtherInterrupt);
    FunctionTask task([] {});
    std::thread requester([&] { manager.requestSafepointTask(&task); });
    // Gives the requester time to reach the manager and find the worker's word occupied.
    for (int i = 0; i < 1000; ++i)
        std::this_thread::yield();
    {
        TVgc::RecursiveMonitor::Locker locker(manager.monitor());
        EXPECT_EQ(task.runs(), 0);
        // Changing the word and notifying under the manager's monitor keeps the requester from
        // missing the change between its check and its wait. It can then interrupt the worker and
        // run the task.
        worker.interruptWord() = SafepointRecord::kNoInterrupt;
        manager.monitor().notifyAll();
    }
    requester.join();
    EXPECT_EQ(task.runs(), 1);
}

TEST(SafepointManager, NestedRecordKeepsTheOuterOneAtItsSafepoint)
{
    SafepointManager outerManager;
    SafepointManager innerManager;
    SafepointRecord outer(nullptr, 0);
    SafepointRecord inner(nullptr, 0);
    outerManager.enter(&outer);
    innerManager.enter(&inner);
    EXPECT_EQ(SafepointRecord::current(), &inner);
    EXPECT_EQ(inner.previous(), &outer);
    EXPECT_TRUE(outer.atSafepoint());
    // While a nested record is current, the outer one uses the inner record's address as its stack
    // position.
    EXPECT_EQ(outer.stackPosition(), &inner);
    // Records are left in the reverse of the order they were entered; leaving the inner one makes
    // its previous record current again and takes that off its safepoint.
    innerManager.leave(&inner);
    EXPECT_EQ(SafepointRecord::current(), &outer);
    EXPECT_FALSE(outer.atSafepoint());
    outerManager.leave(&outer);
    EXPECT_EQ(SafepointRecord::current(), nullptr);
}

} // namespace
