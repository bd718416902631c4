// The background work manager: jobs run in order on one thread and complete
// on the player's thread; ten idle seconds on the process's clock shut a
// manager down, unless a completion is still on its way.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RecordingPlayer.h"
#include "player/core/player/BackgroundWorkManager.h"
#include "player/core/util/ScopedLock.h"
#include "tests/Eventually.h"

namespace coreplayer {
namespace {

using ::testing::ElementsAre;

// What jobs and managers did, from either thread.
struct Log {
    void add(const std::string& line)
    {
        const std::lock_guard<std::mutex> hold(lock);
        lines.push_back(line);
    }
    // Returns a copy made under the lock, so a test can search or compare it while a worker goes
    // on adding lines.
    std::vector<std::string> snapshot()
    {
        const std::lock_guard<std::mutex> hold(lock);
        return lines;
    }
    std::mutex lock;
    std::vector<std::string> lines;
};

// A job that logs each call it gets. It must be created with new, because dispose() deletes it,
// and a test may not touch it after that.
class LoggedJob final : public BackgroundJob {
public:
    LoggedJob(Log& log, std::string name) : log(log), name(std::move(name)) {}
    void dispose() override
    {
        log.add("dispose " + name);
        delete this;
    }
    void run(BackgroundJobContext&) override
    {
        {
            // The test reads ranOn from its own thread while the job may still be in run(), hence
            // the lock.
            const std::lock_guard<std::mutex> hold(threadLock);
            ranOn = std::this_thread::get_id();
        }
        // Logged before the gate, so a test can wait for this line and know that a held job has
        // started and is still running.
        log.add("run " + name);
        std::unique_lock<std::mutex> hold(gateLock);
        gateOpen.wait(hold, [this] { return !held || cancelled; });
    }
    void completed(CorePlayer*) override { log.add("completed " + name); }
    void cancel() override
    {
        log.add("cancel " + name);
        // The flag is set under the lock that the wait checks it with. A cancel that comes between
        // the "run" line and the wait is therefore not lost: the wait sees the flag and returns at
        // once.
        const std::lock_guard<std::mutex> hold(gateLock);
        cancelled = true;
        gateOpen.notify_all();
    }

