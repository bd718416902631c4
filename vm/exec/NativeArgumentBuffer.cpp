/*
 * Chooses where a call's slots live and gives scratch memory back on destruction.
 */
#include "vm/exec/NativeArgumentBuffer.h"

#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"

namespace razuvez {

NativeArgumentBuffer::NativeArgumentBuffer(TVgc::GC* gc, uint64_t slotCount) : m_slots(m_stackSlots)
{
    if (slotCount > UINT32_MAX / sizeof(uint64_t))
        TVgc::GCHeap::failTooLarge();
    const size_t bytes = size_t(slotCount) * sizeof(uint64_t);
    // 500 slots are exactly 4000 bytes and stay in m_stackSlots; 501 need 4008 and are pushed.
    if (bytes > kStackBytes)
        m_slots = static_cast<uint64_t*>(gc->stackAllocPush(bytes, m_mark));
}

NativeArgumentBuffer::~NativeArgumentBuffer()
{
    if (onScratchStack())
        m_mark.gc->stackAllocPop(m_mark);
}

} // namespace razuvez
