/*
 * Boxes doubles and writes atoms into slots of collector objects. A store lowers the count of the
 * atom it replaces, raises that of the new one, and regrays the container when marking is under
 * way; the clearing functions only lower, since 0 and the null object carry no reference.
 */
#include "vm/core/Atom.h"

#include "vm/gc/GC.h"
#include "vm/gc/RCObject.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

namespace {

void lowerCount(Atom a)
{
    if (isCountedAtom(a))
        static_cast<TVgc::RCObject*>(atomPtr(a))->decrementRef();
}

void raiseCountAndRegray(TVgc::GC* gc, const void* container, Atom a)
{
    if (isCountedAtom(a))
        static_cast<TVgc::RCObject*>(atomPtr(a))->incrementRef();
    // A boxed double passes this test though it has no count: marking is what keeps the box alive,
    // so a black container must be visited again.
    if (atomNeedsMarkingBarrier(a) && gc->isMarking())
        TVgc::barrier::regrayIfBlack(gc, container);
}

void lowerCountsAndFill(Atom* atoms, size_t count, Atom fill)
{
    for (size_t i = 0; i < count; ++i) {
        lowerCount(atoms[i]);
        atoms[i] = fill;
    }
}

} // namespace

Atom boxDouble(TVgc::GC* gc, double value)
{
    void* box = gc->allocate(sizeof(double), 0);
    std::memcpy(box, &value, sizeof value);
    return atomFromPointer(box, kDoubleType);
}

void storeAtomWithBarrier(TVgc::GC* gc, const void* container, Atom* slot, Atom value)
{
    lowerCount(*slot);
    raiseCountAndRegray(gc, container, value);
    *slot = value;
}

void initAtomSlot(TVgc::GC* gc, const void* container, Atom* slot, Atom value)
{
    raiseCountAndRegray(gc, container, value);
    *slot = value;
}

void clearAtomSlot(Atom* slot)
{
    lowerCount(*slot);
    *slot = 0;
}

void clearAtoms(Atom* atoms, size_t count) { lowerCountsAndFill(atoms, count, 0); }

void nullAtoms(Atom* atoms, size_t count) { lowerCountsAndFill(atoms, count, nullObjectAtom); }

} // namespace razuvez
