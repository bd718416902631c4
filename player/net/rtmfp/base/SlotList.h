#pragma once

// The library's ordered list: a doubly linked ring whose links are indexes
// into one array of slots, so that an element is named by its slot index,
// its handle, while it is in the list. Slot 0 heads the ring of elements
// (handle 0 stands for the position before the first and after the last
// element), slot 1 the ring of free slots; element handles are 2 and up,
// -1 means none. Freed slots are reused oldest first. Lists of up to two
// elements use the inline slots and allocate nothing.

#include <cstdint>

#include "player/net/rtmfp/base/RefObject.h"

namespace coreplayer::rtmfp {

class SlotList : public RefObject {
public:
    using RetainElement = RefObject* (*)(RefObject* value);
    using ReleaseElement = void (*)(RefObject* value, int32_t handle);

    // Missing callbacks do nothing.
    explicit SlotList(RetainElement retain = nullptr, ReleaseElement release = nullptr);
    ~SlotList() override;

    // The handle must be 0 or an element's; -1 when it is not, or when the
    // slots cannot grow.
    virtual int32_t insert(RefObject* value, int32_t handle, bool after);
    // False for handles of no element.
    virtual bool remove(int32_t handle);

    int32_t append(RefObject* value) { return insert(value, 0, false); }
    int32_t prepend(RefObject* value) { return insert(value, 0, true); }
    int32_t insertAfter(RefObject* value, int32_t handle) { return insert(value, handle, true); }
    int32_t insertBefore(RefObject* value, int32_t handle) { return insert(value, handle, false); }
    bool removeFirst() { return count() > 0 && remove(next(0)); }
    bool removeLast() { return count() > 0 && remove(prev(0)); }
    void clear();

    // 0 for the head, -1 for a handle of no element.
    int32_t next(int32_t handle) const;
    int32_t prev(int32_t handle) const;
    // Borrowed; null for the head and for a handle of no element.
    RefObject* valueAt(int32_t handle) const;
    RefObject* firstValue() const { return valueAt(next(0)); }
    RefObject* lastValue() const { return valueAt(prev(0)); }
    int32_t count() const { return m_count; }
    // True for the head and every element.
    bool isInUse(int32_t handle) const;
    // The first element holding this very object, from the front; -1 for none.
    int32_t find(const RefObject* value) const;
    // Every value of the other list in order; the ones before a failure stay.
    bool appendAll(const SlotList* other);
    // The head succeeds and does nothing.
    bool moveToFront(int32_t handle) { return moveToEnd(handle, true); }
    bool moveToBack(int32_t handle) { return moveToEnd(handle, false); }
    // The ring turns so that the element is the last and its successor the
    // first, the cyclic order kept.
    bool rotateToEnd(int32_t handle);

private:
    struct Slot {
        int32_t next;
        int32_t prev;
        RefObject* value;
        uint8_t free;
    };
    static constexpr int32_t kInlineSlots = 4;
    static constexpr int32_t kSetUpAtOnce = 16;

    bool isElement(int32_t handle) const { return handle >= 2 && handle < m_initialized && !m_slots[handle].free; }
    void link(int32_t handle, int32_t neighbour, bool after);
    void unlink(int32_t handle);
    bool growFreeRing();
    bool moveToEnd(int32_t handle, bool front);

    int32_t m_capacity = kInlineSlots;
    int32_t m_initialized = 0;
    int32_t m_count = 0;
    RetainElement m_retain;
    ReleaseElement m_release;
    Slot* m_slots;
    Slot m_inline[kInlineSlots];
};

// A list that takes over the reference of each value inserted, releasing it
// on removal.
class AdoptingSlotList : public SlotList {
public:
    AdoptingSlotList();
    // Appends a value that is set and lends it back; null otherwise.
    RefObject* adopt(RefObject* value);
};

// A list that keeps the total weight of its elements; an element's weight
// must not change while it is in the list.
class WeightedSlotList : public SlotList {
public:
    using WeightOf = int32_t (*)(const RefObject* value);

    WeightedSlotList(WeightOf weightOf, RetainElement retain, ReleaseElement release);
    ~WeightedSlotList() override;

    int32_t insert(RefObject* value, int32_t handle, bool after) override;
    bool remove(int32_t handle) override;
    int32_t totalWeight() const { return m_totalWeight; }

private:
    int32_t m_totalWeight = 0;
    WeightOf m_weightOf;
};

// The release callback of lists that hold one reference to each value.
void releaseSlotValue(RefObject* value, int32_t handle);

} // namespace coreplayer::rtmfp
