#pragma once

// A Multiname embedded in a collector object: the name and a single namespace
// are held with counted references, a namespace set (not counted itself) by
// the plain barrier. The container is found from the record's address, and
// its tracer calls gcTrace.

#include "vm/core/Multiname.h"

namespace TVgc {
class GC;
}

namespace razuvez {

class HeapMultiname {
public:
    HeapMultiname() = default;
    ~HeapMultiname() { clear(); }
    HeapMultiname(const HeapMultiname&) = delete;
    HeapMultiname& operator=(const HeapMultiname&) = delete;

    const Multiname& get() const { return m_multiname; }
    void set(const Multiname& source);
    // Releases the name and a single namespace and zeroes every field.
    void clear();

    void gcTrace(TVgc::GC* gc) const;

private:
    Multiname m_multiname;
};

} // namespace razuvez
