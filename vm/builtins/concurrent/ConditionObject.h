#pragma once

// The native instance of Condition: one worker's wrapper of a shared
// WorkerCondition, with the Mutex object of this worker that goes with it
// (found on first request for a Condition that arrived from another worker).

#include <cstddef>

#include "vm/builtins/FixedHeapRef.h"
#include "vm/builtins/concurrent/WorkerCondition.h"
#include "vm/core/VmObject.h"

namespace razuvez {

class MutexObject;

class ConditionObject final : public VmObject {
public:
    ConditionObject(DispatchTable* dispatchTable, VmObject* delegate) : VmObject(dispatchTable, delegate) {}
    ~ConditionObject() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    WorkerCondition* workerCondition() const { return m_condition.get(); }
    void bind(WorkerCondition* condition) { m_condition.set(condition); }
    MutexObject* mutexObject() const { return m_mutexObject; }
    void setMutexObject(MutexObject* mutex);

private:
    MutexObject* m_mutexObject = nullptr;
    FixedHeapRef<WorkerCondition> m_condition;
};

} // namespace razuvez
