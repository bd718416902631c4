/*
 * Runs real TSafeThreads and checks how they join a registry, stop, suspend and log. Thread bodies
 * are held at a gate or a safe point, so the tests decide when a thread goes on instead of
 * sleeping. The registry counts leaves and wakes the test, which is how a test knows that a thread
 * is done. The fixture installs an AlertSink for the length of each test, and the log checks read
 * from it.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host/alert/AlertSink.h"
#include "platform/host/thread/TSafeThread.h"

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
    // The list and the count change under one lock, so a waiter that sees the count also sees the
    // thread gone from the list.
    void remove(TSafeThread* thread) override
    {
        std::lock_guard<std::mutex> hold(lock);
        std::erase(members, thread);
        ++left;
        changed.notify_all();
    }
    void waitForLeaves(int count)
    {
        std::unique_lock<std::mutex> hold(lock);
        // The count is tested before sleeping, so a thread that left before this call is not
        // missed.
        changed.wait(hold, [&] { return left >= count; });
    }

    std::mutex lock;
    std::condition_variable changed;
    std::vector<TSafeThread*> members;
    int left = 0;
};

// Holds a thread body until the test opens it, and carries back whether the body saw the stop
// request.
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
    gate->sawStop = thread.isStopRequested();
}

class TSafeThreadTest : public ::testing::Test {
protected:
    void SetUp() override { AlertSink::install(&sink); }
    // The sink is a member of the fixture, so it is uninstalled before it is destroyed.
    void TearDown() override { AlertSink::install(nullptr); }

    void openGate()
    {
        std::lock_guard<std::mutex> hold(gate.lock);
        gate.open = true;
        gate.opened.notify_all();
    }

    AlertSink sink;
    WaitableRegistry registry;
    Gate gate;
};

TEST_F(TSafeThreadTest, ThreadJoinsItsRegistryWhileItRunsAndLeavesAtItsEnd)
{
    TSafeThread thread(100);
    ASSERT_TRUE(thread.start(waitAtGate, &gate, 0, "reader", &registry));
    EXPECT_TRUE(thread.isRunning());
    {
        // The gate is still closed, so the thread cannot have left yet and the list must hold
        // exactly this one.
        std::lock_guard<std::mutex> hold(registry.lock);
        EXPECT_EQ(registry.members, std::vector<TSafeThread*>{&thread});
    }
    // The stop is requested before the gate opens. The other way round, the body could read the
    // flag before it was set.
    thread.requestStop();
    openGate();
    registry.waitForLeaves(1);
    EXPECT_TRUE(gate.sawStop);
    EXPECT_TRUE(registry.members.empty());
    EXPECT_EQ(thread.name(), "reader");
    ASSERT_FALSE(sink.logLines().empty());
    // A match at position 0 tests the start of the line; the id after it differs from run to run.
    EXPECT_EQ(sink.logLines()[0].rfind("Thread Start: id=", 0), 0u);
}

TEST_F(TSafeThreadTest, SuspendMarksAreLoggedAndCleared)
{
    TSafeThread thread(117);
    thread.markForSuspend();
    EXPECT_TRUE(thread.suspendMarked());
    thread.resume();
    EXPECT_FALSE(thread.suspendMarked());
    const std::vector<std::string> lines = sink.logLines();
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
    for (bool stop : {false, true}) {
        // A new registry for each pass: with a shared one, the leave of the first pass would
        // already satisfy the wait of the second.
        WaitableRegistry ends;
        TSafeThread thread(100);
        // Marked before the start, so the body can reach checkSuspend with the mark set. Whether
        // it is already held there or arrives later, the resume or stop must let it end.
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
    EXPECT_TRUE(thread.stopAndWait(0));
}

} // namespace
} // namespace host
