#pragma once

// The native instance of Mutex: one worker's wrapper of a WorkerMutex that
// every worker holding the mutex shares.

#include "vm/builtins/FixedHeapRef.h"
#include "vm/builtins/concurrent/WorkerMutex.h"
#include "vm/core/VmObject.h"

namespace razuvez {

class MutexObject final : public VmObject {
public:
    MutexObject(DispatchTable* dispatchTable, VmObject* delegate) : VmObject(dispatchTable, delegate) {}
    // A mutex its worker still holds is released whole: nothing else could
    // ever release it.
    ~MutexObject() override;

    // Null until the constructor made one or a receipt bound one.
    WorkerMutex* workerMutex() const { return m_mutex.get(); }
    void bind(WorkerMutex* mutex) { m_mutex.set(mutex); }

private:
    FixedHeapRef<WorkerMutex> m_mutex;
};

} // namespace razuvez
