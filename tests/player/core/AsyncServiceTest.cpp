#include "RecordingPlayer.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "player/core/player/PlayerAsyncTaskList.h"
#include "player/core/util/ScopedLock.h"

namespace coreplayer {
namespace {

using ::testing::ElementsAre;

class AsyncServiceTest : public RecordingPlayerFixture {
protected:
    void SetUp() override
    {
        RecordingPlayerFixture::SetUp();
        task = newTask(player, "load");
    }

    JournalMessage* post(const std::string& name, uint64_t takesMs = 0)
    {
        JournalMessage* message = newMessage(name, takesMs);
        task->post(message);
        return message;
    }

    JournalTask* task = nullptr;
};

TEST_F(AsyncServiceTest, BudgetZeroDeliversOneMessagePerCallAndAsksForAnotherPass)
{
    post("a", 1);
    post("b", 1);
    player->wakeRequests = 0;
    player->serviceAsync(0);
    EXPECT_THAT(journal, ElementsAre("deliver a", "discard a"));
    EXPECT_EQ(player->wakeRequests, 1) << "the task still lives: another pass is due";
    player->serviceAsync(0);
    EXPECT_THAT(journal, ElementsAre("deliver a", "discard a", "deliver b", "discard b"));
    EXPECT_FALSE(player->messages().draining);
}

TEST_F(AsyncServiceTest, MessagePostedDuringADeliveryIsDrainedInTheSameCall)
{
    JournalMessage* first = post("first");
    first->onDeliver = [&] { post("second"); };
    player->serviceAsync(100);
    EXPECT_THAT(journal, ElementsAre("deliver first", "discard first", "deliver second", "discard second"));
}

TEST_F(AsyncServiceTest, NestedDrainReturnsAtOnce)
{
    JournalMessage* outer = post("outer");
    post("next");
    outer->onDeliver = [&] {
        player->serviceAsync(100);
        journal.push_back("nested drain returned");
    };
    player->serviceAsync(100);
    EXPECT_THAT(journal, ElementsAre("deliver outer", "nested drain returned", "discard outer", "deliver next",
                                     "discard next"));
}

TEST_F(AsyncServiceTest, CancelledTasksMessageIsDeletedUndelivered)
{
    post("late");
    task->cancel();
    player->serviceAsync(100);
    EXPECT_THAT(journal, ElementsAre("cancel load", "discard late"));
    journal.clear();
    post("after cancel");
    EXPECT_THAT(journal, ElementsAre("discard after cancel")) << "posting to a cancelled task discards at once";
}

TEST_F(AsyncServiceTest, FirstPostIntoAnEmptyQueueWakesTheMainThreadOnce)
{
    post("a");
    post("b");
    post("c");
    EXPECT_EQ(player->wakeRequests, 1);
    EXPECT_TRUE(loop.wakePending());
    loop.advanceMs(0);
    EXPECT_THAT(journal, ElementsAre("deliver a", "discard a", "deliver b", "discard b", "deliver c", "discard c"));
    post("d");
    EXPECT_EQ(player->wakeRequests, 2) << "the queue was empty again";
}

TEST_F(AsyncServiceTest, WakeUpDuringAFrameDeliversNothing)
{
    player->life().doPlayDepth = 1;
    post("a");
    loop.advanceMs(0);
    EXPECT_TRUE(journal.empty());
    player->life().doPlayDepth = 0;
    player->serviceAsyncWhenIdle(100);
    EXPECT_THAT(journal, ElementsAre("deliver a", "discard a"));
}

TEST_F(AsyncServiceTest, DrainAtTeardownRequeuesOnlyOtherPlayersLiveTasksMessages)
{
    RecordingPlayer* worker = makePlayer(player);
    JournalTask* workerTask = newTask(worker, "worker load");
    JournalTask* finishedTask = newTask(worker, "finished");
    JournalTask* orphan = newTask(nullptr, "orphan");
    post("own");
    workerTask->post(newMessage("for worker"), player);
    finishedTask->post(newMessage("for finished"), player);
    orphan->post(newMessage("orphaned"), player);
    finishedTask->cancel();
    journal.clear();
    player->drainNetworkMessages();
    EXPECT_THAT(journal, ElementsAre("discard own", "discard for finished", "discard orphaned"));
    journal.clear();
    player->serviceAsync(100);
    EXPECT_THAT(journal, ElementsAre("deliver for worker", "discard for worker"));
}

// Background threads post while the player thread drains: the task list's
// lock is always taken before a player's message lock.
class AsyncServiceRaceTest : public RecordingPlayerFixture {
protected:
    void SetUp() override
    {
        RecordingPlayerFixture::SetUp();
        // A player that no run loop wakes: its drains are the test's.
        drained = makePlayer(player);
        task = newTask(drained, "load");
    }

    bool postFromThread(const std::string& name)
    {
        return globals->asyncTasks().postIfAlive(newMessage(name), drained, task->id());
    }

