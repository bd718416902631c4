#pragma once

// An instance of a sealed subclass of Array made under the legacy rules: it
// has an array's fields, so that the natives working on the dense run (push,
// unshift, insertAt ...) still work, but as a named object it behaves as a
// sealed one: names are read from its prototypes only, and stores of names
// and indices raise ReferenceError 1056.

#include "vm/builtins/ArrayObject.h"

namespace razuvez {

class SealedArrayObject : public ArrayObject {
public:
    // Starts dense whatever its Traits say.
    SealedArrayObject(DispatchTable* dispatchTable, VmObject* delegate);

    // No hit along the delegates raises ReferenceError 1069.
    Atom getByAtom(Atom name) override;
    void setByAtom(Atom name, Atom value) override;
    bool deleteByAtom(Atom name) override;
    bool hasByAtom(Atom name) override;
    bool isEnumerableByAtom(Atom name) override;
    void setEnumerableByAtom(Atom name, bool enumerable) override;
    Atom getByIndex(uint32_t index) override;
    void setByIndex(uint32_t index, Atom value) override;
    bool deleteByIndex(uint32_t index) override;
    bool hasByIndex(uint32_t index) override;

    void setLength(uint32_t newLength) override;
    // A splice that deletes raises ReferenceError 1069 naming the start.
    ArrayObject* trySpliceDense(uint32_t start, uint32_t insertCount, uint32_t deleteCount, ArrayObject* args,
                                uint32_t argsOffset) override;
};

} // namespace razuvez
