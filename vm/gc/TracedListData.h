#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "vm/gc/GC.h"
#include "vm/gc/GCTraceableObject.h"
#include "vm/gc/HardeningCookie.h"

namespace TVgc {

// The entry block of a list that the collector traces: a collector object
// allocated Zero | ContainsPointers | ExactTrace whose second word holds the
// guard (the length XOR the hardening cookie) and whose 8-byte entries fill the
// rest of its size class. Its trace reads the length from the guard, so a block
// that a list gave up (guard = cookie, length 0) keeps nothing alive.
class TracedListData : public GCTraceableObject {
public:
    static constexpr size_t kHeaderWords = 2;
    // A huge list is traced in steps so that one block does not stall an
    // incremental mark.
    static constexpr uint32_t kTraceStep = 250;
    // The block's byte size must fit in 32 bits.
    static constexpr uint64_t kMaxCapacity = UINT32_MAX / sizeof(uintptr_t) - kHeaderWords;
    static constexpr uint32_t kAllocFlags = GC::Zero | GC::ContainsPointers | GC::ExactTrace;

    uint32_t capacity() const { return uint32_t(GC::sizeOf(this) / sizeof(uintptr_t) - kHeaderWords); }

    template <class Entry>
    Entry* entries()
    {
        static_assert(sizeof(Entry) == sizeof(uintptr_t));
        return reinterpret_cast<Entry*>(reinterpret_cast<uintptr_t*>(this) + kHeaderWords);
    }
    template <class Entry>
    const Entry* entries() const
    {
        return const_cast<TracedListData*>(this)->entries<Entry>();
    }

    bool holdsLength(uint32_t length) const { return m_guard == (length ^ hardeningCookie()); }
    void recordLength(uint32_t length) { m_guard = length ^ hardeningCookie(); }

    // A guard that disagrees with the header means the memory was overwritten.
    [[noreturn]] static void failLengthCheck();
    // A length or room beyond the limits of lists: through GCHeap::failTooLarge.
    [[noreturn]] static void failTooLarge();

protected:
    TracedListData() { recordLength(0); }

    static void* allocateBlock(GC* gc, uint32_t capacity);

    // Step `cursor` marks entries 250 × cursor up to the next 250 and answers
    // whether entries remain after them.
    template <class Marker>
    bool traceStep(GC* gc, size_t cursor)
    {
        const uint64_t length = tracedLength();
        const uint64_t begin = uint64_t(kTraceStep) * cursor;
        if (begin >= length)
            return false;
        const uint64_t end = std::min<uint64_t>(begin + kTraceStep, length);
        const typename Marker::Entry* all = entries<typename Marker::Entry>();
        for (uint64_t i = begin; i < end; ++i)
            Marker::mark(gc, all[i]);
        return end < length;
    }

private:
    // The block does not know its header, so the guard alone gives the length;
    // one beyond the block's room can only be forged.
    uint32_t tracedLength() const;

    uint32_t m_guard;
};

static_assert(sizeof(TracedListData) == TracedListData::kHeaderWords * sizeof(uintptr_t));

// Entries that are collector pointers (or weak references, which are
// collector objects themselves).
struct PointerEntryMarker {
    using Entry = const void*;
    static void mark(GC* gc, const void* entry) { gc->markReference(entry); }
};

// The block of one kind of entry; Marker::mark marks one entry.
template <class Marker>
class TracedListDataOf final : public TracedListData {
public:
    static TracedListDataOf* create(GC* gc, uint32_t capacity) { return new (allocateBlock(gc, capacity)) TracedListDataOf(); }

    bool gcTrace(GC* gc, size_t cursor) override { return traceStep<Marker>(gc, cursor); }

private:
    TracedListDataOf() = default;
};

} // namespace TVgc