    RecordingPlayer* drained = nullptr;
    JournalTask* task = nullptr;
};

TEST_F(AsyncServiceRaceTest, APostHoldingTheListWhileADrainRunsOverBudgetGoesThrough)
{
    std::promise<void> listHeld;
    std::thread poster;
    JournalMessage* first = newMessage("first", 1);
    first->onDeliver = [&] {
        poster = std::thread([&] {
            // As a post does: the list's lock first, the message lock inside it.
            ScopedLock hold(globals->asyncTasks().lock());
            listHeld.set_value();
            // Time for the drain to take the queue for its budget check.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_TRUE(postFromThread("from thread"));
        });
        listHeld.get_future().wait();
    };
    task->post(first);
    task->post(newMessage("second"));
    drained->wakeRequests = 0;
    drained->serviceAsync(0);
    poster.join();
    EXPECT_THAT(journal, ElementsAre("deliver first", "discard first"));
    EXPECT_EQ(drained->wakeRequests, 1) << "the drain ran over its budget with the task alive";
    drained->serviceAsync(100);
    EXPECT_THAT(journal, ElementsAre("deliver first", "discard first", "deliver second", "discard second",
                                     "deliver from thread", "discard from thread"));
}

TEST_F(AsyncServiceRaceTest, EveryMessageAThreadPostsDuringDrainsIsDeliveredOnceInOrder)
{
    constexpr int32_t kMessages = 200;
    // Through the list, and straight through the task.
    std::thread poster([&] {
        for (int32_t i = 0; i < kMessages; ++i) {
            if (i % 2)
                task->post(newMessage(std::to_string(i)));
            else
                EXPECT_TRUE(postFromThread(std::to_string(i)));
        }
    });
    Journal expected;
    for (int32_t i = 0; i < kMessages; ++i) {
        expected.push_back("deliver " + std::to_string(i));
        expected.push_back("discard " + std::to_string(i));
    }
    // Budget 0: each drain delivers one message and then asks the task list.
    while (journal.size() < expected.size()) {
        drained->serviceAsync(0);
        std::this_thread::yield();
    }
    poster.join();
    EXPECT_EQ(journal, expected);
}

// The collector reads a player, one of its roots, without the message lock.
TEST_F(AsyncServiceRaceTest, ACollectionWhileAThreadPostsReadsNothingThePostWrites)
{
    constexpr int32_t kMessages = 200;
    std::atomic<bool> posted{false};
    std::thread poster([&] {
        for (int32_t i = 0; i < kMessages; ++i)
            EXPECT_TRUE(postFromThread(std::to_string(i)));
        posted = true;
    });
    while (!posted) {
        gc->collect(false, true);
        gc->finishLazySweep();
        drained->serviceAsync(0);
    }
    poster.join();
    while (drained->messages().head)
        drained->serviceAsync(100);
    EXPECT_EQ(journal.size(), size_t(2 * kMessages)) << "every message delivered and discarded";
}

class AsyncTaskListTest : public RecordingPlayerFixture {};

TEST_F(AsyncTaskListTest, IdsStartAtOneAndAreNeverReused)
{
    JournalTask* first = newTask(player, "first");
    JournalTask* second = newTask(player, "second");
    EXPECT_EQ(first->id(), 1u);
    EXPECT_EQ(second->id(), 2u);
    second->cancel();
    globals->asyncTasks().purge(player);
    EXPECT_EQ(newTask(player, "third")->id(), 3u);
}

TEST_F(AsyncTaskListTest, FindAnswersLiveTasksAndFindCancelledTheCancelledOnes)
{
    PlayerAsyncTaskList& tasks = globals->asyncTasks();
    JournalTask* task = newTask(player, "task");
    EXPECT_EQ(tasks.find(task->id()), task);
    EXPECT_EQ(tasks.findCancelled(task->id()), nullptr);
    task->cancel();
    EXPECT_EQ(tasks.find(task->id()), nullptr);
    EXPECT_EQ(tasks.findCancelled(task->id()), task);
    EXPECT_EQ(tasks.find(99), nullptr);
}

// A thread that found the task alive under the list's lock posts for it
// before a cancel lands: the cancel waits for the lock.
TEST_F(AsyncTaskListTest, ACancelWaitsForAThreadThatHoldsTheList)
{
    PlayerAsyncTaskList& tasks = globals->asyncTasks();
    JournalTask* task = newTask(player, "task");
    std::promise<void> holding;
    std::promise<void> release;
    std::thread poster([&] {
        ScopedLock hold(tasks.lock());
        holding.set_value();
        release.get_future().wait();
    });
    holding.get_future().wait();
    std::future<void> cancelled = std::async(std::launch::async, [&] { task->cancel(); });
    EXPECT_EQ(cancelled.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    release.set_value();
    cancelled.wait();
    poster.join();
    EXPECT_TRUE(task->cancelled());
}

TEST_F(AsyncTaskListTest, PostIfAliveLeavesTheMessageWithTheCallerWhenTheTaskIsGone)
{
    JournalTask* task = newTask(player, "task");
    EXPECT_TRUE(globals->asyncTasks().postIfAlive(newMessage("kept"), player, task->id()));
    task->cancel();
    std::unique_ptr<JournalMessage> late(newMessage("late"));
    EXPECT_FALSE(globals->asyncTasks().postIfAlive(late.get(), player, task->id()));
    EXPECT_EQ(player->messages().head->next, nullptr) << "only the first was queued";
}

TEST_F(AsyncTaskListTest, PurgeKeepsFinishedTasksOfOtherPlayers)
{
    RecordingPlayer* other = makePlayer(player);
    newTask(player, "live")->startWorking();
    newTask(player, "own")->cancel();
    newTask(other, "other's")->cancel();
    newTask(nullptr, "unowned")->cancel();
    journal.clear();
    globals->asyncTasks().purge(player);
    EXPECT_THAT(journal, ::testing::UnorderedElementsAre("delete own", "delete unowned"));
    journal.clear();
    globals->asyncTasks().purge(nullptr);
    EXPECT_THAT(journal, ElementsAre("delete other's"));
    EXPECT_EQ(globals->asyncTasks().count(), 1);
}

TEST_F(AsyncTaskListTest, StopPlayerWithoutWorkingThreadsCancelsAndPurges)
{
    newTask(player, "a");
    newTask(player, "b");
    journal.clear();
    globals->asyncTasks().stopPlayer(player);
    EXPECT_THAT(journal, ElementsAre("cancel b", "cancel a", "delete b", "delete a"));
    EXPECT_EQ(clock.nowMs(), 1000u) << "nothing waited";
}

TEST_F(AsyncTaskListTest, StopPlayerGivesAWorkingThreadTheRestOfTheBudgetMeasuredEvery20Ms)
{
    JournalTask* working = newTask(player, "working");
    working->cancel();
    working->startWorking();
    working->stopsAfterWaits = 3;
    newTask(player, "idle");
    journal.clear();
    globals->asyncTasks().stopPlayer(player);
    EXPECT_THAT(journal, ElementsAre("player gone working", "cancel idle", "wait 60000", "wait 59980", "wait 59960",
                                     "delete idle", "delete working"));
    EXPECT_EQ(clock.nowMs(), 1000u + 3 * 20);
}

TEST_F(AsyncTaskListTest, AThreadInsideATaskMayUseTheListWhileTeardownWaitsForIt)
{
    JournalTask* working = newTask(player, "working");
    working->cancel();
    working->startWorking();
    bool lastResultPosted = true;
    working->onWait = [&] {
        std::thread last([&] {
            std::unique_ptr<JournalMessage> result(newMessage("last result"));
            lastResultPosted = globals->asyncTasks().postIfAlive(result.get(), player, working->id());
            if (lastResultPosted)
                result.release();
        });
        last.join();
    };
    globals->asyncTasks().stopPlayer(player);
    EXPECT_FALSE(lastResultPosted) << "the task was cancelled: the result stays with its thread";
}

TEST_F(AsyncTaskListTest, APurgeWhileTeardownWaitsLeavesTheAwaitedTaskToTheTeardown)
{
    JournalTask* working = newTask(player, "working");
    working->cancel();
    working->startWorking();
    // The thread leaves the task, and another player's tick purges the list
    // before teardown's wait returns.
    working->onWait = [&] { globals->asyncTasks().purge(nullptr); };
    journal.clear();
    globals->asyncTasks().stopPlayer(player);
    EXPECT_THAT(journal, ElementsAre("player gone working", "wait 60000", "delete working"));
}

TEST_F(AsyncTaskListTest, AThreadThatNeverLeavesIsAbandonedAfterTheBudget)
{
    JournalTask* stuck = newTask(player, "stuck");
    stuck->cancel();
    stuck->startWorking();
    stuck->stopsAfterWaits = -1;
    globals->asyncTasks().stopPlayer(player);
    EXPECT_EQ(stuck->waits.size(), 3000u);
    EXPECT_EQ(stuck->waits.back(), 20);
    EXPECT_EQ(clock.nowMs(), 61000u);
    EXPECT_EQ(globals->asyncTasks().findCancelled(stuck->id()), stuck) << "left to a later purge";
}

// A transfer's thread may still post after its player and stream went, as
// the process's globals go: the list waits for it rather than be posted to
// once freed.
TEST(AsyncTaskListLifetimeTest, TheListOutlivesAThreadThatMayStillPost)
{
    auto* list = new PlayerAsyncTaskList;
    list->holdForPoster();
    std::thread poster([list] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(list->postIfAlive(nullptr, nullptr, 1)) << "no task lives";
        list->releaseForPoster();
    });
    delete list;
    poster.join();
}

} // namespace
} // namespace coreplayer
