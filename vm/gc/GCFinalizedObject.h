#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "vm/gc/GC.h"

namespace TVgc {

// Base of collector objects whose destructor the sweep runs when they die. The
// destructor is the first entry of the virtual table, which the sweep relies on.
class GCFinalizedObject {
public:
    virtual ~GCFinalizedObject();

    static void* operator new(size_t size, GC* gc, uint32_t flags = 0) { return gc->allocate(size, flags | GC::Finalize); }
    static void* operator new(size_t, void* place) { return place; }
    static void operator delete(void* object, GC*, uint32_t) { GC::freeObject(object); }
    static void operator delete(void* object) { GC::freeObject(object); }

    GC* collector() const { return GC::collectorOf(this); }
};

} // namespace TVgc
