/*
 * Drives an Aggregate through its isolate state calls and checks the state it reports, the flags
 * on the isolate and how the state lock behaves between threads. The fixture builds one aggregate
 * and one isolate on a fresh heap; tests that need another starting state make further isolates on
 * the same aggregate. The last test puts two threads under the aggregate's safepoint manager,
 * holds the state lock in one and shows that the other, blocked on that lock, does not hold up a
 * safepoint task.
 */
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "vm/builtins/Aggregate.h"
#include "vm/gc/HeapFixture.h"
#include "vm/builtins/FixedHeapRef.h"
#include "vm/builtins/Isolate.h"
#include "vm/builtins/concurrent/WorkerTestSupport.h"
#include "vm/gc/RecursiveMonitor.h"
#include "vm/gc/SafepointRecord.h"
#include "vm/gc/SafepointTask.h"

namespace razuvez {
namespace {

// Isolates and aggregates live in the page heap's fixed allocator.
class IsolateStateTest : public TVgc::HeapFixture {
protected:
    void SetUp() override
    {
        // The heap has to be up before the two objects below are allocated, and the aggregate
        // before the isolate, whose constructor takes a pointer to it.
        TVgc::HeapFixture::SetUp();
        aggregate.set(new Aggregate(factory));
        isolate.set(new CallbackIsolate(1, 0, aggregate.get(), nullptr));
    }

    void TearDown() override
    {
        // Teardown runs in reverse: the isolate is dropped while its aggregate still exists, and
        // both are gone before the heap is.
        isolate.set(nullptr);
        aggregate.set(nullptr);
        TVgc::HeapFixture::TearDown();
    }

    CallbackIsolateFactory factory;
    FixedHeapRef<Aggregate> aggregate;
    FixedHeapRef<Isolate> isolate;
};

TEST_F(IsolateStateTest, ANewIsolateIsNewAndUnflagged)
{
    EXPECT_EQ(aggregate->isolateState(isolate.get()), Isolate::kNew);
    EXPECT_FALSE(isolate->isInterrupted());
    EXPECT_FALSE(isolate->hasFailed());
}

TEST_F(IsolateStateTest, EachStateSetsTheFlagsItImplies)
{
    struct Case {
        Isolate::State state;
        bool interrupted;
        bool failed;
    };
    // Only kFinishing, kTerminated and kException mark the isolate interrupted, and only kFailed
    // marks it failed. kAborted sets neither flag.
    const Case cases[] = {
        {Isolate::kCanStart, false, false}, {Isolate::kStarting, false, false},
        {Isolate::kRunning, false, false},  {Isolate::kFinishing, true, false},
        {Isolate::kTerminated, true, false}, {Isolate::kFailed, false, true},
        {Isolate::kAborted, false, false},  {Isolate::kException, true, false},
    };
    for (const Case& c : cases) {
        // A new isolate for each row keeps a flag raised by one state from showing up in the next
        // row.
        FixedHeapRef<Isolate> fresh{new CallbackIsolate(2, 1, aggregate.get(), nullptr)};
        aggregate->setIsolateState(fresh.get(), c.state);
        EXPECT_EQ(aggregate->isolateState(fresh.get()), c.state);
        EXPECT_EQ(fresh->isInterrupted(), c.interrupted) << "state " << c.state;
        EXPECT_EQ(fresh->hasFailed(), c.failed) << "state " << c.state;
    }
}

// A termination that lands between a reader's look and its write must stand.
TEST_F(IsolateStateTest, AConditionalChangeLeavesAnyOtherStateAlone)
{
    aggregate->setIsolateState(isolate.get(), Isolate::kFinishing);
    // The change is made only if the current state equals the second argument. Here it is
    // kFinishing, not kStarting, so the call answers false and writes nothing.
    EXPECT_FALSE(aggregate->changeIsolateState(isolate.get(), Isolate::kStarting, Isolate::kRunning));
    EXPECT_EQ(aggregate->isolateState(isolate.get()), Isolate::kFinishing);

    FixedHeapRef<Isolate> starting{new CallbackIsolate(2, 1, aggregate.get(), nullptr)};
    aggregate->setIsolateState(starting.get(), Isolate::kStarting);
    EXPECT_TRUE(aggregate->changeIsolateState(starting.get(), Isolate::kStarting, Isolate::kRunning));
    EXPECT_EQ(aggregate->isolateState(starting.get()), Isolate::kRunning);
}

// The task can only run once the worker stands at its safepoint, which it
// must do while it waits for the state lock.
class ReadStateTask : public TVgc::SafepointTask {
public:
    ReadStateTask(Aggregate* aggregate, Isolate* isolate) : m_aggregate(aggregate), m_isolate(isolate) {}
    void run() override { stateSeen = m_aggregate->isolateState(m_isolate); }
    int32_t stateSeen = 0;

private:
    Aggregate* m_aggregate;
    Isolate* m_isolate;
};

TEST_F(IsolateStateTest, AThreadWaitingForTheStateLockStandsAtASafepoint)
{
    std::atomic<int32_t> workerWord{0};
    std::atomic<bool> aboutToLock{false};
    std::atomic<int32_t> ownWord{0};
    TVgc::SafepointRecord own(&ownWord, 1);
    aggregate->safepointManager().enter(&own);

    // Taken before the worker starts, so the worker's setIsolateState cannot get through until the
    // unlock below.
    aggregate->stateLock().lock();
    std::thread worker([&] {
        TVgc::SafepointRecord record(&workerWord, 2);
        aggregate->safepointManager().enter(&record);
        // Set only after the record is entered, so once the loop below ends the safepoint manager
        // already knows of the worker.
        aboutToLock = true;
        aggregate->setIsolateState(isolate.get(), Isolate::kRunning);
        aggregate->safepointManager().leave(&record);
    });
    while (!aboutToLock)
        std::this_thread::yield();

    ReadStateTask task(aggregate.get(), isolate.get());
    aggregate->safepointManager().requestSafepointTask(&task);
    // The worker's write is still held back by the lock, so the task must have seen the initial
    // state.
    EXPECT_EQ(task.stateSeen, Isolate::kNew);

    // The unlock has to come before the join, because the worker cannot finish without the lock.
    aggregate->stateLock().unlock();
    worker.join();
    aggregate->safepointManager().leave(&own);
    EXPECT_EQ(aggregate->isolateState(isolate.get()), Isolate::kRunning);
}

} // namespace
} // namespace razuvez
