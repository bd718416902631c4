/*
 * One mutex and one condition variable serve both hand-overs: work tickets that the gate thread
 * runs in order, and replies queued by waiter id. Each change of shared state notifies everyone,
 * and each waiter tests its own condition. Blocking hand-overs run inside the host's
 * waitReleasingCollector. When disarmed, no thread parks for a reply; the stopped thread pumps the
 * session's events until the host's stopped mark is cleared.
 */
#include "player/core/debugger/DebuggerThreadGate.h"

#include "player/core/debugger/DebuggerGateHost.h"
#include "player/core/debugger/PlayerDebugger.h"
#include "vm/platform/PlatformOutput.h"

namespace coreplayer {

DebuggerThreadGate::DebuggerThreadGate(DebuggerGateHost& host, PlayerDebugger* session)
    : m_host(host), m_session(session)
{
}

// Asks the thread to quit, gives it a bounded time to report m_done, then a bounded time to stop;
// a thread that overruns is logged, not waited for without limit.
DebuggerThreadGate::~DebuggerThreadGate()
{
    if (!m_thread.isRunning())
        return;
    quit();
    m_host.waitReleasingCollector([this] {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait_for(hold, std::chrono::milliseconds(host::TSafeThread::kDestroyStopWaitMs), [this] { return m_done; });
    });
    if (!m_thread.stopAndWait(host::TSafeThread::kDestroyStopWaitMs))
        TVgc::logMessage("debugger gate: the gate thread did not end in time\n");
}

bool DebuggerThreadGate::startThread()
{
    {
        // Reset before the thread starts, or a quit left from an earlier run would end the new
        // loop at once.
        std::lock_guard<std::mutex> hold(m_lock);
        m_quit = false;
        m_done = false;
    }
    return m_thread.start(threadEntry, this, 0, "debugger gate", nullptr);
}

bool DebuggerThreadGate::isOwnerThread() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_armed && m_thread.isRunning() && m_gateThreadId == std::this_thread::get_id();
}

void DebuggerThreadGate::threadEntry(host::TSafeThread&, void* self) { static_cast<DebuggerThreadGate*>(self)->serveRequests(); }

void DebuggerThreadGate::serveRequests()
{
    std::unique_lock<std::mutex> hold(m_lock);
    m_gateThreadId = std::this_thread::get_id();
    for (;;) {
        m_changed.wait(hold, [this] { return m_quit || !m_work.empty(); });
        // Quit wins over queued work: tickets still waiting get no result, and their posters learn
        // of it through m_done.
        if (m_quit)
            break;
        const Work work = m_work.front();
        m_work.pop_front();
        // The lock is dropped while the work runs, so others can post, reply or quit meanwhile.
        hold.unlock();
        const WorkResult result = runSafePointWork(work.flag);
        hold.lock();
        m_workResults[work.ticket] = result;
        m_changed.notify_all();
    }
    m_done = true;
    m_gateThreadId = {};
    m_changed.notify_all();
}

// Reports kDone only when the host finished the work; a teardown, or work the host reports as not
// finished, gives kTornDown.
DebuggerThreadGate::WorkResult DebuggerThreadGate::runSafePointWork(int32_t flag)
{
    m_inWork = true;
    WorkResult result = WorkResult::kTornDown;
    if (m_host.mustTearDown())
        m_host.tearDown();
    else if (m_host.runSafePointWork(flag))
        result = WorkResult::kDone;
    m_inWork = false;
    return result;
}

DebuggerThreadGate::WorkResult DebuggerThreadGate::handOffSafePoint(int32_t flag)
{
    WorkResult result = WorkResult::kTornDown;
    m_host.waitReleasingCollector([&] {
        std::unique_lock<std::mutex> hold(m_lock);
        if (m_quit || !m_thread.isRunning())
            return;
        const uint64_t ticket = ++m_workPosted;
        m_work.push_back({ticket, flag});
        m_changed.notify_all();
        // Waits for its own ticket's result, not just any wake. If the thread ends first, no
        // result is found and the initial kTornDown stands.
        m_changed.wait(hold, [&] { return m_done || m_workResults.count(ticket); });
        const auto found = m_workResults.find(ticket);
        if (found != m_workResults.end()) {
            result = found->second;
            m_workResults.erase(found);
        }
    });
    return result;
}

bool DebuggerThreadGate::waitAtGate(int32_t id)
{
    m_host.markStopped(true);
    if (!m_armed) {
        serveDebugger();
        sendResumed(id);
        return true;
    }
    bool released = false;
    int32_t value = 0;
    m_host.waitReleasingCollector([&] {
        std::unique_lock<std::mutex> hold(m_lock);
        // The reference outlives the waits, since a std::map keeps its elements in place when
        // other ids are added.
        std::deque<int32_t>& replies = m_replies[id];
        ++m_waiting[id];
        m_changed.wait(hold, [&] { return m_quit || !replies.empty(); });
        --m_waiting[id];
        // A reply already queued is honoured even if the gate is quitting; only a waiter without
        // one gives up.
        if (!replies.empty()) {
            value = replies.front();
            replies.pop_front();
            released = true;
        }
        m_changed.notify_all();
    });
    if (!released)
        return false;
    sendResumed(id);
    // A reply of 0 also releases the waiter and reports the resume, but tells the caller not to go
    // on.
    return value != 0;
}

void DebuggerThreadGate::reply(int32_t value, int32_t id)
{
    // Disarmed, value and id do not matter: clearing the mark is what ends the loop in
    // serveDebugger.
    if (!m_armed) {
        m_host.markStopped(false);
        return;
    }
    m_host.waitReleasingCollector([&] {
        std::unique_lock<std::mutex> hold(m_lock);
        std::deque<int32_t>& replies = m_replies[id];
        replies.push_back(value);
        m_changed.notify_all();
        // Hands the player over: the replier goes on once its waiter has
        // the reply; with no waiter the reply is kept for the next one.
        m_changed.wait(hold, [&] { return m_quit || replies.empty() || m_waiting[id] == 0; });
    });
}

void DebuggerThreadGate::resume()
{
    if (m_armed)
        reply(1, kDebuggerStop);
    else
        m_host.markStopped(false);
}

void DebuggerThreadGate::quit()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_quit = true;
    m_changed.notify_all();
}

// Also ends when the connection is lost, so a vanished debugger cannot hold the player; without a
// session it returns at once.
void DebuggerThreadGate::serveDebugger()
{
    while (m_host.markedStopped() && m_session && m_session->isConnected())
        m_session->processEventsAfterSleep();
}

void DebuggerThreadGate::sendResumed(int32_t id)
{
    // Only the debugger stop is reported as resumed; the dialog waits end without a message.
    if (id == kDebuggerStop && m_session)
        m_session->sendResumed();
}

} // namespace coreplayer
