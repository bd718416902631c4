#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "vm/gc/GC.h"

namespace TVgc {

// Base of collector objects without a virtual table. Whether the collector
// scans them word by word is the allocation's choice (ContainsPointers).
class GCObject {
public:
    static void* operator new(size_t size, GC* gc, uint32_t flags = 0) { return gc->allocate(size, flags); }
    static void* operator new(size_t, void* place) { return place; }
    // Only for a constructor that did not finish.
    static void operator delete(void* object, GC*, uint32_t) { GC::freeObject(object); }
    static void operator delete(void* object) { GC::freeObject(object); }

    GC* collector() const { return GC::collectorOf(this); }
};

} // namespace TVgc
