/*
 * Checks the run loop's contract twice: on simulated time, where the exact moment of a callback
 * can be compared, and on epoll with real threads and kernel timers. The callbacks get a Recorder
 * as their context and append words to its event list, which the tests compare as a whole, so
 * order and repetition count too. The virtual tests share a fixture whose clock starts at 100. The
 * epoll tests build their own loop and leave the recorder without a clock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "host/runloop/EpollRunLoop.h"
#include "host/runloop/VirtualRunLoop.h"

namespace host {
namespace {

// The context handed to the callbacks. The recorder must outlive the loop's use of it, since the
// loop is given a bare pointer.
struct Recorder {
    const VirtualClock* clock = nullptr;
    std::vector<std::string> events;
    RunLoop* loop = nullptr;
    // Id of a timer that recordSlow removes when it fires; 0 means none, which works because timer
    // ids are greater than 0.
    int32_t removeOnFire = 0;
};

void recordWake(void* context)
{
    auto* recorder = static_cast<Recorder*>(context);
    // Without a clock the time is written as 0, so the epoll tests can use this handler as well.
    recorder->events.push_back("wake at " + std::to_string(recorder->clock ? recorder->clock->nowMs() : 0));
}

// Unlike recordWake this needs a clock in the recorder, as does recordSlow, so a timer that really
// fires must have one.
void recordFast(void* context)
{
    auto* recorder = static_cast<Recorder*>(context);
    recorder->events.push_back("fast at " + std::to_string(recorder->clock->nowMs()));
}

void recordSlow(void* context)
{
    auto* recorder = static_cast<Recorder*>(context);
    recorder->events.push_back("slow at " + std::to_string(recorder->clock->nowMs()));
    if (recorder->removeOnFire)
        recorder->loop->removeTimer(recorder->removeOnFire);
}

class VirtualRunLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder.clock = &clock;
        recorder.loop = &loop;
        loop.setWakeHandler(recordWake, &recorder);
    }

    // The loop is built on the clock, so the clock must be declared before it.
    VirtualClock clock{100};
    VirtualRunLoop loop{clock};
    Recorder recorder;
};

TEST_F(VirtualRunLoopTest, TimersAndTheWakeUpRunInTimeOrderAndTheClockEndsAtTheTarget)
{
    // From 100 the timers are due at 110, 120 and so on, and at 125 and 150. Both are due at 150,
    // where the one added first runs first. The wake-up needs no time to pass and so comes at 100.
    loop.addTimer(10, recordFast, &recorder);
    loop.addTimer(25, recordSlow, &recorder);
    EXPECT_TRUE(loop.wake());
    loop.advanceMs(50);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"wake at 100", "fast at 110", "fast at 120", "slow at 125",
                                                         "fast at 130", "fast at 140", "fast at 150", "slow at 150"}));
    EXPECT_EQ(clock.nowMs(), 150u);
}

TEST_F(VirtualRunLoopTest, WakeUpIsPendingAtMostOnce)
{
    EXPECT_TRUE(loop.wake());
    EXPECT_FALSE(loop.wake());
    // Advancing by nothing still runs what is pending.
    loop.advanceMs(0);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"wake at 100"}));
    EXPECT_TRUE(loop.wake()) << "ran: the next wake-up is new";
}

TEST_F(VirtualRunLoopTest, ATimerRemovedByAHandlerFiresNoMore)
{
    const int32_t fast = loop.addTimer(10, recordFast, &recorder);
    loop.addTimer(15, recordSlow, &recorder);
    // The slow timer fires at 115 and removes the fast one before its second turn at 120. The slow
    // one goes on at 130; its next turn, 145, lies beyond the target of 140.
    recorder.removeOnFire = fast;
    loop.advanceMs(40);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"fast at 110", "slow at 115", "slow at 130"}));
    EXPECT_EQ(loop.timerCount(), 1);
}

TEST_F(VirtualRunLoopTest, RunOnceMovesTheClockToTheNextTimerWithinTheTimeout)
{
    loop.addTimer(30, recordFast, &recorder);
    // The timer is due at 130, so a timeout of 10 ends the turn at 110 with nothing fired. A
    // timeout of -1 sets no limit, and the clock moves on to the timer.
    loop.runOnce(10);
    EXPECT_EQ(clock.nowMs(), 110u);
    EXPECT_TRUE(recorder.events.empty());
    loop.runOnce(-1);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"fast at 130"}));
}

TEST_F(VirtualRunLoopTest, InstalledClockIsTheProcessClockAndSleeper)
{
    clock.install();
    EXPECT_EQ(&MachClock::current(), &clock);
    // Sleeping on the installed clock moves it forward, from 100 to 120, instead of blocking the
    // thread.
    Sleeper::current().sleepMs(20);
    EXPECT_EQ(clock.nowMs(), 120u);
    // The clock belongs to the fixture and ends with it, so it must not stay the process's clock.
    clock.uninstall();
    EXPECT_NE(&MachClock::current(), &clock);
}

void recordPosted(void* context)
{
    auto* recorder = static_cast<Recorder*>(context);
    // The number is the count of events before this one, which shows the place in the log where
    // the work ran.
    recorder->events.push_back("posted " + std::to_string(recorder->events.size()));
}

// Work posted from the work itself waits for the next turn.
void postAgain(void* context)
{
    auto* recorder = static_cast<Recorder*>(context);
    recorder->events.push_back("reposting");
    recorder->loop->post(recordPosted, recorder);
}

TEST_F(VirtualRunLoopTest, PostedWorkRunsOnceInOrderBeforeTheHandlerAndRepostsWaitForTheNextTurn)
{
    // The first turn logs three events. The repost is work for the second turn, where it finds
    // three events and logs posted 3, and the wake handler makes the fifth. The third turn finds
    // nothing pending.
    loop.post(recordPosted, &recorder);
    loop.post(postAgain, &recorder);
    EXPECT_FALSE(loop.wake()) << "the posts made the wake-up pending";
    loop.runOnce(0);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"posted 0", "reposting", "wake at 100"}));
    loop.runOnce(0);
    EXPECT_EQ(recorder.events.size(), 5u);
    EXPECT_EQ(recorder.events[3], "posted 3");
    loop.runOnce(0);
    EXPECT_EQ(recorder.events.size(), 5u) << "posted work runs once";
}

TEST(EpollRunLoop, WorkPostedFromManyThreadsAllRunsOnTheLoopsThread)
{
    EpollRunLoop loop;
    ASSERT_TRUE(loop.valid());
    std::atomic<int> ran{0};
    // A plain variable is enough, because the work that writes it runs on the loop's thread, which
    // is also the one that reads it.
    std::thread::id ranOn;
    struct Work {
        std::atomic<int>* ran;
        std::thread::id* ranOn;
    } work{&ran, &ranOn};
    // The lambda captures nothing, so that it converts to the plain function pointer that post
    // takes. What it needs travels in the context.
    auto count = [](void* context) {
        auto* w = static_cast<Work*>(context);
        *w->ranOn = std::this_thread::get_id();
        w->ran->fetch_add(1);
    };
    std::vector<std::thread> posters;
    for (int i = 0; i < 4; ++i)
        posters.emplace_back([&] {
            for (int j = 0; j < 25; ++j)
                loop.post(count, &work);
        });
    // The threads are joined before the loop runs, so the 4 times 25 pieces of work are queued by
    // then and a single turn must run the whole hundred.
    for (std::thread& poster : posters)
        poster.join();
    ASSERT_TRUE(loop.runOnce(-1));
    EXPECT_EQ(ran.load(), 100);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(EpollRunLoop, WakeUpFromAnotherThreadRunsTheHandlerOnce)
{
    EpollRunLoop loop;
    ASSERT_TRUE(loop.valid());
    Recorder recorder;
    loop.setWakeHandler(recordWake, &recorder);
    std::thread poster([&] {
        EXPECT_TRUE(loop.wake());
        EXPECT_FALSE(loop.wake()) << "still pending";
    });
    // Joined first, so both calls to wake lie before the turn and must lead to one run of the
    // handler.
    poster.join();
    ASSERT_TRUE(loop.runOnce(-1));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"wake at 0"}));
    ASSERT_TRUE(loop.runOnce(0));
    EXPECT_EQ(recorder.events.size(), 1u) << "nothing more was pending";
    EXPECT_TRUE(loop.wake());
}

TEST(EpollRunLoop, TimersAreKernelTimersThatCanBeRemoved)
{
    EpollRunLoop loop;
    Recorder recorder;
    // A second is far longer than the test takes, so the turn without waiting finds neither timer
    // due.
    const int32_t first = loop.addTimer(1000, recordFast, &recorder);
    const int32_t second = loop.addTimer(1000, recordFast, &recorder);
    EXPECT_GT(first, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(loop.timerCount(), 2);
    loop.removeTimer(first);
    // Removing an id a second time must change nothing: the count stays at 1 and the other timer
    // is kept.
    loop.removeTimer(first);
    EXPECT_EQ(loop.timerCount(), 1);
    ASSERT_TRUE(loop.runOnce(0));
    EXPECT_TRUE(recorder.events.empty()) << "not due yet";
}

} // namespace
} // namespace host
