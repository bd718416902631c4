/*
 * Parks a player thread at the gate and checks what lets it go, using a host double that records
 * what the gate calls on it. A stop takes one of two paths: armed, it blocks until another thread
 * posts the reply that belongs to it; disarmed, the stopped thread serves the debugger's requests
 * itself until a handler resumes the gate. Safe-point work takes a third path, handed from the
 * posting thread to the gate's own thread, which must be running first. The host's stopped mark
 * ties these together, as tests poll it to learn that a waiter has reached the gate before they
 * reply or quit.
 */
#include "DebuggerSessionFixture.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "player/core/debugger/DebuggerGateHost.h"
#include "player/core/debugger/DebuggerRequestHandler.h"
#include "player/core/debugger/DebuggerThreadGate.h"

namespace coreplayer::debugger_test {
namespace {

// The stopped mark and the wait count are atomic because a waiter on another thread changes them
// while the test looks on. The other fields are plain: the gate thread writes them inside
// runSafePointWork, and the test reads them after handOffSafePoint has returned.
class TestGateHost : public DebuggerGateHost {
public:
    void markStopped(bool value) override { stopped = value; }
    bool markedStopped() const override { return stopped; }
    bool mustTearDown() const override { return tearDownDue; }
    void tearDown() override { ++tearDowns; }
    // Samples the gate from inside the work, since inWork and isOwnerThread answer differently
    // there than on the posting thread. Without a gate pointer both samples are false. A heap
    // abort is played by returning false, which the poster sees as kTornDown.
    bool runSafePointWork(int32_t flag) override
    {
        workThread = std::this_thread::get_id();
        workFlag = flag;
        sawInWork = gate && gate->inWork();
        sawOwner = gate && gate->isOwnerThread();
        stopped = false;
        return !heapAborts;
    }
    // The wait has to run here, on the calling thread, as it is the gate's actual blocking step;
    // the host merely counts it.
    void waitReleasingCollector(const std::function<void()>& wait) override
    {
        ++blockingWaits;
        wait();
    }

