#pragma once

// One worker's VM instance as every thread of the process sees it: its id,
// its parent's, the core running it and its place in the worker state machine.
// The state belongs to the aggregate: it is read and written under the
// aggregate's state lock (Aggregate::isolateState, Aggregate::setIsolateState).

#include <atomic>
#include <cstdint>

#include "vm/builtins/AtomicRefCounted.h"
#include "vm/builtins/FixedHeapRef.h"

namespace razuvez {

class Aggregate;
class VmCore;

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
    int32_t parentId() const { return m_parentId; }
    Aggregate* aggregate() const { return m_aggregate.get(); }
    // Null until the aggregate attaches a core.
    VmCore* core() const { return m_core; }
    bool hasFailed() const { return m_failed.load(std::memory_order_acquire); }
    bool isInterrupted() const { return m_interrupted.load(std::memory_order_acquire); }

private:
    friend class Aggregate;

    const int32_t m_id;
    const int32_t m_parentId;
    VmCore* m_core = nullptr;
    FixedHeapRef<Aggregate> m_aggregate;
    int32_t m_state = kNew;
    // Read by other isolates' threads without the state lock.
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_interrupted{false};
};

} // namespace razuvez
