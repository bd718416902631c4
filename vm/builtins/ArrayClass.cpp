/*
 * Allocates the Array class object and its instances in the collector's memory, and hands Array's
 * native methods on to the receiving ArrayObject. createClass sets the instance factory and makes
 * the class object, whose constructor registers itself with the toplevel and then builds the
 * prototype; later lookups go through of. Instances are made in newInstance, which takes both the
 * collector and the extra slot space from the instance table. Empty ones pass through
 * newEmptyInstance first, which names the work for the sampler.
 */
#include "vm/builtins/ArrayClass.h"

#include <algorithm>

#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/SealedArrayObject.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/PseudoFrame.h"
#include "vm/core/Toplevel.h"

namespace razuvez {

namespace {

// The room the instance Traits add behind the native object.
size_t slotRoom(const DispatchTable* instanceTable)
{
    const Traits* traits = instanceTable->traits();
    // A totalSize of 72 against a nativeSize of 56 asks for 16 bytes beyond the C++ object.
    return traits->totalSize() - traits->nativeSize();
}

template <typename Instance, typename... Args>
Instance* newInstance(DispatchTable* instanceTable, VmObject* delegate, Args... args)
{
    // The second placement argument adds the slot space to sizeof(Instance).
    return new (TVgc::GC::collectorOf(instanceTable), slotRoom(instanceTable))
        Instance(instanceTable, delegate, args...);
}

// Samples charge the making of an empty array to "Array"; an array made
// from values is charged to the code that made it.
template <typename Instance, typename... Args>
Instance* newEmptyInstance(DispatchTable* instanceTable, VmObject* delegate, Args... args)
{
    // Named, so that it stays in scope until newInstance has returned.
    PseudoFrame work(instanceTable->toplevel()->core(), "Array");
    return newInstance<Instance>(instanceTable, delegate, args...);
}

// The class-object machinery tells Array's factories apart by address.
const bool kFactoriesRegistered = [] {
    ClassClosure::registerArrayInstanceFactories({&ArrayClass::arrayInstanceFactory,
                                                  &ArrayClass::sealedArrayInstanceFactory,
                                                  &ArrayClass::arrayClassInstanceFactory});
    return true;
}();

} // namespace

ClassClosure* ArrayClass::createClass(DispatchTable* classTable)
{
    classTable->instanceTable()->setInstanceFactory(&arrayInstanceFactory);
    // ArrayClass itself is the native part here; the rest is room for the slots of the class
    // Traits.
    const size_t extra = classTable->traits()->totalSize() - sizeof(ArrayClass);
    return new (TVgc::GC::collectorOf(classTable), extra) ArrayClass(classTable);
}

ArrayClass::ArrayClass(DispatchTable* classTable) : ClassClosure(classTable)
{
    // Registered before the prototype is made, so that a lookup of Array during the remaining
    // steps finds this object instead of starting a second one.
    toplevel()->builtinClasses()->setClass(kArrayClassId, this);
    ClassClosure* objectClass = builtinClass(toplevel(), kObjectClassId);
    // newArray cannot make this one: it uses prototype() as the delegate, which is being set here.
    // Without an Object class the prototype gets a null delegate.
    setPrototype(newEmptyInstance<ArrayObject>(instanceTable(), objectClass ? objectClass->prototype() : nullptr, 0u));
}

ArrayClass* ArrayClass::of(Toplevel* toplevel)
{
    return static_cast<ArrayClass*>(toplevel->builtinClasses()->getOrCreateClass(kArrayClassId));
}

Atom ArrayClass::call(int32_t argc, Atom* argv) { return construct(argc, argv); }

ArrayObject* ArrayClass::newArray(uint32_t capacityHint)
{
    // A hint of 5000000 reserves 0x100000 = 1048576 entries; the new array's length is 0 in either
    // case.
    return newEmptyInstance<ArrayObject>(instanceTable(), prototype(), std::min(capacityHint, kLargestReservation));
}

ArrayObject* ArrayClass::newArrayFromValues(const Atom* values, uint32_t count)
{
    return newInstance<ArrayObject>(instanceTable(), prototype(), values, count);
}

// ---- Instance factories ------------------------------------------------------------

VmObject* ArrayClass::arrayInstanceFactory(ClassClosure* classObject)
{
    return newEmptyInstance<ArrayObject>(classObject->instanceTable(), classObject->prototype(), 0u);
}

VmObject* ArrayClass::arrayClassInstanceFactory(ClassClosure* classObject)
{
    return newEmptyInstance<ArrayObject>(classObject->instanceTable(), classObject->prototype(), 0u);
}

VmObject* ArrayClass::sealedArrayInstanceFactory(ClassClosure* classObject)
{
    return newEmptyInstance<SealedArrayObject>(classObject->instanceTable(), classObject->prototype());
}

// ---- Natives ---------------------------------------------------------------------------

uint32_t ArrayClass::push(ArrayObject* self, const Atom* args, uint32_t argc, MethodEnv*)
{
    return self->push(args, argc);
}

Atom ArrayClass::pop(ArrayObject* self, MethodEnv*) { return self->pop(); }

uint32_t ArrayClass::unshift(ArrayObject* self, const Atom* args, uint32_t argc, MethodEnv*)
{
    return self->unshift(args, argc);
}

void ArrayClass::insertAt(ArrayObject* self, int32_t index, Atom element, MethodEnv*)
{
    self->insertAt(index, element);
}

Atom ArrayClass::removeAt(ArrayObject* self, int32_t index, MethodEnv*) { return self->removeAt(index); }

uint32_t ArrayClass::getLength(ArrayObject* self, MethodEnv*) { return self->getLength(); }

void ArrayClass::setLength(ArrayObject* self, uint32_t newLength, MethodEnv*) { self->setLength(newLength); }

} // namespace razuvez
