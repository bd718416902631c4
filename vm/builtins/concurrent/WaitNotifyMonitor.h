#pragma once

// The monitor on which worker threads block (a Mutex's lock, a Condition's
// wait), built so that another thread can end such a wait. Every thread in
// a wait has a node in a first-in first-out list while it is registered. A
// notify marks the earliest node not yet woken, so woken threads leave in
// arrival order and a wake-up never goes to a thread that was already
// leaving; an interruption wakes every thread without marking any, and each
// goes back to waiting unless its own worker is the one interrupted. Each
// waiter tests its own mark, so a broadcast serves every purpose and no
// wake-up is lost.

#include <atomic>
#include <cstdint>

#include "vm/gc/RecursiveMonitor.h"

namespace razuvez {

class WaitNotifyMonitor : public TVgc::RecursiveMonitor {
public:
    struct WaiterNode {
        WaiterNode* next = nullptr;
        WaiterNode* previous = nullptr;
        bool woken = false;
    };

    // The caller holds the monitor in everything below.

    void append(WaiterNode* node);
    // Wakes the others: the next node may be waiting for its turn.
    void unlink(WaiterNode* node);
    const WaiterNode* head() const { return m_head; }
    bool hasWaiterNodes() const { return m_head != nullptr; }

    // Marks the earliest waiter not yet woken.
    void notifyWaiter();
    void notifyAllWaiters();
    // Every waiter looks again at whether its worker was interrupted.
    void wakeForInterruption() { notifyAll(); }

    // Threads inside a wait; read by any thread.
    int32_t waiterCount() const { return m_waiters.load(std::memory_order_acquire); }
    void enterWait() { m_waiters.fetch_add(1, std::memory_order_acq_rel); }
    void leaveWait() { m_waiters.fetch_sub(1, std::memory_order_acq_rel); }

private:
    std::atomic<int32_t> m_waiters{0};
    WaiterNode* m_head = nullptr;
    WaiterNode* m_tail = nullptr;
};

} // namespace razuvez
