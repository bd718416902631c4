#pragma once

#include <cstddef>
#include <cstdint>

namespace TVgc {

class GCHeap;

// Two bits per 4096-byte page telling which pages belong to one collector and
// how. Addresses are split into 128 MiB chunks with an 8192-byte array each;
// while everything lies in one chunk only that array exists, afterwards a
// three-level tree (address bits 45-47, 36-44, 27-35) leads to the arrays.
class PageMap {
public:
    enum PageKind : uint8_t {
        kNotManaged = 0,
        kSmallBlock = 1,
        kLargeContinuation = 2,
        kLargeFirst = 3,
    };

    static constexpr unsigned kChunkShift = 27;
    static constexpr size_t kChunkArrayBytes = 8192;

    explicit PageMap(GCHeap* heap);
    ~PageMap();
    PageMap(const PageMap&) = delete;
    PageMap& operator=(const PageMap&) = delete;

    // Records the first page with `kind` and every further one as a
    // continuation. False only when a map page could not be had and `canFail`.
    bool record(const void* start, size_t pages, PageKind kind, bool canFail);
    void clear(const void* start, size_t pages);

    bool inRange(uintptr_t address) const { return address >= m_lowest && address < m_highest; }

    PageKind kindOf(uintptr_t address) const
    {
        const uint8_t* chunk = lookupChunk(address);
        if (!chunk)
            return kNotManaged;
        return static_cast<PageKind>((chunk[(address >> 14) & 0x1fff] >> (((address >> 12) & 3) * 2)) & 3);
    }

    // The chunk array of the address, or null.
    const uint8_t* lookupChunk(uintptr_t address) const
    {
        const uintptr_t base = address & ~((uintptr_t(1) << kChunkShift) - 1);
        if (base == m_cachedBase && m_cachedChunk)
            return m_cachedChunk;
        return lookupChunkSlow(base);
    }

    uintptr_t lowest() const { return m_lowest; }
    uintptr_t highest() const { return m_highest; }
    bool usesTree() const { return m_treeMode; }

private:
    static constexpr unsigned kTopShift = 45;
    static constexpr unsigned kMiddleShift = 36;
    static constexpr size_t kTopEntries = 8;
    static constexpr size_t kNodeEntries = 512;
    static constexpr uintptr_t kAddressLimit = uintptr_t(1) << 48;

    using Leaf = uint8_t*[kNodeEntries];
    using Middle = Leaf*[kNodeEntries];

    const uint8_t* lookupChunkSlow(uintptr_t base) const;
    uint8_t* chunkFor(uintptr_t base, bool create, bool canFail);
    uint8_t* treeChunk(uintptr_t base, bool create, bool canFail);
    bool insertIntoTree(uintptr_t base, uint8_t* chunk, bool canFail);
    void* allocPages(size_t pages, bool canFail);
    void setKind(uintptr_t page, PageKind kind);

    GCHeap* m_heap;
    bool m_treeMode = false;
    uintptr_t m_singleBase = 0;
    uint8_t* m_singleChunk = nullptr;
    Middle* m_top[kTopEntries] = {};
    uintptr_t m_lowest = UINTPTR_MAX;
    uintptr_t m_highest = 0;
    mutable uintptr_t m_cachedBase = 0;
    mutable const uint8_t* m_cachedChunk = nullptr;
};

} // namespace TVgc
