/*
 * Takes a snapshot of the core's call-stack top and registers with the heap entry frame current at
 * construction. unwind() writes the snapshot back; ordinary destruction only unregisters and
 * leaves the call stack alone.
 */
#include "vm/core/CallStackRestoreGuard.h"

#include "vm/core/VmCore.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapEntryFrame.h"

namespace razuvez {

namespace {

TVgc::HeapEntryFrame* currentEntryFrame()
{
    TVgc::GCHeap* heap = TVgc::GCHeap::instance();
    return heap ? heap->currentFrame() : nullptr;
}

} // namespace

CallStackRestoreGuard::CallStackRestoreGuard(VmCore* core)
    : m_entryFrame(currentEntryFrame()),
      m_core(core),
      m_savedEntry(core ? core->callStackTop() : nullptr)
{
    if (m_entryFrame)
        m_entryFrame->trackLock(this);
}

CallStackRestoreGuard::~CallStackRestoreGuard()
{
    // Uses the frame saved at construction, even if another has become current since.
    if (m_entryFrame)
        m_entryFrame->forgetLock(this);
}

void CallStackRestoreGuard::unwind()
{
    if (m_core)
        m_core->setCallStackTop(m_savedEntry);
}

} // namespace razuvez
