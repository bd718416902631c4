#pragma once

#include <cstddef>
#include <cstdint>

namespace TVgc {

class GC;

// A range of memory outside the collector that every mark scans word by word,
// or, for an exactly traced root, hands to the root's gcTrace. Roots may be
// created and destroyed on any thread.
class GCRoot {
public:
    enum class Tracing : uint8_t { Conservative, Exact };
    struct DynamicSize {};

    // Covers the whole FixedMalloc allocation that holds this root (so a root
    // that is the base of a larger object covers all of it); an exactly traced
    // root covers nothing and is traced through gcTrace.
    explicit GCRoot(GC* gc, Tracing tracing = Tracing::Conservative);
    GCRoot(GC* gc, const void* start, size_t size);
    // The size is asked through size() at every mark; such roots are scanned in
    // the final mark's dynamic pass.
    GCRoot(GC* gc, const void* start, size_t size, DynamicSize, Tracing tracing = Tracing::Conservative);
    GCRoot(const GCRoot&) = delete;
    GCRoot& operator=(const GCRoot&) = delete;

    // Only exactly traced roots are asked; the base marks nothing.
    virtual bool gcTrace(GC* gc, size_t cursor);
    virtual ~GCRoot();
    // Only roots with a dynamic size are asked; the base answers the stored size.
    virtual size_t size() const;

    // Roots allocated on their own come from FixedMalloc, so that the
    // range-less constructor finds the allocation while it is being built.
    static void* operator new(size_t size);
    static void operator delete(void* object);

    // Cancels the marker's pending work on the old range first.
    void setRange(const void* start, size_t size);
    // Empties and unregisters the root ahead of its destructor.
    void destroy();

    GC* gc() const { return m_gc; }
    const void* start() const { return m_start; }
    size_t fixedSize() const { return m_sizeAndFlags & ~kFlagMask; }
    bool hasDynamicSize() const { return m_sizeAndFlags & kDynamicSize; }
    bool isExactlyTraced() const { return m_sizeAndFlags & kExactlyTraced; }
    size_t currentSize() const { return hasDynamicSize() ? size() : fixedSize(); }

protected:
    enum Flags : uint64_t {
        kDynamicSize = 0x1,
        kExactlyTraced = 0x2,
        kFlagMask = 0x3,
    };

    GCRoot(GC* gc, const void* start, size_t size, uint64_t flags);

private:
    friend class GC;

    static uint64_t tracingFlag(Tracing tracing) { return tracing == Tracing::Exact ? uint64_t(kExactlyTraced) : 0; }
    void coverOwnAllocation();

    GC* m_gc;
    GCRoot* m_next = nullptr;
    GCRoot* m_prev = nullptr;
    const void* m_start;
    uint64_t m_sizeAndFlags;
    uintptr_t* m_pendingItem = nullptr;
};

} // namespace TVgc
