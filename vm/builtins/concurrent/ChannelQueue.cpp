/*
 * Keeps counted item pointers in a ring: push adds a reference, pop hands that same reference on,
 * and the destructor drains through pop before it frees the slots.
 */
#include "vm/builtins/concurrent/ChannelQueue.h"

#include "vm/builtins/concurrent/ChannelItem.h"
#include "vm/gc/FixedMalloc.h"

namespace razuvez {

namespace {

ChannelItem** allocateSlots(uint32_t count)
{
    return static_cast<ChannelItem**>(
        TVgc::FixedMalloc::instance()->alloc(sizeof(ChannelItem*) * count, TVgc::FixedMalloc::kZero));
}

} // namespace

ChannelQueue::ChannelQueue() : m_capacity(kGrowth), m_slots(allocateSlots(kGrowth)) {}

ChannelQueue::~ChannelQueue()
{
    while (ChannelItem* item = pop())
        item->release();
    TVgc::FixedMalloc::instance()->free(m_slots);
}

uint32_t ChannelQueue::size() const
{
    if (!m_nonEmpty)
        return 0;
    if (m_write == m_read)
        return m_capacity;
    // Adding the capacity first keeps the unsigned difference from wrapping: with capacity 16,
    // read 14 and write 2, the size is 18 - 14 = 4.
    return (m_write + m_capacity - m_read) % m_capacity;
}

void ChannelQueue::push(ChannelItem* item)
{
    if (m_nonEmpty && m_write == m_read)
        grow();
    item->addRef();
    m_slots[m_write] = item;
    m_write = (m_write + 1) % m_capacity;
    m_nonEmpty = true;
}

ChannelItem* ChannelQueue::pop()
{
    if (!m_nonEmpty)
        return nullptr;
    ChannelItem* item = m_slots[m_read];
    m_slots[m_read] = nullptr;
    m_read = (m_read + 1) % m_capacity;
    if (m_read == m_write)
        m_nonEmpty = false;
    return item;
}

void ChannelQueue::grow()
{
    const uint32_t count = m_capacity + kGrowth;
    ChannelItem** slots = allocateSlots(count);
    const uint32_t held = m_capacity;
    // Only a full ring grows, so every slot is copied, oldest first: with read at 5, old slots 5
    // to 15 become 0 to 10, and 0 to 4 become 11 to 15.
    for (uint32_t i = 0; i < held; ++i)
        slots[i] = m_slots[(m_read + i) % m_capacity];
    TVgc::FixedMalloc::instance()->free(m_slots);
    m_slots = slots;
    m_capacity = count;
    m_read = 0;
    m_write = held;
}

} // namespace razuvez
