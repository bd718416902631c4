#pragma once

// The base of the counted collector objects that script values point to
// (script objects, strings): their first virtual operations are shared, so
// that code holding only the object's address, such as a weak reference,
// can turn it back into its atom.

#include <cstddef>

#include "vm/core/Atom.h"
#include "vm/gc/RCObject.h"

namespace razuvez {

class ScriptValueObject : public TVgc::RCObject {
public:
    virtual bool gcTrace(TVgc::GC* gc, size_t cursor) = 0;
    // The object's own address tagged with its kind.
    virtual Atom toAtom() const = 0;
};

} // namespace razuvez
