#pragma once

// All worker isolates of the process. Its state lock orders every state
// change; a thread blocked on it stands at a safepoint, so a safepoint task
// of the isolates' shared manager can run meanwhile.

#include <cstdint>

#include "vm/builtins/AtomicRefCounted.h"
#include "vm/gc/RecursiveMonitor.h"
#include "vm/gc/SafepointManager.h"

namespace razuvez {

class Isolate;
class VmCore;

class Aggregate : public AtomicRefCounted {
public:
    void destroy() override { delete this; }

    int32_t isolateState(Isolate* isolate);
    // Stores the state with the flags it implies: finishing, terminated and
    // exception mark the isolate interrupted, failed marks it failed.
    void setIsolateState(Isolate* isolate, int32_t state);
    // setIsolateState only while the state is still `from`, in one hold of
    // the lock, so that a termination arriving in between is never undone.
    bool changeIsolateState(Isolate* isolate, int32_t from, int32_t to);
    // The isolate records its core, the core holds the isolate.
    void attachCore(VmCore* core, Isolate* isolate);

    TVgc::RecursiveMonitor& stateLock() { return m_stateLock; }
    TVgc::SafepointManager& safepointManager() { return m_safepointManager; }

private:
    TVgc::RecursiveMonitor m_stateLock;
    TVgc::SafepointManager m_safepointManager;
};

} // namespace razuvez
