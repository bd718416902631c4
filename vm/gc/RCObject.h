#pragma once

#include <cstddef>
#include <cstdint>

#include "vm/gc/GC.h"
#include "vm/gc/GCFinalizedObject.h"
#include "vm/gc/ZeroCountTable.h"

namespace TVgc {

// Base of the collector objects with a deferred reference count (script
// objects, strings). Only stores into collector objects count; an object whose
// count is zero waits in its collector's ZeroCountTable for a reap, which
// destroys it unless the stack or scratch memory still points to it. Counts
// that grow too large stick, and only a sweep frees such an object.
class RCObject : public GCFinalizedObject {
public:
    // The count word; 0 means the object is not counted at all.
    enum CountWord : uint32_t {
        kCountMask = 0xff,  // the count plus one
        kIndexShift = 8,
        kIndexMask = 0x0fffff00,
        kReserved = 0x10000000,
        kPinned = 0x20000000,
        kSticky = 0x40000000,
        kRecorded = 0x80000000,
    };
    static constexpr uint32_t kZeroCount = 1;
    static constexpr uint32_t kStickyCount = 0xff;
    static constexpr uint32_t kAllocFlags = GC::ContainsPointers | GC::Finalize | GC::RefCounted;

    static void* operator new(size_t size, GC* gc, uint32_t flags = 0) { return gc->allocate(size, flags | kAllocFlags); }
    static void* operator new(size_t, void* place) { return place; }

    RCObject();
    ~RCObject() override;

    void incrementRef()
    {
        uint32_t word = m_countWord;
        if (word == 0 || (word & kSticky))
            return;
        ++word;
        if ((word & kCountMask) == kStickyCount) {
            m_countWord = word | kSticky;
            return;
        }
        if (word & kRecorded) {
            tableOf(this).remove(this, (word & kIndexMask) >> kIndexShift);
            word &= ~(kRecorded | kIndexMask);
        }
        m_countWord = word;
    }

    void decrementRef()
    {
        uint32_t word = m_countWord;
        if (word == 0 || (word & kSticky) || (word & kCountMask) == kZeroCount)
            return;
        m_countWord = --word;
        if ((word & kCountMask) == kZeroCount)
            recordZeroCount();
    }

    // For words that may be null or a tagged atom: the low three bits are
    // ignored, and so is any word below 8.
    static void incrementRef(uintptr_t word)
    {
        if (word >= 8)
            fromWord(word)->incrementRef();
    }
    static void decrementRef(uintptr_t word)
    {
        if (word >= 8)
            fromWord(word)->decrementRef();
    }

    // Out of the zero-count table with the count still zero: from now on only
    // the collector's marking reclaims the object, until a count rises again.
    void dropFromZeroCountTable()
    {
        if (m_countWord & kRecorded) {
            tableOf(this).remove(this, tableIndex());
            setUnrecorded();
        }
    }

    uint32_t countWord() const { return m_countWord; }
    // References counted; meaningless once sticky.
    uint32_t refCount() const { return (m_countWord & kCountMask) - kZeroCount; }
    bool isSticky() const { return m_countWord & kSticky; }
    bool isRecorded() const { return m_countWord & kRecorded; }
    bool isPinned() const { return m_countWord & kPinned; }
    uint32_t tableIndex() const { return (m_countWord & kIndexMask) >> kIndexShift; }

private:
    friend class ZeroCountTable;

    bool awaitsRecording() const
    {
        const uint32_t word = m_countWord;
        return word != 0 && !(word & (kSticky | kRecorded)) && (word & kCountMask) == kZeroCount;
    }

    static RCObject* fromWord(uintptr_t word) { return reinterpret_cast<RCObject*>(word & ~uintptr_t(7)); }
    static ZeroCountTable& tableOf(const RCObject* object) { return GC::collectorOf(object)->zeroCountTable(); }

    void recordZeroCount()
    {
        ZeroCountTable& table = tableOf(this);
        uint32_t index;
        if (table.tryPush(this, index))
            setRecorded(index, table.isReaping());
        else
            table.add(this);
    }

    // A pin survives only while the reap that set it runs.
    void setRecorded(uint32_t index, bool reaping)
    {
        const uint32_t kept = kCountMask | kReserved | kSticky | (reaping ? uint32_t(kPinned) : 0u);
        m_countWord = (m_countWord & kept) | (index << kIndexShift) | kRecorded;
    }
    void setUnrecorded() { m_countWord &= ~(kRecorded | kIndexMask); }
    void pinIfCounted()
    {
        if (m_countWord)
            m_countWord |= kPinned;
    }
    void unpin() { m_countWord &= ~kPinned; }

    uint32_t m_countWord;
};

} // namespace TVgc
