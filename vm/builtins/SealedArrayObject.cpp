/*
 * Keeps the dense storage of an array but closes it to access by name and index. Reads go to the
 * delegate chain, stores throw through throwCannotCreate, and queries and deletes answer false.
 * Only the splice path still reaches the base class.
 */
#include "vm/builtins/SealedArrayObject.h"

#include "vm/core/ErrorIds.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace razuvez {

SealedArrayObject::SealedArrayObject(DispatchTable* dispatchTable, VmObject* delegate)
    : ArrayObject(dispatchTable, delegate, 0u)
{
    makeDense();
}

Atom SealedArrayObject::getByAtom(Atom name)
{
    bool found;
    const Atom value = searchDelegateChain(delegate(), normaliseName(name), found);
    if (!found)
        toplevel()->throwReferenceErrorOnTraits(kErrPropertyNotFound, core()->internAtom(name), traits());
    return value;
}

void SealedArrayObject::setByAtom(Atom name, Atom) { throwCannotCreate(name); }

bool SealedArrayObject::deleteByAtom(Atom) { return false; }

bool SealedArrayObject::hasByAtom(Atom) { return false; }

bool SealedArrayObject::isEnumerableByAtom(Atom) { return false; }

void SealedArrayObject::setEnumerableByAtom(Atom name, bool) { throwCannotCreate(name); }

// The index becomes a name, so index 3 is looked up as "3" on the delegates and an element held in
// the dense run is not seen.
Atom SealedArrayObject::getByIndex(uint32_t index) { return getByAtom(core()->internUint(index)->toAtom()); }

void SealedArrayObject::setByIndex(uint32_t index, Atom) { throwCannotCreate(core()->internUint(index)->toAtom()); }

bool SealedArrayObject::deleteByIndex(uint32_t) { return false; }

bool SealedArrayObject::hasByIndex(uint32_t) { return false; }

// A new length is ignored silently, unlike the stores above, which throw.
void SealedArrayObject::setLength(uint32_t) {}

ArrayObject* SealedArrayObject::trySpliceDense(uint32_t start, uint32_t insertCount, uint32_t deleteCount,
                                               ArrayObject* args, uint32_t argsOffset)
{
    // The check comes before any element moves. A start of 2 with deleteCount 1 raises the error
    // naming 2, while deleteCount 0 passes on to the base as a pure insertion.
    if (deleteCount != 0)
        toplevel()->throwReferenceErrorOnTraits(kErrPropertyNotFound, core()->internUint(start), traits());
    return ArrayObject::trySpliceDense(start, insertCount, deleteCount, args, argsOffset);
}

} // namespace razuvez
