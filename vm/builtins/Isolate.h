#pragma once

// One worker's VM instance as every thread of the process sees it: its id,
// its parent's, its code, the core running it, its place in the worker state
// machine, its shared properties and the monitor it is blocked on. The state
// belongs to the aggregate: it is read and written under the aggregate's
// state lock (Aggregate::isolateState, Aggregate::setIsolateState). The
// player's isolate loads and runs the worker's code (runCode) and hears of
// its states.

#include <atomic>
#include <cstdint>

#include "vm/builtins/AtomicRefCounted.h"
#include "vm/builtins/FixedHeapRef.h"
#include "vm/builtins/concurrent/SharedPropertyTable.h"
#include "vm/core/Atom.h"
#include "vm/gc/RecursiveMonitor.h"

namespace razuvez {

class Aggregate;
class ChannelItem;
class Toplevel;
class VmCore;
class VmObject;
class WaitNotifyMonitor;

class Isolate : public AtomicRefCounted {
public:
    // The core interns the names of these states in this order.
    enum State : int32_t {
        kNew = 1,
        kCanStart = 2,
        kStarting = 3,
        kRunning = 4,
        kFinishing = 5,
        kTerminated = 6,
        kFailed = 7,
        kAborted = 8,
        kException = 9,
    };

    // parentId: 0 for the primordial isolate.
    Isolate(int32_t id, int32_t parentId, Aggregate* aggregate);
    ~Isolate() override;
    void destroy() override;

    int32_t id() const { return m_id; }
    int32_t parentId() const { return m_parentId.load(std::memory_order_acquire); }
    Aggregate* aggregate() const { return m_aggregate.get(); }
    // Null until the aggregate attaches a core.
    VmCore* core() const { return m_core.load(std::memory_order_acquire); }
    bool hasFailed() const { return m_failed.load(std::memory_order_acquire); }
    bool isInterrupted() const { return m_interrupted.load(std::memory_order_acquire); }
    bool isPrimordial() const;
    // Past finishing.
    virtual bool hasEnded();

    // ---- The worker's code ----------------------------------------------------

    // A private copy of the bytes; false, with the code unchanged, when the
    // copy cannot be allocated.
    bool setCode(const uint8_t* bytes, uint32_t length);
    const uint8_t* code() const { return m_code; }
    uint32_t codeLength() const { return m_codeLength; }

    // ---- The thread and the hooks of the player's isolate --------------------

    // The body of the isolate's thread: terminated when interrupted before it
    // began, else starting, then runCode.
    void runThreadBody();
    // Loads and runs the worker's code on the isolate's thread, and reports
    // the end through Aggregate::isolateFinished.
    virtual void runCode() = 0;
    // Asked to stop the worker's script (the player interrupts its core).
    virtual void interruptScript() {}
    // The toplevel's script object for this worker, recorded in its wrapper
    // table; only asked when the toplevel holds none.
    virtual VmObject* newWorkerObject(Toplevel* toplevel) = 0;
    // Told every new state, last, under the state lock.
    virtual void stateChanged(int32_t state) {}
    // Drops the shared properties, then wakes the worker from any wait.
    virtual void stopAndWake();
    // The item that carries the value to another worker; null for undefined.
    // MemoryError 1000 when the copy cannot be allocated.
    virtual ChannelItem* makeChannelItem(Toplevel* toplevel, Atom value);

    // ---- Shared properties ----------------------------------------------------

    // key: the name's UTF-8 bytes. A null item removes the property.
    void setSharedProperty(const char* key, uint32_t length, ChannelItem* item);
    // The property's value made for the toplevel, undefined when it has none.
    Atom getSharedProperty(const char* key, uint32_t length, Toplevel* toplevel);

    // ---- Waits ----------------------------------------------------------------

    // Taken before the mutex of the monitor the worker is blocked on.
    TVgc::RecursiveMonitor& interruptLock() { return m_interruptLock; }
    // Under the interrupt lock.
    void setBlockedOn(WaitNotifyMonitor* monitor) { m_blockedOn = monitor; }
    // Whether the worker is registered on a monitor: in a Mutex's lock or a
    // Condition's wait.
    bool isBlocked();
    // Ends the worker's current wait so that it looks at its interrupt state:
    // termination, or the script time-out the watchdog has just raised.
    void wakeFromWait();

private:
    friend class Aggregate;

    // Under the interrupt lock and the mutex of the monitor the worker is
    // blocked on, so that a waiter sees the flag when it looks.
    void markInterrupted();

    uint8_t* m_code = nullptr;
    uint32_t m_codeLength = 0;
    const int32_t m_id;
    std::atomic<int32_t> m_parentId;
    TVgc::RecursiveMonitor m_propertyLock;
    SharedPropertyTable m_sharedProperties;
    std::atomic<VmCore*> m_core{nullptr};
    WaitNotifyMonitor* m_blockedOn = nullptr;
    TVgc::RecursiveMonitor m_interruptLock;
    FixedHeapRef<Aggregate> m_aggregate;
    int32_t m_state = kNew;
    // Counted among the aggregate's live isolates until a final state.
    bool m_live = false;
    // Read by other isolates' threads without the state lock.
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_interrupted{false};
};

} // namespace razuvez
