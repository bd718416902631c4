/*
 * Starts real threads and checks their start, stop, suspend, restart and destruction, along with
 * the log lines and registry calls they cause. Entry functions report through the data pointer
 * given at start. A gate holds a thread inside its entry until the test opens it, which makes
 * "still running" a certain state and not a matter of timing. The registry counts the threads that
 * have left, so a test can wait for an end without asking the thread to stop.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/runloop/VirtualClock.h"
#include "host/thread/TSafeThread.h"

namespace host {
namespace {

// Records joins and leaves; a test blocks until a thread has left.
class WaitableRegistry : public ThreadRegistry {
public:
    void add(TSafeThread* thread) override
    {
        std::lock_guard<std::mutex> hold(lock);
        members.push_back(thread);
    }
    void remove(TSafeThread* thread) override
    {
        std::lock_guard<std::mutex> hold(lock);
        // Taken out and counted under one lock, so whoever sees the new count also sees the list
        // without this thread.
        std::erase(members, thread);
        ++left;
        changed.notify_all();
    }
    void waitForLeaves(int count)
    {
        std::unique_lock<std::mutex> hold(lock);
        // The count is tested before sleeping, so a thread that left before this call isn't
        // missed. The count is never reset: a registry used for several runs must be asked for the
        // running total.
        changed.wait(hold, [&] { return left >= count; });
    }

    std::mutex lock;
    std::condition_variable changed;
    std::vector<TSafeThread*> members;
    int left = 0;
};

// Shared between a test and its thread. The flag stays set once opened, so a thread that arrives
// late passes straight through.
struct Gate {
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
    bool sawStop = false;
};

void waitAtGate(TSafeThread& thread, void* data)
{
    auto* gate = static_cast<Gate*>(data);
    std::unique_lock<std::mutex> hold(gate->lock);
    gate->opened.wait(hold, [&] { return gate->open; });
    // Read only after the gate has opened, so a stop requested before the opening is sure to be
    // seen.
    gate->sawStop = thread.isStopRequested();
}

// The lines the threads log, with their categories.
std::mutex g_logLock;
// Global because the log hook is a plain function and carries no context of its own; threads may
// log at the same time, hence the lock.
std::vector<std::pair<int32_t, std::string>> g_logged;

void recordLine(int32_t category, const char* line)
{
    std::lock_guard<std::mutex> hold(g_logLock);
    g_logged.emplace_back(category, line);
}

// Returns a copy, so the caller can examine the lines without holding the lock. Each call also
// checks the category of every line logged so far.
std::vector<std::string> loggedLines()
{
    std::lock_guard<std::mutex> hold(g_logLock);
    std::vector<std::string> lines;
    for (const auto& [category, line] : g_logged) {
        EXPECT_EQ(category, TSafeThread::kLogCategory);
        lines.push_back(line);
    }
    return lines;
}

class TSafeThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Lines from an earlier test would shift the indexes that the tests look at.
        g_logged.clear();
        TSafeThread::installLogHook(recordLine);
    }
    void TearDown() override { TSafeThread::installLogHook(nullptr); }

    void openGate()
    {
        std::lock_guard<std::mutex> hold(gate.lock);
        gate.open = true;
        gate.opened.notify_all();
    }

    // As fixture members these outlive the thread objects, which are local to the test bodies and
    // destroyed first.
    WaitableRegistry registry;
    Gate gate;
};

TEST_F(TSafeThreadTest, ThreadJoinsItsRegistryWhileItRunsAndLeavesAtItsEnd)
{
    TSafeThread thread(100);
    ASSERT_TRUE(thread.start(waitAtGate, &gate, 0, "reader", &registry));
    EXPECT_TRUE(thread.isRunning());
    {
        std::lock_guard<std::mutex> hold(registry.lock);
        EXPECT_EQ(registry.members, std::vector<TSafeThread*>{&thread});
    }
    // The request must come before the gate opens, or the entry could read the flag too early and
    // leave sawStop false.
    thread.requestStop();
    openGate();
    // After this wait the thread has released the registry lock for the last time, so the gate's
    // flag and the member list can be read without locks.
    registry.waitForLeaves(1);
    EXPECT_TRUE(gate.sawStop);
    EXPECT_TRUE(registry.members.empty());
    EXPECT_EQ(thread.name(), "reader");
    // The start line names the starting thread and the object.
    char expected[64];
    // Both values are cut to 32 bits by the casts, so on a 64-bit system the line shows only their
    // low halves.
    std::snprintf(expected, sizeof expected, "Thread Start: id=%x, instance=%x\n",
                  unsigned(uintptr_t(pthread_self())), unsigned(uintptr_t(&thread)));
    ASSERT_FALSE(loggedLines().empty());
    EXPECT_EQ(loggedLines()[0], expected);
}

TEST_F(TSafeThreadTest, SuspendMarksAreLoggedAndCleared)
{
    TSafeThread thread(117);
    // The thread was never started; marking and resuming work on the object alone and still log.
    thread.markForSuspend();
    EXPECT_TRUE(thread.suspendMarked());
    thread.resume();
    EXPECT_FALSE(thread.suspendMarked());
    const std::vector<std::string> lines = loggedLines();
    // One call to mark gives two lines, the second one naming the object, and the resume gives the
    // third.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("Mark thread for suspending: id=", 0), 0u);
    EXPECT_EQ(lines[1].rfind("TSafeThread ", 0), 0u);
    EXPECT_NE(lines[1].find(": Marked for suspending\n"), std::string::npos);
    EXPECT_EQ(lines[2].rfind("Thread Resumed: id=", 0), 0u);
}

void holdAtSafePoint(TSafeThread& thread, void*)
{
    thread.checkSuspend();
}

TEST_F(TSafeThreadTest, MarkedThreadEndsOnceResumedOrStopped)
{
    // Each round releases the marked thread in one of the two ways; if either failed to, the wait
    // for the leave would never end.
    for (bool stop : {false, true}) {
        WaitableRegistry ends;
        TSafeThread thread(100);
        // Marked before the start, so the mark is already there when the entry reaches its check.
        thread.markForSuspend();
        ASSERT_TRUE(thread.start(holdAtSafePoint, nullptr, 0, "worker", &ends));
        if (stop)
            thread.requestStop();
        else
            thread.resume();
        ends.waitForLeaves(1);
    }
}

TEST_F(TSafeThreadTest, StopAndWaitOfAThreadThatDoesNotRunAnswersAtOnce)
{
    TSafeThread thread(100);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(thread.stopAndWait(5000));
    // Far below the 5000 ms limit, so the call can't have waited the time out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
    // Nor did a stop request stay behind to refuse the next start.
    EXPECT_FALSE(thread.isStopRequested());
}

void countRun(TSafeThread&, void* data)
{
    ++*static_cast<std::atomic<int>*>(data);
}

TEST_F(TSafeThreadTest, ThreadStartsAgainOnceItsEntryReturned)
{
    std::atomic<int> runs{0};
    TSafeThread thread(100);
    for (int round = 1; round <= 3; ++round) {
        ASSERT_TRUE(thread.start(countRun, &runs, 0, "again", &registry));
        // The registry serves all three rounds, so its count of leaves equals the round number: 1,
        // 2, 3.
        registry.waitForLeaves(round);
        ASSERT_TRUE(thread.stopAndWait(2000));
        EXPECT_EQ(runs.load(), round);
    }
}

TEST_F(TSafeThreadTest, StartIsRefusedWhileTheThreadRuns)
{
    TSafeThread thread(100);
    ASSERT_TRUE(thread.start(waitAtGate, &gate, 0, "once", &registry));
    std::atomic<int> runs{0};
    // The gate is still closed, so the first run is certain to be in progress here.
    EXPECT_FALSE(thread.start(countRun, &runs, 0, "twice", &registry));
    {
        std::lock_guard<std::mutex> hold(registry.lock);
        // The refused start must not register the thread a second time.
        EXPECT_EQ(registry.members.size(), 1u);
    }
    openGate();
    EXPECT_TRUE(thread.stopAndWait(2000));
    // Read after the thread has ended, so a second entry that was wrongly queued would have shown.
    EXPECT_EQ(runs.load(), 0);
}

// A virtual clock, which a sleep moves on at once, does not shorten the
// wait for a real thread.
TEST_F(TSafeThreadTest, StopAndWaitAnswersFalseWhenTheTimeRunsOut)
{
    VirtualClock clock;
    clock.install();
    TSafeThread thread(100);
    ASSERT_TRUE(thread.start(waitAtGate, &gate, 0, "slow", nullptr));
    const auto start = std::chrono::steady_clock::now();
    // The entry waits at the closed gate and can't answer the request, so only the time limit ends
    // this call.
    EXPECT_FALSE(thread.stopAndWait(60));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
    EXPECT_TRUE(thread.isRunning());
    // Unlike a stop that succeeds, one that times out leaves its request standing; the entry finds
    // it once the gate opens, which sawStop confirms below.
    EXPECT_TRUE(thread.isStopRequested());
    openGate();
    EXPECT_TRUE(thread.stopAndWait(2000));
    EXPECT_TRUE(gate.sawStop);
}

// The second flag is atomic because it is written after the gate's lock has been released.
struct LateEntry {
    Gate gate;
    std::atomic<bool> returned{false};
};

void useThreadLate(TSafeThread& thread, void* data)
{
    auto* late = static_cast<LateEntry*>(data);
    waitAtGate(thread, &late->gate);
    // The object is still used after the owner's stop has timed out.
    late->returned = thread.isStopRequested();
}

// The destructor's stop gives up after 2 s; the thread ends half a second
// later, still using its object.
TEST_F(TSafeThreadTest, DestroyingAThreadWhoseStopTimedOutWaitsForItsEnd)
{
    LateEntry late;
    // A separate thread has to open the gate, since the test's own thread is by then blocked in
    // the destructor. With a 2000 ms limit the gate opens after about 2500 ms.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(TSafeThread::kDestroyStopWaitMs + 500));
        std::lock_guard<std::mutex> hold(late.gate.lock);
        late.gate.open = true;
        late.gate.opened.notify_all();
    });
    {
        // The inner block ends the object's life here, while the opener is still asleep.
        TSafeThread thread(100);
        ASSERT_TRUE(thread.start(useThreadLate, &late, 0, "late", nullptr));
    }
    // True only if the destructor outlasted the entry, and if the stop request was still readable
    // in the object at that point.
    EXPECT_TRUE(late.returned);
    opener.join();
}

struct PolicySeen {
    // No policy has been seen yet; if the thread can't read its own, this stays -1 and the test
    // fails.
    std::atomic<int> policy{-1};
};

void recordPolicy(TSafeThread&, void* data)
{
    int policy = 0;
    sched_param precedence{};
    if (pthread_getschedparam(pthread_self(), &policy, &precedence) == 0)
        static_cast<PolicySeen*>(data)->policy = policy;
}

// The raise goes to the new thread; a system that refuses it leaves the
// thread time-shared, and the starting thread is never touched.
TEST_F(TSafeThreadTest, RaisedPriorityIsTheNewThreadsOnly)
{
    int before = 0;
    sched_param precedence{};
    ASSERT_EQ(pthread_getschedparam(pthread_self(), &before, &precedence), 0);
    PolicySeen seen;
    TSafeThread thread(100);
    ASSERT_TRUE(thread.start(recordPolicy, &seen, TSafeThread::kRaisedPriority, "raised", &registry));
    registry.waitForLeaves(1);
    ASSERT_TRUE(thread.stopAndWait(2000));
    // Round-robin if the system granted the raise, time-shared if it refused; both are accepted,
    // as the outcome depends on the rights of the process.
    EXPECT_TRUE(seen.policy == SCHED_RR || seen.policy == SCHED_OTHER) << seen.policy;
    int after = 0;
    ASSERT_EQ(pthread_getschedparam(pthread_self(), &after, &precedence), 0);
    EXPECT_EQ(after, before);
}

} // namespace
} // namespace host
