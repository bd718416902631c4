/*
 * Drives the id allocator, the channel queue, the isolate aggregate, and the recursive mutex with
 * its condition, using real threads where blocking matters. The fixture builds the condition over
 * the mutex, and newWorker hands out isolates that lend an identity to threads the tests start
 * themselves. Isolates made by the aggregate instead run factory.body on threads of their own.
 * Tests poll isBlocked through eventually before they unlock, notify or terminate, since otherwise
 * the other thread might not have reached its wait yet. Bodies capture test locals by reference,
 * so waitForAll or a join has to come before those locals go away.
 */
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "vm/builtins/Aggregate.h"
#include "vm/builtins/FixedHeapRef.h"
#include "vm/builtins/Isolate.h"
#include "vm/builtins/concurrent/ChannelItem.h"
#include "vm/builtins/concurrent/ChannelQueue.h"
#include "vm/builtins/concurrent/InterruptibleWait.h"
#include "vm/builtins/concurrent/IsolateIdAllocator.h"
#include "vm/builtins/concurrent/WorkerCondition.h"
#include "vm/builtins/concurrent/WorkerMutex.h"
#include "vm/builtins/concurrent/WorkerTestSupport.h"
#include "vm/gc/HeapFixture.h"

namespace razuvez {
namespace {

// Shared native objects on the page heap's fixed allocator, driven from
// plain threads, each with an isolate of its own (none has a core).
class WorkerPrimitivesTest : public TVgc::HeapFixture {
protected:
    // The heap comes first because the objects set here live on it, and the mutex comes before the
    // condition, which is built from its pointer.
    void SetUp() override
    {
        TVgc::HeapFixture::SetUp();
        aggregate.set(new Aggregate(factory));
        mutex.set(new WorkerMutex());
        condition.set(new WorkerCondition(mutex.get()));
    }

    // References are dropped in the reverse order of need: the condition before its mutex, the
    // isolates before the aggregate whose pointer they were given, and the heap last.
    void TearDown() override
    {
        condition.set(nullptr);
        mutex.set(nullptr);
        isolates.clear();
        aggregate.set(nullptr);
        TVgc::HeapFixture::TearDown();
    }

    // Makes an isolate directly, without asking the aggregate for an id or a thread. Ids follow
    // the vector's size: the first is 0 + 2 = 2, the next 3, each with parent id 1. The returned
    // pointer is borrowed; the reference in isolates keeps the object until TearDown. The vector
    // has no lock, so call this from the test's main thread.
    Isolate* newWorker()
    {
        const int32_t id = int32_t(isolates.size()) + 2;
        isolates.emplace_back(new CallbackIsolate(id, 1, aggregate.get(), nullptr));
        return isolates.back().get();
    }

    // The body on a thread of its own, to its end.
    template <typename Body>
    static void onOtherThread(Body body)
    {
        // Joining before the return lets the body write to the caller's locals by reference and
        // makes those writes visible to the caller.
        std::thread thread(body);
        thread.join();
    }

