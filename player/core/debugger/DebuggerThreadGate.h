#pragma once

// Where two threads hand the player to each other while it is stopped in
// the debugger or while its work must run on another thread: a gate thread
// that runs the player's safe-point work for whoever posts it, and waiters
// that park until their reply comes. Armed, a waiting thread parks until
// another thread replies; disarmed (during a script-VM stop), the waiting
// thread serves the debugger itself until the player is no longer marked
// stopped.
//
// Each waiter has its own reply: a reply for another waiter is kept for
// it, never taken by the wrong one, and a poster of safe-point work is
// always told how it ended, also when teardown or a heap abort cut it
// short.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "host/thread/TSafeThread.h"

namespace coreplayer {

class DebuggerGateHost;
class PlayerDebugger;

class DebuggerThreadGate {
public:
    enum Code : int32_t { kSafePointWork = 1026, kReply = 1027, kQuit = 1028 };
    // Who waits: the debugger stop, and the two kinds of platform dialog
    // asked for by a thread other than the player thread.
    enum ReplyId : int32_t { kDebuggerStop = 0, kDialog = 1, kOtherThreadDialog = 2 };
    enum class WorkResult { kDone, kTornDown };
    static constexpr int32_t kThreadKind = 32;

    DebuggerThreadGate(DebuggerGateHost& host, PlayerDebugger* session);
    ~DebuggerThreadGate();
    DebuggerThreadGate(const DebuggerThreadGate&) = delete;
    DebuggerThreadGate& operator=(const DebuggerThreadGate&) = delete;

    bool startThread();
    bool threadRunning() const { return m_thread.isRunning(); }

    bool isArmed() const { return m_armed; }
    void setArmed(bool armed) { m_armed = armed; }
    // Armed, and the calling thread is the gate thread.
    bool isOwnerThread() const;
    // The gate thread holds the player for safe-point work.
    bool inWork() const { return m_inWork; }

    // Parks the calling thread as the waiter of the id; whether it may go
    // on (false when the gate quit).
    bool waitAtGate(int32_t id);
    void reply(int32_t value, int32_t id);
    // After continue and step requests.
    void resume();
    WorkResult handOffSafePoint(int32_t flag);
    // The gate thread ends, and every waiter gives up.
    void quit();

private:
    static void threadEntry(host::TSafeThread& thread, void* self);
    void serveRequests();
    WorkResult runSafePointWork(int32_t flag);
    // Disarmed: handles the session's events until the player is no longer
    // marked stopped or the session ends.
    void serveDebugger();
    void sendResumed(int32_t id);

    DebuggerGateHost& m_host;
    PlayerDebugger* m_session;
    host::TSafeThread m_thread{kThreadKind};
    std::thread::id m_gateThreadId;
    std::atomic<bool> m_armed{true};
    std::atomic<bool> m_inWork{false};

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    // Safe-point work for the gate thread, by flag.
    struct Work {
        uint64_t ticket;
        int32_t flag;
    };
    std::deque<Work> m_work;
    uint64_t m_workPosted = 0;
    std::map<uint64_t, WorkResult> m_workResults;
    // Replies kept for their waiters, by id, in arrival order.
    std::map<int32_t, std::deque<int32_t>> m_replies;
    std::map<int32_t, int32_t> m_waiting;
    bool m_quit = false;
    bool m_done = false;
};

} // namespace coreplayer
