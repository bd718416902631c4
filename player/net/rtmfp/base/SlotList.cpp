/*
 * Keeps an ordered list as two rings threaded through one slot array, one of elements and one of
 * free slots. insert takes the slot at the front of the free ring and links it next to a given
 * handle, while remove puts it at the back of the free ring. As links are indexes rather than
 * pointers, the array can move when it grows and handles stay valid. The subclasses add ownership
 * and a running weight on top of these two operations.
 */
#include "player/net/rtmfp/base/SlotList.h"

#include <cstring>

#include "player/net/rtmfp/base/ClibHooks.h"

namespace coreplayer::rtmfp {

SlotList::SlotList(RetainElement retain, ReleaseElement release)
    : m_retain(retain), m_release(release), m_slots(m_inline)
{
    std::memset(m_inline, 0, sizeof m_inline);
    // Both heads start linked to themselves, which is what an empty ring looks like. Slot 1 is
    // marked free so that it never passes for an element.
    m_slots[0] = {0, 0, nullptr, 0};
    m_slots[1] = {1, 1, nullptr, 1};
    m_initialized = 2;
    // This sets up slots 2 and 3 within the inline array, so it allocates nothing here and cannot
    // fail.
    growFreeRing();
}

SlotList::~SlotList()
{
    clear();
    if (m_slots != m_inline)
        clibFree(m_slots);
}

void SlotList::link(int32_t handle, int32_t neighbour, bool after)
{
    // Inserting before a neighbour is inserting after its predecessor. With the head as neighbour,
    // "before" therefore means the end of the list and "after" the front.
    const int32_t before = after ? neighbour : m_slots[neighbour].prev;
    const int32_t following = m_slots[before].next;
    m_slots[handle].prev = before;
    m_slots[handle].next = following;
    m_slots[before].next = handle;
    m_slots[following].prev = handle;
}

void SlotList::unlink(int32_t handle)
{
    // The slot's own links are left stale, so a call to link must follow before the slot is used
    // again.
    Slot& slot = m_slots[handle];
    m_slots[slot.prev].next = slot.next;
    m_slots[slot.next].prev = slot.prev;
}

// The capacity runs 4 (inline), 16, 26, 41, 63, ...; slots are set up 16
// at a time and chained onto the free ring in index order.
bool SlotList::growFreeRing()
{
    // New memory is needed only once every slot is set up. At capacity 63, for example, 41 slots
    // grow to 57 and then to 63 without another allocation.
    if (m_initialized == m_capacity) {
        int32_t capacity = m_capacity * 3 / 2 + 2;
        if (capacity < 16)
            capacity = 16;
        Slot* slots;
        if (m_slots == m_inline) {
            slots = static_cast<Slot*>(clibCalloc(size_t(capacity), sizeof(Slot)));
            // The inline slots cannot be passed to realloc, so they are copied to the heap the
            // first time.
            if (slots)
                std::memcpy(slots, m_inline, sizeof m_inline);
        } else {
            slots = static_cast<Slot*>(clibRealloc(m_slots, size_t(capacity) * sizeof(Slot)));
        }
        if (!slots)
            return false;
        // Array and capacity change only after the allocation succeeded; a failure leaves the list
        // as it was.
        m_slots = slots;
        m_capacity = capacity;
    }
    const int32_t end = m_initialized + kSetUpAtOnce < m_capacity ? m_initialized + kSetUpAtOnce : m_capacity;
    for (int32_t handle = m_initialized; handle < end; ++handle) {
        m_slots[handle] = {0, 0, nullptr, 1};
        link(handle, 1, false);
    }
    m_initialized = end;
    return true;
}

int32_t SlotList::insert(RefObject* value, int32_t handle, bool after)
{
    // The handle is checked before a slot is taken, so a refused insert changes nothing.
    if (handle != 0 && !isElement(handle))
        return -1;
    if (m_slots[1].next == 1 && !growFreeRing())
        return -1;
    const int32_t taken = m_slots[1].next;
    unlink(taken);
    m_slots[taken].free = 0;
    m_slots[taken].value = value;
    link(taken, handle, after);
    ++m_count;
    if (m_retain)
        m_retain(value);
    return taken;
}

bool SlotList::remove(int32_t handle)
{
    if (!isElement(handle))
        return false;
    unlink(handle);
    --m_count;
    RefObject* value = m_slots[handle].value;
    m_slots[handle].value = nullptr;
    m_slots[handle].free = 1;
    // Going to the back of the free ring delays reuse of the handle for as long as possible.
    link(handle, 1, false);
    // The callback comes last, when the slot is already free and the count lowered, so it finds
    // the list consistent. The handle it gets no longer names an element.
    if (m_release)
        m_release(value, handle);
    return true;
}

void SlotList::clear()
{
    // The first element is looked up afresh each time, since remove relinks the ring. The call is
    // virtual, so a subclass's bookkeeping runs as well.
    while (m_count > 0)
        remove(m_slots[0].next);
}

int32_t SlotList::next(int32_t handle) const
{
    return handle == 0 || isElement(handle) ? m_slots[handle].next : -1;
}

int32_t SlotList::prev(int32_t handle) const
{
    return handle == 0 || isElement(handle) ? m_slots[handle].prev : -1;
}

RefObject* SlotList::valueAt(int32_t handle) const { return isElement(handle) ? m_slots[handle].value : nullptr; }

bool SlotList::isInUse(int32_t handle) const { return handle == 0 || isElement(handle); }

int32_t SlotList::find(const RefObject* value) const
{
    for (int32_t handle = m_slots[0].next; handle != 0; handle = m_slots[handle].next) {
        if (m_slots[handle].value == value)
            return handle;
    }
    return -1;
}

bool SlotList::appendAll(const SlotList* other)
{
    if (!other)
        return false;
    for (int32_t handle = other->next(0); handle > 0; handle = other->next(handle)) {
        // insert is virtual, so a subclass's bookkeeping covers the copied elements, and this
        // list's own retain callback applies to them.
        if (insert(other->valueAt(handle), 0, false) < 0)
            return false;
    }
    return true;
}

bool SlotList::moveToEnd(int32_t handle, bool front)
{
    if (handle == 0)
        return true;
    if (!isElement(handle))
        return false;
    unlink(handle);
    link(handle, 0, front);
    return true;
}

// Moves the head instead of the elements, so the cost does not depend on the length. Rotating A,
// B, C at B puts the head between B and C, and the list then reads C, A, B.
bool SlotList::rotateToEnd(int32_t handle)
{
    if (handle == 0)
        return true;
    if (!isElement(handle))
        return false;
    // The head moves to sit right after the element.
    unlink(0);
    link(0, handle, true);
    return true;
}

void releaseSlotValue(RefObject* value, int32_t) { releaseIfSet(value); }

// No retain callback is given, because the caller's reference becomes the list's own.
AdoptingSlotList::AdoptingSlotList() : SlotList(nullptr, &releaseSlotValue) {}

RefObject* AdoptingSlotList::adopt(RefObject* value)
{
    if (!value || append(value) < 0)
        return nullptr;
    return value;
}

WeightedSlotList::WeightedSlotList(WeightOf weightOf, RetainElement retain, ReleaseElement release)
    : SlotList(retain, release), m_weightOf(weightOf)
{
}

// The base's destructor would clear through its own remove: the weights
// are kept while the elements go.
WeightedSlotList::~WeightedSlotList() { clear(); }

int32_t WeightedSlotList::insert(RefObject* value, int32_t handle, bool after)
{
    const int32_t inserted = SlotList::insert(value, handle, after);
    // The weight counts only once the base has accepted the element; a failed insert leaves the
    // total unchanged.
    if (inserted >= 0)
        m_totalWeight += m_weightOf(value);
    return inserted;
}

bool WeightedSlotList::remove(int32_t handle)
{
    // isInUse also accepts the head, which holds no value to weigh, so 0 is refused separately.
    if (!isInUse(handle) || handle == 0)
        return false;
    // The weight is read before the removal, as the release callback may destroy the value.
    m_totalWeight -= m_weightOf(valueAt(handle));
    return SlotList::remove(handle);
}

} // namespace coreplayer::rtmfp
