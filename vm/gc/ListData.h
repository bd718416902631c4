#pragma once

#include <cstddef>
#include <cstdint>

#include "vm/gc/HardeningCookie.h"

namespace TVgc {

class GC;

// The entry block of a list that the collector does not trace, a FixedMalloc
// allocation: the guard (the length XOR the hardening cookie) at its start,
// then the entries, 4-byte ones right after the guard and 8-byte ones from the
// second 8-byte word. The block size, not a stored count, gives the capacity.
class ListData {
public:
    // A zeroed block for at least `capacity` entries, holding length 0; its
    // size is reported to the collector as dependent memory when there is one.
    static ListData* create(GC* gc, uint32_t capacity, size_t entrySize);
    static void release(GC* gc, ListData* data);

    // The collector's policy keeps no separate total for list storage.
    static constexpr int kDependentMemoryKind = 2;

    size_t blockSize() const;
    uint32_t capacity(size_t entrySize) const { return uint32_t((blockSize() - entrySize) / entrySize); }

    template <class Entry>
    Entry* entries()
    {
        static_assert(sizeof(Entry) == 4 || sizeof(Entry) == 8);
        return reinterpret_cast<Entry*>(reinterpret_cast<char*>(this) + sizeof(Entry));
    }
    template <class Entry>
    const Entry* entries() const
    {
        return const_cast<ListData*>(this)->entries<Entry>();
    }

    bool holdsLength(uint32_t length) const { return m_guard == (length ^ hardeningCookie()); }
    void recordLength(uint32_t length) { m_guard = length ^ hardeningCookie(); }

    // A guard that disagrees with the header means the memory was overwritten.
    [[noreturn]] static void failLengthCheck();
    // A length or room beyond the limits of lists: through GCHeap::failTooLarge.
    [[noreturn]] static void failTooLarge();

private:
    ListData() { recordLength(0); }

    uint32_t m_guard;
};

} // namespace TVgc
