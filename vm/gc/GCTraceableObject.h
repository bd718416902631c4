#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "vm/gc/GCFinalizedObject.h"

namespace TVgc {

// Base of exactly traced collector objects: the marker calls gcTrace, the
// third entry of the virtual table, instead of scanning the object. The
// destructor runs at the sweep only when the allocation asks for Finalize.
class GCTraceableObject : public GCFinalizedObject {
public:
    // Cursor 0 marks the fixed fields and the first chunk of an array; the
    // answer says whether chunks remain for cursor 1, 2, ...
    virtual bool gcTrace(GC* gc, size_t cursor) = 0;

    static void* operator new(size_t size, GC* gc, uint32_t flags = 0)
    {
        return gc->allocate(size, flags | GC::ContainsPointers | GC::ExactTrace);
    }
    static void* operator new(size_t, void* place) { return place; }
    static void operator delete(void* object, GC*, uint32_t) { GC::freeObject(object); }
    static void operator delete(void* object) { GC::freeObject(object); }
};

} // namespace TVgc
