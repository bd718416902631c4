/*
 * Decides which thread owns a collector and what happens when ownership starts, nests, is
 * interrupted or is lent out. A GCThreadScope acquires the collector and later releases it; the
 * owner lock is taken once per thread, deeper entries only raise m_ownerNesting, and the outermost
 * entry and exit do the pending collection work. The thread's entry frame records the active
 * collector, which each release sets back to the previous one. After an abort, or when the
 * collector goes away, the nesting is forced to 1 so that a single release lets go completely.
 */
#include "vm/gc/GCThreadScope.h"

#include <cstdint>

#include "vm/gc/AttachedCore.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapEntryFrame.h"
#include "vm/gc/PresweepCount.h"
#include "vm/gc/ScratchSegmentRoot.h"
#include "vm/platform/RegisterArea.h"
#include "vm/platform/ThreadStackBase.h"

namespace TVgc {

namespace {

// A value unique to each live thread, never 0.
uintptr_t currentThreadTag()
{
    static thread_local char tag;
    return reinterpret_cast<uintptr_t>(&tag);
}

HeapEntryFrame* currentEntryFrame()
{
    GCHeap* heap = GCHeap::instance();
    return heap ? heap->currentFrame() : nullptr;
}

// Everything a collector keeps about the thread that owns it must live in the
// thread's entry frame; a thread without one cannot own a collector.
HeapEntryFrame* requireEntryFrame()
{
    HeapEntryFrame* frame = currentEntryFrame();
    if (!frame)
        GCHeap::failInconsistentState("collector taken outside a heap entry frame");
    return frame;
}

// Carries the arguments of runWithStackRoot through the single context pointer; it lives on the
// caller's stack for the length of the call.
struct StackRootCall {
    GC* gc;
    void (*function)(void*);
    void* argument;
};

} // namespace

GCThreadScope::GCThreadScope(GC* gc, bool tryOnly)
{
    GC* current = GC::currentCollector();
    if (!gc || gc == current)
        return;
    // Known before the outermost entry's work runs, which an abort may interrupt.
    m_gc = gc;
    m_previous = current;
    // After a failed try both fields are null again, so the destructor releases nothing.
    if (!gc->acquireForThread(this, true, tryOnly))
        m_gc = m_previous = nullptr;
}

GCThreadScope::~GCThreadScope()
{
    if (m_gc)
        m_gc->releaseFromThread(true, m_previous);
}

void GCThreadScope::unwind()
{
    if (GC* gc = m_gc) {
        // Cleared first, so that a destructor running later does not release the collector a
        // second time.
        m_gc = nullptr;
        gc->abandonCollection();
    }
}

GC* GC::currentCollector()
{
    HeapEntryFrame* frame = currentEntryFrame();
    return frame ? frame->activeCollector() : nullptr;
}

bool GC::isOwnedByCurrentThread() const
{
    // Only this thread stores its own tag, so a value read while others change the owner can never
    // match by mistake.
    return m_ownerThread.load(std::memory_order_acquire) == currentThreadTag();
}

bool GC::acquireForThread(GCThreadScope* scope, bool work, bool tryOnly)
{
    HeapEntryFrame* frame = requireEntryFrame();
    // The owning thread must skip the lock, which it already holds; everybody else tries it first
    // and waits only without tryOnly.
    if (!isOwnedByCurrentThread() && !m_ownerLock.tryLock()) {
        if (tryOnly)
            return false;
        m_ownerLock.lock();
    }
    frame->setActiveCollector(this);
    // Nested entries stop here, so the saved stack base and the tracked scope remain those of the
    // outermost entry.
    if (m_ownerNesting++ != 0)
        return true;
    if (m_attachedCore) {
        m_savedStackBase = m_attachedCore->stackBase();
        m_attachedCore->onFirstTryFrame();
    }
    if (scope)
        frame->trackLock(scope);
    m_threadScope = scope;
    // Stored before the entry work, so that code run by a collection already sees this thread as
    // the owner.
    m_ownerThread.store(currentThreadTag(), std::memory_order_release);
    if (work)
        onOutermostEntry();
    return true;
}

void GC::releaseFromThread(bool work, GC* previous)
{
    HeapEntryFrame* frame = requireEntryFrame();
    if (m_ownerNesting == 1) {
        // The work runs while the nesting is still 1 and the lock is held, so the collector is
        // still owned.
        if (work)
            onOutermostEntry();
        if (m_threadScope)
            frame->forgetLock(m_threadScope);
    }
    frame->setActiveCollector(previous);
    if (--m_ownerNesting != 0)
        return;
    if (m_attachedCore)
        m_attachedCore->setStackBase(m_savedStackBase);
    m_threadScope = nullptr;
    // The tag must be cleared before the unlock; afterwards the zero could overwrite the tag of
    // the next owner.
    m_ownerThread.store(0, std::memory_order_release);
    m_ownerLock.unlock();
}

void GC::onOutermostEntry()
{
    if (m_destroying)
        return;
    // A queued full collection takes the place of the reap.
    if (m_policy.fullCollectionQueued())
        collect(false, true);
    else
        m_zct.reap(false);
}

void GC::abandonCollection()
{
    m_policy.clearSignalInProgress();
    m_zct.resetAfterAbort();
    if (m_marking || m_sweeping) {
        resetMarkState();
        m_barrierStack.clear();
        coalesceQuickLists();
        // The interrupted sweep is completed and its queued blocks are released before the marks
        // are cleared, so the next collection does not start from half-finished state.
        finishLazySweep();
        releaseSweptBlocks();
        clearAllMarks();
        m_markStackOverflow = false;
        m_marking = false;
        m_finalMarking = false;
        m_sweeping = false;
        presweep::leave(m_inPresweep);
        m_markDepth = 0;
    }
    // The long jump skips every nested scope of this thread, so all of them let go.
    GC* previous = m_threadScope ? m_threadScope->previousCollector() : nullptr;
    // From a depth of 3, an ordinary release would only count down to 2 and keep the lock.
    m_ownerNesting = 1;
    releaseFromThread(false, previous);
}

// The collector is going away under the scope that took it; the scope's
// destructor must not touch it.
void GC::endThreadScope()
{
    if (!isOwnedByCurrentThread())
        return;
    GCThreadScope* scope = m_threadScope;
    if (scope)
        scope->m_gc = nullptr;
    m_ownerNesting = 1;
    releaseFromThread(false, scope ? scope->previousCollector() : nullptr);
}

void GC::runWithStackRoot(void (*function)(void*), void* argument)
{
    // The struct can stay on this stack because the callback uses it before blockInSafepoint
    // returns.
    StackRootCall call{this, function, argument};
    razuvez::blockInSafepoint(runBlockedWithStackRoot, &call);
}

void GC::runBlockedWithStackRoot(void* stackTop, void* context)
{
    const StackRootCall* call = static_cast<const StackRootCall*>(context);
    GC* gc = call->gc;
    // A thread that does not own the collector has nothing on its stack to keep.
    if (!gc->isOwnedByCurrentThread()) {
        call->function(call->argument);
        return;
    }
    char* top = static_cast<char*>(stackTop);
    char* base = static_cast<char*>(threadStackBase());
    // The stack grows down, so a top of 0x7000 and a base of 0x9000 give a root of 0x2000 bytes.
    // It keeps alive what this thread's frames refer to while another thread may own the collector
    // and collect.
    ScratchSegmentRoot stackRoot(gc, top, base > top ? size_t(base - top) : 0);
    gc->linkScratchSegment(&stackRoot);
    HeapEntryFrame* frame = requireEntryFrame();
    GC* active = frame->activeCollector();
    GCThreadScope* scope = gc->m_threadScope;
    // The real depth is put aside and 1 takes its place, so that one release frees the lock; it is
    // put back after the collector is taken again.
    const int32_t nesting = gc->m_ownerNesting;
    gc->m_ownerNesting = 1;
    gc->releaseFromThread(false, scope ? scope->previousCollector() : nullptr);
    call->function(call->argument);
    // Taken without entry work, so that getting the collector back starts neither a collection nor
    // a reap.
    gc->acquireForThread(scope, false, false);
    gc->m_ownerNesting = nesting;
    frame->setActiveCollector(active);
    // The root may go only once the collector is owned again; before that, another thread's
    // collection could miss this stack.
    gc->unlinkScratchSegment(&stackRoot);
}

} // namespace TVgc
