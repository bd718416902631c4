#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerIsolate.h"
#include "player/core/vm/ScriptTimeoutGuard.h"
#include "tests/player/core/PlayerVmCoreFixture.h"
#include "tests/vm/builtins/concurrent/WorkerTestSupport.h"
#include "vm/builtins/Aggregate.h"
#include "vm/builtins/FixedHeapRef.h"
#include "vm/builtins/Isolate.h"
#include "vm/builtins/concurrent/InterruptibleWait.h"
#include "vm/builtins/concurrent/WaitNotifyMonitor.h"

namespace coreplayer {
namespace {

using PlayerIsolateTest = PlayerVmCoreFixture;

int32_t primordialState(PlayerVmCore* core)
{
    razuvez::Isolate* isolate = core->isolate();
    return isolate->aggregate()->isolateState(isolate);
}

TEST_F(PlayerIsolateTest, TheMainPlayersCoreRunsThePrimordialWorker)
{
    razuvez::Isolate* isolate = core->isolate();
    ASSERT_NE(isolate, nullptr);
    EXPECT_TRUE(isolate->isPrimordial());
    EXPECT_EQ(isolate->parentId(), 0);
    EXPECT_EQ(isolate->core(), core);
    // Running from the moment the builtin toplevel was made.
    EXPECT_EQ(primordialState(core), razuvez::Isolate::kRunning);
    EXPECT_EQ(isolate->aggregate()->liveCount(), 1);
    // So Mutex and Condition work on the main thread.
    EXPECT_TRUE(toplevel->isConcurrencySupported());
}

TEST_F(PlayerIsolateTest, AnAbortingPlayerMovesItsWorkerToFinishingOnce)
{
    razuvez::Isolate* isolate = core->isolate();
    player->setAborting(true);
    EXPECT_EQ(primordialState(core), razuvez::Isolate::kFinishing);
    EXPECT_TRUE(isolate->isInterrupted());
    player->setAborting(false);
    player->setAborting(true);
    EXPECT_EQ(primordialState(core), razuvez::Isolate::kFinishing);
    player->setAborting(false);
}

TEST_F(PlayerIsolateTest, AnEndedWorkerStaysEndedWhenItsPlayerAborts)
{
    razuvez::Isolate* isolate = core->isolate();
    isolate->aggregate()->setIsolateState(isolate, razuvez::Isolate::kException);
    player->setAborting(true);
    EXPECT_EQ(primordialState(core), razuvez::Isolate::kException);
    player->setAborting(false);
}

// From outside script (no level-0 movie's code asks), the request ends the
// worker at its next interrupt check.
TEST_F(PlayerIsolateTest, ThePlayerAsksTheAggregateToEndItsWorker)
{
    razuvez::Isolate* isolate = core->isolate();
    EXPECT_TRUE(player->terminateIsolate());
    EXPECT_EQ(primordialState(core), razuvez::Isolate::kFinishing);
    EXPECT_TRUE(isolate->isInterrupted());
    isolate->aggregate()->setIsolateState(isolate, razuvez::Isolate::kException);
    EXPECT_FALSE(player->terminateIsolate()) << "an ended worker cannot be ended again";
}

TEST_F(PlayerIsolateTest, ABackgroundWorkerNotMadeFromAPlayerEndsInException)
{
    razuvez::Isolate* primordial = core->isolate();
    razuvez::Aggregate* aggregate = primordial->aggregate();
    razuvez::FixedHeapRef<razuvez::Isolate> worker = aggregate->newIsolate(primordial);
    ASSERT_TRUE(worker);
    EXPECT_EQ(worker->parentId(), primordial->id());
    ASSERT_TRUE(aggregate->startIsolate(worker.get()));
    ASSERT_TRUE(eventually([&] { return worker->hasEnded(); }));
    EXPECT_EQ(aggregate->isolateState(worker.get()), razuvez::Isolate::kException);
    EXPECT_EQ(aggregate->liveCount(), 1);
}

// The watchdog's time-out reaches a worker blocked on a monitor, which
// otherwise would look at its interrupt only when notified.
TEST_F(PlayerIsolateTest, TheWatchdogsTimeOutEndsAWaitOfThePrimordialWorker)
{
    razuvez::Isolate* isolate = core->isolate();
    razuvez::WaitNotifyMonitor monitor;
    std::atomic<bool> ended{false};
    std::atomic<bool> interrupted{false};
    std::thread waiter([&] {
        razuvez::InterruptibleWait wait(isolate, monitor);
        wait.waitForWake(razuvez::InterruptibleWait::kNoTimeout);
        interrupted = wait.interrupted();
        ended = true;
    });
    ASSERT_TRUE(eventually([&] { return monitor.waiterCount() == 1; }));
    {
        ScriptTimeoutGuard run(core);
        clock.advanceMs(15001);
        core->watchdogStep();
        const bool woken = eventually([&] { return ended.load(); });
        if (!woken) {
            TVgc::RecursiveMonitor::Locker hold(monitor);
            monitor.notifyAllWaiters();
        }
        waiter.join();
        EXPECT_TRUE(woken);
        EXPECT_TRUE(interrupted);
        EXPECT_TRUE(interruptCheck().raised);
    }
}

} // namespace
} // namespace coreplayer
