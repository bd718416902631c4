#pragma once

// One thread's registration on a WaitNotifyMonitor, on that thread's stack.
// Registering records the monitor as the one its worker is blocked on
// (under the worker's interrupt lock, then the monitor: that lock order),
// so that terminating the worker or timing out its script can wake it; the
// thread holds the monitor from registering to unregistering, except while
// it waits. A raise must never leave it registered: callers unregister
// before they raise.

#include <cstdint>

#include "vm/builtins/concurrent/WaitNotifyMonitor.h"

namespace razuvez {

class Isolate;

class InterruptibleWait {
public:
    static constexpr int64_t kNoTimeout = -1;

    InterruptibleWait(Isolate* isolate, WaitNotifyMonitor& monitor);
    // Moves the registration of another wait of the same thread to this
    // monitor: the thread joins this monitor's list before it leaves the
    // other's, so threads that leave one monitor in order arrive at the next
    // in that order. The other wait ends registered nowhere.
    InterruptibleWait(InterruptibleWait& previous, WaitNotifyMonitor& monitor);
    ~InterruptibleWait() { unregister(); }
    InterruptibleWait(const InterruptibleWait&) = delete;
    InterruptibleWait& operator=(const InterruptibleWait&) = delete;

    // Until a notify marks this wait, the time-out passes (milliseconds,
    // kNoTimeout for none; 0 gives up the monitor once and times out) or the
    // worker is interrupted.
    void waitForWake(int64_t timeout);
    // Until this wait heads the monitor's list, or the worker is interrupted.
    void waitForTurn();
    bool isFirst() const { return m_monitor.head() == &m_node; }

    bool interrupted() const { return m_interrupted; }
    bool timedOut() const { return m_timedOut; }

    // Harmless a second time.
    void unregister();

private:
    // Terminated, or its script ran out of time.
    bool workerInterrupted();

    Isolate* const m_isolate;
    WaitNotifyMonitor& m_monitor;
    WaitNotifyMonitor::WaiterNode m_node;
    bool m_registered = false;
    bool m_interrupted = false;
    bool m_timedOut = false;
};

} // namespace razuvez
