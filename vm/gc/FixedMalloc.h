#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "vm/gc/FixedAlloc.h"
#include "vm/gc/SpinLock.h"

namespace TVgc {

class GCHeap;
struct DeferredFreeScope;

// The allocator of all memory the collector does not manage. Requests up to
// kMaxSmallSize bytes go to one of the size classes; larger ones take whole
// pages from the page heap. One instance lives inside the page heap.
class FixedMalloc {
public:
    enum Flags : int { kZero = 1, kCanFail = 2 };

    static constexpr size_t kMaxSmallSize = 2016;
    static constexpr int kNumSizeClasses = 41;
    static constexpr size_t kMaxLargeSize = 0xffffefff;

    FixedMalloc();
    FixedMalloc(const FixedMalloc&) = delete;
    FixedMalloc& operator=(const FixedMalloc&) = delete;

    // Page heap construction and destruction; init publishes the instance.
    void init(GCHeap* heap, int32_t partition = 0);
    void destroy();

    // The process-wide instance, null outside init/destroy.
    static FixedMalloc* instance();

    // 8-byte aligned; whole-page allocations are page-aligned.
    void* alloc(size_t size, int flags = 0);
    void free(void* item);

    void* largeAlloc(size_t size, int flags = 0);
    void largeFree(void* item);
    size_t largeSize(const void* item);

    // Byte size of any live allocation: the page header's item size for a
    // small item, the whole-page size for a page-aligned one.
    size_t size(const void* item);

    bool findBeginningAndSize(const void* address, const void*& start, size_t& size);

    // An object under construction: findable before its header is complete.
    void setPendingObject(const void* base, size_t size);
    void clearPendingObject(const void* base);

    // `requested` is not tracked and reads 0.
    void getUsage(size_t& requested, size_t& inUse);

    // The class that serves a request of `size` bytes (at most kMaxSmallSize).
    static int sizeClassIndex(size_t size);
    static uint32_t sizeClassSize(int index);
    FixedAlloc& sizeClass(int index) { return m_classes[index]; }
    uint64_t wholePages() const { return m_totalWholePages; }

    // Per-thread deferral of frees. `stackLimit` bounds the stack scan that
    // keeps freed memory alive while the stack still points into it; null
    // means the thread's stack base.
    static void beginDeferredFrees(const void* scope, const void* stackLimit);
    static void endDeferredFrees(const void* scope);
    // Takes the thread's record out so that frees happen at once, and puts it back.
    static DeferredFreeScope* suspendDeferredFrees();
    static void resumeDeferredFrees(DeferredFreeScope* scope);

private:
    template <size_t... Index>
    explicit FixedMalloc(std::index_sequence<Index...>);

    void freeNow(void* item);
    void deferFree(DeferredFreeScope* scope, void* item);
    static void growQueue(DeferredFreeScope* scope);
    static void flushDeferredFrees(DeferredFreeScope* scope);
    static void finishDeferredFrees(DeferredFreeScope* scope);
    void addWholePages(int64_t pages);
    bool findPending(const void* address, const void*& start, size_t& size);
    bool findInClasses(const void* address, const void*& start, size_t& size);
    bool findWholePages(const void* address, const void*& start, size_t& size);
    const char* runContaining(const void* address);

    GCHeap* m_heap = nullptr;
    int32_t m_partition = 0;
    FixedAlloc m_classes[kNumSizeClasses];
    SpinLock m_pendingLock;
    const void* m_pendingBase = nullptr;
    size_t m_pendingSize = 0;
    SpinLock m_wholePageLock;
    uint64_t m_totalWholePages = 0;
};

// The same as alloc/free on the process-wide instance, without flags.
void* fixedAlloc(size_t size);
void fixedFree(void* item);

} // namespace TVgc
