/*
 * Keeps a root's range, its flags and its registration with the collector in step. Constructors
 * settle the range before they register the root, and every later change goes through setRange,
 * which first withdraws the marker's unfinished work on the old range. The size and two flag bits
 * share one word, so sizes are rounded down to a multiple of four.
 */
#include "vm/gc/GCRoot.h"

#include "vm/gc/FixedMalloc.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"

namespace TVgc {

GCRoot::GCRoot(GC* gc, Tracing tracing) : m_gc(gc), m_start(nullptr), m_sizeAndFlags(tracingFlag(tracing))
{
    if (tracing == Tracing::Conservative)
        coverOwnAllocation();
    if (gc)
        gc->registerRoot(this);
}

GCRoot::GCRoot(GC* gc, const void* start, size_t size) : GCRoot(gc, start, size, 0) {}

GCRoot::GCRoot(GC* gc, const void* start, size_t size, DynamicSize, Tracing tracing)
    : GCRoot(gc, start, size, kDynamicSize | tracingFlag(tracing))
{
}

// A size of 0x1006 with kDynamicSize is stored as 0x1005, from which fixedSize answers 0x1004.
GCRoot::GCRoot(GC* gc, const void* start, size_t size, uint64_t flags)
    : m_gc(gc), m_start(start), m_sizeAndFlags((size & ~uint64_t(kFlagMask)) | flags)
{
    if (gc)
        gc->registerRoot(this);
}

GCRoot::~GCRoot()
{
    destroy();
}

void GCRoot::coverOwnAllocation()
{
    const void* start = nullptr;
    size_t size = 0;
    FixedMalloc* fixedMalloc = FixedMalloc::instance();
    // A root outside FixedMalloc would cover nothing, and what it should keep
    // alive would be freed under it.
    if (!fixedMalloc || !fixedMalloc->findBeginningAndSize(this, start, size))
        GCHeap::failInconsistentState("root outside FixedMalloc");
    m_start = start;
    // Only the size is replaced; the tracing flag set by the constructor's initializer survives.
    m_sizeAndFlags = (size & ~uint64_t(kFlagMask)) | (m_sizeAndFlags & kFlagMask);
}

void* GCRoot::operator new(size_t size)
{
    FixedMalloc* fixedMalloc = FixedMalloc::instance();
    if (!fixedMalloc)
        GCHeap::failInconsistentState("root allocated without a page heap");
    void* memory = fixedMalloc->alloc(size, FixedMalloc::kZero);
    fixedMalloc->setPendingObject(memory, fixedMalloc->size(memory));
    return memory;
}

void GCRoot::operator delete(void* object)
{
    FixedMalloc* fixedMalloc = FixedMalloc::instance();
    fixedMalloc->clearPendingObject(object);
    fixedMalloc->free(object);
}

bool GCRoot::gcTrace(GC*, size_t)
{
    return false;
}

size_t GCRoot::size() const
{
    return fixedSize();
}

void GCRoot::setRange(const void* start, size_t size)
{
    if (m_gc)
        m_gc->cancelPendingRootItems(this);
    m_pendingItem = nullptr;
    m_start = start;
    m_sizeAndFlags = (size & ~uint64_t(kFlagMask)) | (m_sizeAndFlags & kFlagMask);
}

void GCRoot::destroy()
{
    // The range is emptied while m_gc is still set, since cancelling needs the collector. Clearing
    // m_gc afterwards makes a second call harmless, as when the destructor follows an explicit
    // destroy.
    setRange(nullptr, 0);
    if (m_gc)
        m_gc->unregisterRoot(this);
    m_gc = nullptr;
}

// The marker may be halfway through the root's old range; its items must not
// outlive the range.
void GC::cancelPendingRootItems(GCRoot* root)
{
    // The lock covers both the test and the reset of m_pendingItem; null means there is nothing to
    // cancel on the mark stack.
    SpinLock::Holder lock(m_rootListLock);
    if (root->m_pendingItem)
        m_markStack.cancelRootItems(root->m_pendingItem, root);
    root->m_pendingItem = nullptr;
}

} // namespace TVgc