    // The body is copied into each isolate when it is made, so a test must set it before calling
    // aggregate->newIsolate.
    CallbackIsolateFactory factory;
    FixedHeapRef<Aggregate> aggregate;
    FixedHeapRef<WorkerMutex> mutex;
    FixedHeapRef<WorkerCondition> condition;
    std::vector<FixedHeapRef<Isolate>> isolates;
};

// The callback tells whether an id is taken. The fresh allocator gives 1, 2, 3 even though the
// callback claims every id is in use, so it has no say until the ids have run out once.
TEST(IsolateIdAllocatorTest, IdsCountUpAndAfterTheLastSkipThoseInUse)
{
    IsolateIdAllocator fresh;
    EXPECT_EQ(fresh.next([](int32_t) { return true; }), 1);
    EXPECT_EQ(fresh.next([](int32_t) { return true; }), 2);
    EXPECT_EQ(fresh.next([](int32_t) { return true; }), 3);

    const std::vector<int32_t> inUse = {1, 2, 4};
    auto used = [&](int32_t id) { return std::find(inUse.begin(), inUse.end(), id) != inUse.end(); };
    // Starting at the end, the first call gives the last id and the next one wraps round: 1 and 2
    // are taken, so 3 comes out, then 4 is skipped for 5, and 6 follows.
    IsolateIdAllocator late(IsolateIdAllocator::kLastId);
    EXPECT_EQ(late.next(used), 2147483646);
    EXPECT_EQ(late.next(used), 3);
    EXPECT_TRUE(late.wrapped());
    EXPECT_EQ(late.next(used), 5);
    EXPECT_EQ(late.next(used), 6);
}

TEST_F(WorkerPrimitivesTest, AQueueOfSixteenItemsGrowsToThirtyTwoInOrder)
{
    ChannelQueue queue;
    for (int64_t i = 0; i < 16; ++i)
        queue.push(ChannelItem::make(nullptr, intAtom(i)));
    EXPECT_EQ(queue.size(), 16u);
    EXPECT_EQ(queue.capacity(), 16u);
    // Sixteen items fill the queue exactly without growing it; this seventeenth doubles the room,
    // and the loop below shows that the move kept the order.
    queue.push(ChannelItem::make(nullptr, intAtom(16)));
    EXPECT_EQ(queue.capacity(), 32u);
    EXPECT_EQ(queue.size(), 17u);
    for (int64_t i = 0; i < 17; ++i) {
        ChannelItem* item = queue.pop();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->materialize(nullptr), intAtom(i));
        // A popped item belongs to the taker, who releases it once its value has been read.
        item->release();
    }
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(queue.pop(), nullptr);
}

TEST_F(WorkerPrimitivesTest, TheAggregateNumbersIsolatesAndRefusesNewOnesOnceShuttingDown)
{
    // No parent makes the isolate primordial with id 1; the child takes id 2 and records 1 as its
    // parent.
    FixedHeapRef<Isolate> primordial = aggregate->newIsolate(nullptr);
    FixedHeapRef<Isolate> child = aggregate->newIsolate(primordial.get());
    EXPECT_EQ(primordial->id(), 1);
    EXPECT_EQ(child->id(), 2);
    EXPECT_EQ(child->parentId(), 1);
    EXPECT_TRUE(primordial->isPrimordial());
    EXPECT_FALSE(child->isPrimordial());
    EXPECT_EQ(aggregate->lookupIsolate(2).get(), child.get());
    EXPECT_EQ(aggregate->liveCount(), 2);

    // Neither isolate was started, so shutdown can end both at once: the live count falls from 2
    // to 0 before waitForAll is called. The test still holds its reference to the child, yet the
    // lookup by id no longer finds it.
    aggregate->beginShutdown();
    EXPECT_FALSE(aggregate->newIsolate(nullptr));
    EXPECT_EQ(aggregate->isolateState(child.get()), Isolate::kTerminated);
    EXPECT_EQ(aggregate->liveCount(), 0);
    aggregate->waitForAll();
    EXPECT_FALSE(aggregate->lookupIsolate(2));
}

TEST_F(WorkerPrimitivesTest, AStartedIsolateRunsItsCodeOnItsOwnThreadThenEnds)
{
    // Atomic because the worker's thread writes them while the test's thread reads them.
    std::atomic<int32_t> stateSeen{0};
    std::atomic<bool> otherThread{false};
    const std::thread::id self = std::this_thread::get_id();
    factory.body = [&](CallbackIsolate* isolate) {
        stateSeen = isolate->aggregate()->isolateState(isolate);
        otherThread = std::this_thread::get_id() != self;
    };
    FixedHeapRef<Isolate> worker = aggregate->newIsolate(nullptr);
    ASSERT_TRUE(aggregate->startIsolate(worker.get()));
    aggregate->waitForAll();
    EXPECT_EQ(stateSeen, Isolate::kStarting);
    EXPECT_TRUE(otherThread);
    // An isolate of this kind is never told of a running state: its body sees kStarting, and the
    // next state recorded is kTerminated, reported once runCode calls isolateFinished.
    const std::vector<int32_t> expected = {Isolate::kCanStart, Isolate::kStarting, Isolate::kTerminated};
    EXPECT_EQ(static_cast<CallbackIsolate*>(worker.get())->states, expected);
}

TEST_F(WorkerPrimitivesTest, HoldsAreRecursiveAndTryLockFailsUntilTheLastUnlock)
{
    Isolate* owner = newWorker();
    ASSERT_TRUE(mutex->lock(owner));
    ASSERT_TRUE(mutex->lock(owner));
    EXPECT_EQ(mutex->holdCount(), 2);
    // Both flags start as true, so a false afterwards must have been written by the other thread.
    bool taken = true;
    bool released = true;
    onOtherThread([&] {
        taken = mutex->tryLock();
        released = mutex->unlock();
    });
    EXPECT_FALSE(taken);
    EXPECT_FALSE(released);
    // Of two holds this ends one, so a tryLock elsewhere still fails. The next unlock frees the
    // mutex, and a third returns false because this thread holds nothing any more.
    EXPECT_TRUE(mutex->unlock());
    onOtherThread([&] { taken = mutex->tryLock(); });
    EXPECT_FALSE(taken);
    EXPECT_TRUE(mutex->unlock());
    EXPECT_FALSE(mutex->unlock());
    onOtherThread([&] {
        taken = mutex->tryLock();
        // The owner's tryLock counts one more hold, which one unlock ends.
        taken = taken && mutex->tryLock() && mutex->unlock() && mutex->unlock() && !mutex->ownedByCurrentThread();
    });
    EXPECT_TRUE(taken);
    EXPECT_TRUE(mutex->tryLock());
    EXPECT_TRUE(mutex->unlock());
}

TEST_F(WorkerPrimitivesTest, TryLockGivesWayToABlockedLocker)
{
    Isolate* owner = newWorker();
    Isolate* blocked = newWorker();
    ASSERT_TRUE(mutex->lock(owner));
    std::atomic<bool> locked{false};
    std::atomic<bool> release{false};
    // The locker keeps the mutex until release is set. The tryLock below therefore fails whether
    // the locker is still queued or already owns the mutex; without the loop it could have come
    // and gone, and tryLock would succeed.
    std::thread locker([&] {
        locked = mutex->lock(blocked);
        while (!release)
            std::this_thread::yield();
        mutex->unlock();
    });
    ASSERT_TRUE(eventually([&] { return blocked->isBlocked(); }));
    ASSERT_TRUE(mutex->unlock());
    bool taken = true;
    onOtherThread([&] { taken = mutex->tryLock(); });
    EXPECT_FALSE(taken);
    ASSERT_TRUE(eventually([&] { return locked.load(); }));
    release = true;
    locker.join();
    EXPECT_TRUE(mutex->tryLock());
    EXPECT_TRUE(mutex->unlock());
}

TEST_F(WorkerPrimitivesTest, TimedWaitsEndWithTheMutexHeldAsBefore)
{
    Isolate* waiter = newWorker();
    ASSERT_TRUE(mutex->lock(waiter));
    ASSERT_TRUE(mutex->lock(waiter));
    // A timeout of 0 ends at once as timed out and does not mean waiting for ever; kNoTimeout is
    // the value for that. Both holds must be back after each wait.
    EXPECT_EQ(condition->wait(0, waiter), WorkerCondition::WaitResult::kTimedOut);
    EXPECT_EQ(condition->wait(1, waiter), WorkerCondition::WaitResult::kTimedOut);
    EXPECT_TRUE(mutex->ownedByCurrentThread());
    EXPECT_EQ(mutex->holdCount(), 2);
    // A notify with nobody waiting is not kept for a later wait.
    condition->notify();
    EXPECT_EQ(condition->wait(1, waiter), WorkerCondition::WaitResult::kTimedOut);
    mutex->unlock();
    mutex->unlock();
}

TEST_F(WorkerPrimitivesTest, NotifyAllWakesWaitersThatRetakeTheMutexInArrivalOrderWithTheirHolds)
{
    // Needs no lock of its own: a waiter appends while it holds the mutex, and the test reads
    // after joining them all.
    std::vector<std::pair<int, int64_t>> retaken;
    std::vector<std::thread> waiters;
    for (int index = 0; index < 3; ++index) {
        Isolate* waiter = newWorker();
        waiters.emplace_back([&, index, waiter] {
            // Waiter 0 takes one hold, waiter 1 two and waiter 2 three, so each hold count shows
            // whose holds were restored.
            for (int hold = 0; hold <= index; ++hold)
                mutex->lock(waiter);
            condition->wait(InterruptibleWait::kNoTimeout, waiter);
            retaken.emplace_back(index, mutex->holdCount());
            while (mutex->ownedByCurrentThread())
                mutex->unlock();
        });
        // Each waiter must be blocked before the next one starts; this is what fixes the arrival
        // order as 0, 1, 2.
        ASSERT_TRUE(eventually([&] { return waiter->isBlocked(); }));
    }
    Isolate* notifier = newWorker();
    ASSERT_TRUE(mutex->lock(notifier));
    condition->notifyAll();
    // The notified waiters cannot return from wait before this unlock, since each has to retake
    // the mutex first.
    ASSERT_TRUE(mutex->unlock());
    for (std::thread& thread : waiters)
        thread.join();
    const std::vector<std::pair<int, int64_t>> expected = {{0, 1}, {1, 2}, {2, 3}};
    EXPECT_EQ(retaken, expected);
}

TEST_F(WorkerPrimitivesTest, ANotifyWakesTheEarliestWaiterOnly)
{
    // Stays at -1 until a waiter is woken. The check and the store happen under the mutex, so the
    // later waiter cannot overwrite the first one's index.
    std::atomic<int> woken{-1};
    std::vector<std::thread> waiters;
    for (int index = 0; index < 2; ++index) {
        Isolate* waiter = newWorker();
        waiters.emplace_back([&, index, waiter] {
            mutex->lock(waiter);
            if (condition->wait(InterruptibleWait::kNoTimeout, waiter) == WorkerCondition::WaitResult::kWoken
                && woken < 0)
                woken = index;
            mutex->unlock();
        });
        ASSERT_TRUE(eventually([&] { return waiter->isBlocked(); }));
    }
    Isolate* notifier = newWorker();
    mutex->lock(notifier);
    condition->notify();
    mutex->unlock();
    ASSERT_TRUE(eventually([&] { return woken >= 0; }));
    EXPECT_EQ(woken, 0);
    // The second notify frees the remaining waiter; without it the join below would never return.
    mutex->lock(notifier);
    condition->notify();
    mutex->unlock();
    for (std::thread& thread : waiters)
        thread.join();
}

// A worker blocked in lock or in wait leaves it, on its own thread, when
// it is terminated; an interrupted wait ends without the mutex.
TEST_F(WorkerPrimitivesTest, TerminationWakesAWorkerBlockedInLockOrWait)
{
    for (bool inWait : {false, true}) {
        Isolate* holder = newWorker();
        std::atomic<bool> ended{false};
        std::atomic<bool> interrupted{false};
        std::atomic<bool> heldAfter{true};
        factory.body = [&](CallbackIsolate* self) {
            if (inWait) {
                mutex->lock(self);
                interrupted = condition->wait(InterruptibleWait::kNoTimeout, self)
                    == WorkerCondition::WaitResult::kInterrupted;
            } else {
                interrupted = !mutex->lock(self);
            }
            heldAfter = mutex->ownedByCurrentThread();
            ended = true;
        };
        // In the lock round the test holds the mutex so that the worker blocks on it. In the wait
        // round it must stay free, or the worker would never get as far as wait.
        if (!inWait) {
            ASSERT_TRUE(mutex->lock(holder));
        }
        FixedHeapRef<Isolate> worker = aggregate->newIsolate(nullptr);
        ASSERT_TRUE(aggregate->startIsolate(worker.get()));
        ASSERT_TRUE(eventually([&] { return worker->isBlocked(); }));
        ASSERT_TRUE(eventually([&] { return aggregate->isolateState(worker.get()) == Isolate::kStarting; }));
        EXPECT_TRUE(aggregate->requestTermination(worker->id(), nullptr));
        ASSERT_TRUE(eventually([&] { return ended.load(); }));
        EXPECT_TRUE(interrupted) << (inWait ? "wait" : "lock");
        EXPECT_FALSE(heldAfter) << (inWait ? "wait" : "lock");
        // The body refers to this round's atomics, so the worker has to be finished before the
        // round ends and they are destroyed.
        aggregate->waitForAll();
        EXPECT_EQ(aggregate->isolateState(worker.get()), Isolate::kTerminated);
        if (!inWait)
            mutex->unlock();
        // Succeeds only if the interrupted lock or wait left no hold and no queued locker behind.
        EXPECT_TRUE(mutex->tryLock());
        mutex->unlock();
    }
}

TEST_F(WorkerPrimitivesTest, ShutdownEndsEveryWorkerAndWakesThoseThatWait)
{
    std::atomic<int> interrupted{0};
    factory.body = [&](CallbackIsolate* self) {
        mutex->lock(self);
        if (condition->wait(InterruptibleWait::kNoTimeout, self) == WorkerCondition::WaitResult::kInterrupted)
            ++interrupted;
    };
    FixedHeapRef<Isolate> waiting = aggregate->newIsolate(nullptr);
    ASSERT_TRUE(aggregate->startIsolate(waiting.get()));
    ASSERT_TRUE(eventually([&] { return waiting->isBlocked(); }));
    // This one has no thread to wake, so shutdown itself must move it to kTerminated for the live
    // count to reach 0.
    FixedHeapRef<Isolate> unstarted = aggregate->newIsolate(waiting.get());
    aggregate->beginShutdown();
    aggregate->waitForAll();
    EXPECT_EQ(interrupted, 1);
    EXPECT_EQ(aggregate->isolateState(waiting.get()), Isolate::kTerminated);
    EXPECT_EQ(aggregate->isolateState(unstarted.get()), Isolate::kTerminated);
    EXPECT_EQ(aggregate->liveCount(), 0);
}

} // namespace
} // namespace razuvez