    std::atomic<bool> stopped{false};
    bool tearDownDue = false;
    bool heapAborts = false;
    int tearDowns = 0;
    std::thread::id workThread;
    // The tests pass 0 or 1, so -1 means that no work has run yet.
    int32_t workFlag = -1;
    bool sawInWork = false;
    bool sawOwner = false;
    std::atomic<int> blockingWaits{0};
    DebuggerThreadGate* gate = nullptr;
};

// Stands in for the dispatcher's continue: it lets the stopped player go.
class ContinueHandler : public DebuggerRequestHandler {
public:
    explicit ContinueHandler(DebuggerThreadGate& gate) : m_gate(gate) {}
    void handleRequest(PlayerDebugger&, uint32_t type, const std::vector<uint8_t>&) override
    {
        threads.push_back(std::this_thread::get_id());
        if (type == 15)
            m_gate.resume();
    }
    std::vector<std::thread::id> threads;

private:
    DebuggerThreadGate& m_gate;
};

// A bounded wait on the real clock for another thread's doing.
template <typename Done>
bool eventually(Done done)
{
    // Up to 2000 sleeps of at least a millisecond each, so a condition that never comes true fails
    // after two seconds or more instead of hanging the run.
    for (int i = 0; i < 2000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Asked once more, so that a change made during the last sleep still counts.
    return done();
}

class DebuggerThreadGateTest : public DebuggerSessionFixture {};

TEST_F(DebuggerThreadGateTest, DisarmedStopServesTheDebuggerOnThePlayerThreadUntilContinue)
{
    openAndAnswer();
    TestGateHost host;
    DebuggerThreadGate gate(host, session.get());
    ContinueHandler handler(gate);
    session->setRequestHandler(&handler);
    gate.setArmed(false);
    // The requests are queued before the stop, because this same thread then blocks in waitAtGate
    // and could not send them. Two of the three reach the handler, and the 15 makes it call
    // resume, which ends the wait.
    client.send(39);
    client.send(53);
    client.send(15);
    EXPECT_TRUE(gate.waitAtGate(DebuggerThreadGate::kDebuggerStop));
    EXPECT_FALSE(host.stopped);
    ASSERT_EQ(handler.threads.size(), 2u);
    EXPECT_EQ(handler.threads[0], std::this_thread::get_id());
    EXPECT_EQ(client.next()->type, 60u);
    const std::optional<Frame> resumed = client.next();
    ASSERT_TRUE(resumed);
    EXPECT_EQ(resumed->type, 17u);
    EXPECT_TRUE(resumed->payload.empty());
    // The session belongs to the fixture and outlives the handler on this stack, so the pointer is
    // taken back.
    session->setRequestHandler(nullptr);
}

TEST_F(DebuggerThreadGateTest, ArmedReplyReleasesOnlyItsOwnWaiterAndIsKeptForIt)
{
    TestGateHost host;
    DebuggerThreadGate gate(host, nullptr);
    std::future<bool> stop = std::async(std::launch::async, [&] { return gate.waitAtGate(DebuggerThreadGate::kDebuggerStop); });
    // Once the mark is seen, the other thread has entered its stop, and the replies below meet a
    // waiter.
    ASSERT_TRUE(eventually([&] { return host.stopped.load(); }));
    // A refusing reply for the other thread's dialog is not the stop's.
    gate.reply(0, DebuggerThreadGate::kOtherThreadDialog);
    gate.reply(1, DebuggerThreadGate::kDebuggerStop);
    EXPECT_TRUE(stop.get());
    // The dialog's waiter finds its reply waiting.
    EXPECT_FALSE(gate.waitAtGate(DebuggerThreadGate::kOtherThreadDialog));
    EXPECT_GE(host.blockingWaits.load(), 3);
}

TEST_F(DebuggerThreadGateTest, QuitReleasesWaitersWithFalseAndEndsTheGateThread)
{
    TestGateHost host;
    // Optional, so that the test can destroy the gate and build a second one in its place.
    std::optional<DebuggerThreadGate> gate;
    gate.emplace(host, nullptr);
    ASSERT_TRUE(gate->startThread());
    std::future<bool> stop = std::async(std::launch::async, [&] { return gate->waitAtGate(DebuggerThreadGate::kDebuggerStop); });
    ASSERT_TRUE(eventually([&] { return host.stopped.load(); }));
    gate->quit();
    EXPECT_FALSE(stop.get());
    EXPECT_TRUE(eventually([&] { return !gate->threadRunning(); }));
    // After quit a new wait returns false at once, though nobody will reply to it.
    EXPECT_FALSE(gate->waitAtGate(DebuggerThreadGate::kDialog));

    // An idle gate thread ends with its gate.
    gate.emplace(host, nullptr);
    ASSERT_TRUE(gate->startThread());
    gate.reset();
}

TEST_F(DebuggerThreadGateTest, SafePointWorkRunsOnTheGateThreadAndItsPosterAlwaysHearsTheEnd)
{
    TestGateHost host;
    DebuggerThreadGate gate(host, nullptr);
    host.gate = &gate;
    // Without its thread nothing can serve the work: the poster does not wait.
    EXPECT_EQ(gate.handOffSafePoint(1), DebuggerThreadGate::WorkResult::kTornDown);
    ASSERT_TRUE(gate.startThread());
    // Set by hand so that its clearing, checked below, proves that runSafePointWork ran.
    host.stopped = true;
    EXPECT_EQ(gate.handOffSafePoint(1), DebuggerThreadGate::WorkResult::kDone);
    EXPECT_NE(host.workThread, std::this_thread::get_id());
    EXPECT_EQ(host.workFlag, 1);
    EXPECT_TRUE(host.sawInWork);
    EXPECT_FALSE(gate.inWork());
    EXPECT_FALSE(host.stopped);
    EXPECT_FALSE(gate.isOwnerThread());

    host.heapAborts = true;
    EXPECT_EQ(gate.handOffSafePoint(0), DebuggerThreadGate::WorkResult::kTornDown);
    // heapAborts stays on, so both hand-offs end as torn down, but the host's tearDown is called
    // once over the two.
    host.tearDownDue = true;
    EXPECT_EQ(gate.handOffSafePoint(0), DebuggerThreadGate::WorkResult::kTornDown);
    EXPECT_EQ(host.tearDowns, 1);
}

TEST_F(DebuggerThreadGateTest, DisarmedReplyAndResumeOnlyClearTheStoppedMark)
{
    TestGateHost host;
    DebuggerThreadGate gate(host, nullptr);
    gate.setArmed(false);
    host.stopped = true;
    gate.reply(1, DebuggerThreadGate::kDebuggerStop);
    EXPECT_FALSE(host.stopped);
    host.stopped = true;
    gate.resume();
    EXPECT_FALSE(host.stopped);
    // A disarmed stop without a session returns at once.
    EXPECT_TRUE(gate.waitAtGate(DebuggerThreadGate::kDebuggerStop));
}

// The gate thread knows itself (armed; no other thread passes for it), and
// a gate that quit starts its thread again to serve the next work.
TEST_F(DebuggerThreadGateTest, TheGateThreadKnowsItselfAndStartsAgainAfterItQuit)
{
    TestGateHost host;
    DebuggerThreadGate gate(host, nullptr);
    host.gate = &gate;
    for (const char* round : {"first start", "start after quit"}) {
        ASSERT_TRUE(gate.startThread()) << round;
        host.sawOwner = false;
        EXPECT_EQ(gate.handOffSafePoint(1), DebuggerThreadGate::WorkResult::kDone) << round;
        EXPECT_TRUE(host.sawOwner) << round << ": the work's thread is the gate's";
        EXPECT_FALSE(gate.isOwnerThread()) << round << ": the poster's thread is not";
        // Disarming leaves the thread running: the work is still done there, while isOwnerThread
        // now answers false even on it.
        gate.setArmed(false);
        EXPECT_EQ(gate.handOffSafePoint(1), DebuggerThreadGate::WorkResult::kDone) << round;
        EXPECT_FALSE(host.sawOwner) << round << ": disarmed, the gate owns no thread";
        gate.setArmed(true);
        gate.quit();
        // The next round may start the thread again once the old one has ended, and the hand-off
        // below needs it gone to come back as kTornDown.
        ASSERT_TRUE(eventually([&] { return !gate.threadRunning(); })) << round;
        EXPECT_EQ(gate.handOffSafePoint(1), DebuggerThreadGate::WorkResult::kTornDown) << round;
    }
}

} // namespace
} // namespace coreplayer::debugger_test
