#pragma once

#include <cstddef>
#include <cstdint>

#include "vm/gc/LargeBlock.h"
#include "vm/gc/ObjectAllocator.h"

namespace TVgc {

class GC;

// Objects above the largest size class, each on its own run of pages behind a
// LargeBlock header.
class LargeObjectAllocator final : public ObjectAllocator {
public:
    static LargeObjectAllocator* create(GC* gc);
    static void destroy(LargeObjectAllocator* allocator);

    ~LargeObjectAllocator() override;

    // Null only with CanFail.
    void* alloc(size_t size, uint32_t flags);
    void free(void* object) override;

    void clearMarks();
    // The sweep step: dead objects run their destructor and wait for release.
    void finalize();

    void bytesInUse(size_t& requested, size_t& inUse) const;
    uint64_t totalBytes() const { return m_totalAllocated; }
    LargeBlock* firstBlock() const { return m_blocks; }
    bool isFinalizing() const { return m_finalizing; }

    static LargeObjectAllocator* ownerOf(const LargeBlock* block) { return static_cast<LargeObjectAllocator*>(block->allocator); }

private:
    explicit LargeObjectAllocator(GC* gc) : m_gc(gc) {}

    void unlink(LargeBlock* block);
    void reportFreed(LargeBlock* block) const;

    LargeBlock* m_blocks = nullptr;
    bool m_finalizing = false;
    uint64_t m_totalAllocated = 0;
    GC* m_gc;
    int32_t m_partition = 0;
};

} // namespace TVgc
