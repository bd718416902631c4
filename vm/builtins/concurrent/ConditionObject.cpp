/*
 * Keeps the link to the Mutex object known to the collector: it is stored through the
 * reference-counting write barrier, marked when traced and cleared on destruction.
 */
#include "vm/builtins/concurrent/ConditionObject.h"

#include "vm/builtins/concurrent/MutexObject.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

ConditionObject::~ConditionObject() { TVgc::GC::clearRCSlot(&m_mutexObject); }

bool ConditionObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    gc->markReference(m_mutexObject);
    return false;
}

void ConditionObject::setMutexObject(MutexObject* mutex)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_mutexObject, mutex);
}

} // namespace razuvez