    Log& log;
    std::string name;
    std::mutex threadLock;
    std::thread::id ranOn;
    // A held job runs until it is cancelled.
    bool held = false;
    std::mutex gateLock;
    std::condition_variable gateOpen;
    bool cancelled = false;
};

// A private manager, as an SQL connection owns one, that reports its waits
// and its idleness.
class WatchedManager final : public BackgroundWorkManager {
public:
    WatchedManager(CorePlayer* owner, Log& log) : BackgroundWorkManager(owner), log(log) {}
    int32_t waits()
    {
        // The count is raised on the worker thread and read on the test's thread, so both sides
        // take the lock.
        const std::lock_guard<std::mutex> hold(lock);
        return waitCount;
    }

protected:
    void beforeWait() override
    {
        const std::lock_guard<std::mutex> hold(lock);
        ++waitCount;
    }
    void idleTimedOut() override
    {
        log.add("idle");
        // The base does the actual shutting down; without this call the manager would log its
        // idleness and carry on.
        BackgroundWorkManager::idleTimedOut();
    }

private:
    Log& log;
    std::mutex lock;
    int32_t waitCount = 0;
};

class BackgroundWorkManagerTest : public RecordingPlayerFixture {
protected:
    int32_t queuedMessages()
    {
        // Workers post to this list from their own threads, so it is walked only under the
        // player's message lock.
        ScopedLock hold(player->messageLock());
        int32_t count = 0;
        for (NetworkASyncMessageImpl* message = player->messages().head; message; message = message->next)
            ++count;
        return count;
    }
    bool logged(const std::string& line)
    {
        const std::vector<std::string> lines = log.snapshot();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Delivers what the workers posted until the line is logged.
    bool deliveredUntil(const std::string& line)
    {
        // Completions are delivered on the thread that calls serviceAsync(), here the test's, so
        // waiting without servicing would never see them.
        return eventually([&] {
            player->serviceAsync(100);
            return logged(line);
        });
    }

    Log log;
};

TEST_F(BackgroundWorkManagerTest, JobsSubmittedBackToBackRunInOrderOnOneThreadAndCompleteInOrder)
{
    auto* first = new LoggedJob(log, "first");
    auto* second = new LoggedJob(log, "second");
    std::thread::id firstThread, secondThread;
    player->submitBackgroundJob(first);
    BackgroundWorkManager* manager = player->sharedWorkManager();
    ASSERT_NE(manager, nullptr);
    player->submitBackgroundJob(second);
    EXPECT_EQ(player->sharedWorkManager(), manager) << "one shared manager";
    // Both conditions are needed: "run second" is logged inside run(), before the completion of
    // that job can have been posted.
    ASSERT_TRUE(eventually([&] { return logged("run second") && queuedMessages() == 2; }));
    {
        // Both jobs still exist, as nothing has been serviced yet. The serviceAsync() call below
        // disposes them, and the two pointers must not be used afterwards.
        const std::lock_guard<std::mutex> a(first->threadLock), b(second->threadLock);
        firstThread = first->ranOn;
        secondThread = second->ranOn;
    }
    EXPECT_EQ(firstThread, secondThread);
    EXPECT_NE(firstThread, std::this_thread::get_id());
    EXPECT_THAT(log.snapshot(), ElementsAre("run first", "run second")) << "nothing completes off the player's thread";
    player->serviceAsync(100);
    EXPECT_THAT(log.snapshot(), ElementsAre("run first", "run second", "completed first", "dispose first",
                                            "completed second", "dispose second"));
}

TEST_F(BackgroundWorkManagerTest, TenIdleSecondsShutTheSharedManagerDownAndTheNextJobMakesANewOne)
{
    player->submitBackgroundJob(new LoggedJob(log, "a"));
    // The completion has to be delivered first, because a manager that still owes one does not
    // shut down for idleness.
    ASSERT_TRUE(deliveredUntil("completed a"));
    BackgroundWorkManager* first = player->sharedWorkManager();
    clock.advanceMs(BackgroundWorkManager::kIdleTimeoutMs);
    ASSERT_TRUE(eventually([&] { return queuedMessages() == 1; })) << "the idle notice";
    player->serviceAsync(100);
    EXPECT_EQ(player->sharedWorkManager(), nullptr);
    EXPECT_TRUE(first->cancelled());

    player->submitBackgroundJob(new LoggedJob(log, "b"));
    EXPECT_NE(player->sharedWorkManager(), nullptr);
    EXPECT_TRUE(deliveredUntil("completed b"));
}

TEST_F(BackgroundWorkManagerTest, ACompletionNotYetDeliveredKeepsTheManagerFromIdling)
{
    auto* manager = new WatchedManager(player, log);
    ASSERT_TRUE(manager->start());
    // The worker must be in its first wait before the job is submitted. Otherwise it might find
    // the job without waiting, and the counts of 2 and 3 below would not fit.
    ASSERT_TRUE(eventually([&] { return manager->waits() == 1; }));
    manager->submit(new LoggedJob(log, "job"));
    // The wait before the job, then the one after it.
    ASSERT_TRUE(eventually([&] { return manager->waits() == 2 && queuedMessages() == 1; }));
    // The clock moves on until the worker, which may not have read its
    // deadline yet, has seen ten idle seconds.
    ASSERT_TRUE(eventually([&] {
        clock.advanceMs(BackgroundWorkManager::kIdleTimeoutMs);
        return manager->waits() >= 3;
    })) << "the idle wait ended, another began";
    EXPECT_EQ(queuedMessages(), 1) << "only the completion: no idle notice";
    player->serviceAsync(100);
    EXPECT_TRUE(logged("completed job"));
    EXPECT_FALSE(logged("idle"));

    // Delivering the completion settled what the manager owed, so the next timeout does send the
    // notice. Servicing inside the loop is what lets the notice take effect.
    EXPECT_TRUE(eventually([&] {
        clock.advanceMs(BackgroundWorkManager::kIdleTimeoutMs);
        player->serviceAsync(100);
        return logged("idle");
    })) << "idle once nothing is owed";
    EXPECT_TRUE(manager->cancelled());
}

TEST_F(BackgroundWorkManagerTest, ShuttingDownAPrivateManagerLeavesTheSharedOneInPlace)
{
    player->submitBackgroundJob(new LoggedJob(log, "shared"));
    BackgroundWorkManager* shared = player->sharedWorkManager();
    auto* own = new WatchedManager(player, log);
    ASSERT_TRUE(own->start());
    // Shutting down comes before waiting, since it is what makes the worker thread end without its
    // idle timeout.
    own->shutdown();
    own->waitForThread();
    EXPECT_EQ(player->sharedWorkManager(), shared);
    EXPECT_TRUE(deliveredUntil("completed shared"));
}

TEST_F(BackgroundWorkManagerTest, TeardownCancelsTheRunningJobAndDisposesTheWaitingOnesUnrun)
{
    RecordingPlayer* going = makePlayer();
    auto* running = new LoggedJob(log, "running");
    // Set before submitting, because the worker may reach the gate at any moment after that.
    running->held = true;
    going->submitBackgroundJob(running);
    going->submitBackgroundJob(new LoggedJob(log, "waiting"));
    // Teardown has to meet one job in run() and one in the queue. Without this wait the first
    // might still be queued and be disposed unrun as well.
    ASSERT_TRUE(eventually([&] { return logged("run running"); }));
    // Takes the player out of the fixture's keeping before the test deletes it itself.
    forget(going);
    delete going;
    // The waiting job is disposed first, as the running one can go only after the cancel has let
    // its run() return. Neither is reported as completed.
    EXPECT_THAT(log.snapshot(),
                ElementsAre("run running", "cancel running", "cancel waiting", "dispose waiting", "dispose running"));
}

} // namespace
} // namespace coreplayer
