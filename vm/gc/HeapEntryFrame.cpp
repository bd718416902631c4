/*
 * Ties a thread's outermost frame to the heap and keeps the list of objects an abort must undo.
 * trackLock adds at the head and unwindAll works from the head, which gives the newest-first
 * order. The list is doubly linked, so forgetLock can take out an object anywhere in it.
 */
#include "vm/gc/HeapEntryFrame.h"

#include "vm/gc/AbortUnwindObject.h"
#include "vm/gc/GCHeap.h"

namespace TVgc {

HeapEntryFrame::HeapEntryFrame()
{
    GCHeap* heap = GCHeap::instance();
    if (!heap)
        return;
    m_previous = heap->currentFrame();
    // m_heap is set only after the heap accepted this frame, so the destructor calls leaveFrame
    // just for a frame that entered.
    if (!m_previous && heap->setCurrentFrame(this)) {
        m_heap = heap;
        heap->m_enterCount.fetch_add(1, std::memory_order_acq_rel);
    }
}

HeapEntryFrame::~HeapEntryFrame()
{
    if (GCHeap* heap = m_heap) {
        m_heap = nullptr;
        heap->leaveFrame(this);
    }
}

void HeapEntryFrame::trackLock(AbortUnwindObject* object)
{
    object->m_prevUnwind = nullptr;
    object->m_nextUnwind = m_abortUnwindList;
    if (m_abortUnwindList)
        m_abortUnwindList->m_prevUnwind = object;
    m_abortUnwindList = object;
}

void HeapEntryFrame::forgetLock(AbortUnwindObject* object)
{
    // Without a predecessor the object is either the head or not linked; testing for the head
    // keeps an unlinked object from replacing the list.
    if (object->m_prevUnwind)
        object->m_prevUnwind->m_nextUnwind = object->m_nextUnwind;
    else if (m_abortUnwindList == object)
        m_abortUnwindList = object->m_nextUnwind;
    if (object->m_nextUnwind)
        object->m_nextUnwind->m_prevUnwind = object->m_prevUnwind;
    object->m_nextUnwind = nullptr;
    object->m_prevUnwind = nullptr;
}

bool HeapEntryFrame::isTracked(const AbortUnwindObject* object) const
{
    for (const AbortUnwindObject* tracked = m_abortUnwindList; tracked; tracked = tracked->m_nextUnwind) {
        if (tracked == object)
            return true;
    }
    return false;
}

void HeapEntryFrame::unwindAll()
{
    while (AbortUnwindObject* head = m_abortUnwindList) {
        head->unwind();
        // An object may have unlinked itself while unwinding.
        if (m_abortUnwindList == head)
            forgetLock(head);
    }
}

} // namespace TVgc
