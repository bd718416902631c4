#pragma once

#include <cstddef>
#include <cstdint>

#include "GCFixture.h"
#include "vm/gc/FixedMalloc.h"
#include "vm/gc/LargeBlock.h"
#include "vm/gc/ListHeader.h"
#include "vm/gc/TracedListHeader.h"

namespace TVgc {

// A collector per test whose out-of-memory abort exits with its own code, so
// that a refused size (failTooLarge) can be told apart from a list that stops
// the process on a bad guard or index.
class ListFixture : public GCFixture {
protected:
    static constexpr int kTooLargeExitCode = 42;

    HeapSettings settings() const override
    {
        HeapSettings heapSettings = GCFixture::settings();
        heapSettings.oomExitCode = kTooLargeExitCode;
        return heapSettings;
    }
};

// Corruption is simulated the way a stray write would do it: through the
// header's memory, which is the first thing in every kind of list.
template <class List>
TracedListHeader& tracedHeaderOf(List& list)
{
    return reinterpret_cast<TracedListHeader&>(list);
}

template <class List>
ListHeader& untracedHeaderOf(List& list)
{
    return reinterpret_cast<ListHeader&>(list);
}

// The room a block made for `entries` entries has: a traced block is a
// collector object with two header words, an untraced one a FixedMalloc block
// with the guard in its first entry's room.
inline uint32_t tracedCapacityFor(uint32_t entries)
{
    const size_t bytes = (size_t(entries) + 2) * 8;
    if (bytes <= GC::kMaxSmallSize)
        return GC::sizeClassSize(GC::sizeClassIndex(bytes)) / 8 - 2;
    const size_t pages = (bytes + LargeBlock::kHeaderSize + 4095) / 4096;
    return uint32_t((pages * 4096 - LargeBlock::kHeaderSize) / 8 - 2);
}

inline uint32_t untracedCapacityFor(uint32_t entries, size_t entrySize)
{
    const size_t bytes = (size_t(entries) + 1) * entrySize;
    const size_t block = bytes <= FixedMalloc::kMaxSmallSize
                             ? FixedMalloc::sizeClassSize(FixedMalloc::sizeClassIndex(bytes))
                             : (bytes + 4095) / 4096 * 4096;
    return uint32_t((block - entrySize) / entrySize);
}

} // namespace TVgc
