/*
 * Turns a type argument into the class object of the matching vector type. applyTypeArgs checks
 * the script's argument and hands the class, or null for *, to applyType, which picks one of four
 * built-in classes or a specialised one. Specialised classes are made by instantiate and
 * remembered in m_instantiations, so repeated applications give the same object while it lives.
 * newVector takes the same path and then constructs an instance.
 */
#include "vm/builtins/vector/VectorClass.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/vector/TypedVectorClass.h"
#include "vm/builtins/vector/VectorBaseObject.h"
#include "vm/builtins/vector/VectorSpecialization.h"
#include "vm/builtins/vector/VectorTypeName.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/WeakValueHashtable.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

namespace {

constexpr int32_t kErrNotConstructor = 1007;
constexpr int32_t kErrTypeParameterCount = 1128;
constexpr int32_t kErrCorruptAbc = 1107;

constexpr uint32_t kObjectVectorClassId = 11;
constexpr uint32_t kIntVectorClassId = 12;
constexpr uint32_t kUintVectorClassId = 13;
constexpr uint32_t kDoubleVectorClassId = 14;


} // namespace

ClassClosure* VectorClass::createClass(DispatchTable* classTable)
{
    // Instances come from the applied classes, so the generic class gets a factory for the
    // impossible case.
    classTable->instanceTable()->setInstanceFactory(&ClassClosure::impossibleInstanceFactory);
    const Traits* classTraits = classTable->traits();
    // The difference between total and native size is the extra room the object needs behind its
    // C++ part.
    return new (TVgc::GC::collectorOf(classTable), classTraits->totalSize() - classTraits->nativeSize())
        VectorClass(classTable);
}

VectorClass::VectorClass(DispatchTable* classTable) : ClassClosure(classTable)
{
    createPrototype();
    // The table is a collected object, so the pointer is stored through the barrier to keep the
    // collector informed.
    TVgc::GC::writeBarrier(gc(), this, &m_instantiations, WeakValueHashtable::create(gc()));
}

bool VectorClass::gcTrace(TVgc::GC* gc, size_t cursor)
{
    ClassClosure::gcTrace(gc, cursor);
    // Marks the table itself; without this it could be collected while the class still points to
    // it.
    gc->markReference(m_instantiations);
    return false;
}

VectorClass* VectorClass::of(Toplevel* toplevel)
{
    return static_cast<VectorClass*>(toplevel->builtinClasses()->getOrCreateClass(kClassId));
}

Atom VectorClass::construct(int32_t, Atom*) { toplevel()->throwTypeError(kErrNotConstructor); }

Atom VectorClass::applyTypeArgs(int32_t argc, Atom* argv)
{
    VmCore* c = core();
    if (argc != 1) {
        VmObject* typeError = toplevel()->builtinClasses()->getOrCreateClass(Toplevel::kTypeErrorClass);
        c->throwErrorWithClass(typeError, kErrTypeParameterCount, c->formatTraitsName(instanceTraits()), c->internInt(1),
                               c->internInt(argc));
    }
    // argv[0] is the receiver and is not counted in argc, so the single type argument is at index
    // 1.
    const Atom type = argv[1];
    // The null object, the null string and the null namespace all mean *.
    if (isNull(type))
        return applyType(nullptr)->toAtom();
    if (!isObjectAtom(type) || !atomObject(type)->dispatchTable()->instanceTable())
        toplevel()->throwVerifyError(kErrCorruptAbc);
    return applyType(static_cast<ClassClosure*>(atomObject(type)))->toAtom();
}

ClassClosure* VectorClass::applyType(ClassClosure* element)
{
    NativeClassTable* classes = toplevel()->builtinClasses();
    if (!element)
        return static_cast<ClassClosure*>(classes->getOrCreateClass(kObjectVectorClassId));
    Traits* elementTraits = element->instanceTraits();
    if (!elementTraits)
        toplevel()->throwVerifyError(kErrCorruptAbc);
    // These three element types have built-in classes of their own and bypass the table.
    switch (elementTraits->builtinType()) {
    case BuiltinType::Int: return static_cast<ClassClosure*>(classes->getOrCreateClass(kIntVectorClassId));
    case BuiltinType::Uint: return static_cast<ClassClosure*>(classes->getOrCreateClass(kUintVectorClassId));
    case BuiltinType::Number: return static_cast<ClassClosure*>(classes->getOrCreateClass(kDoubleVectorClassId));
    default: break;
    }
    // The lookup yields no object atom when the element is new or its class has been collected;
    // both cases build a class and add it again.
    const Atom cached = m_instantiations->get(element->toAtom());
    if (isObjectAtom(cached))
        return static_cast<ClassClosure*>(atomObject(cached));
    ClassClosure* made = instantiate(element);
    m_instantiations->add(element->toAtom(), made->toAtom());
    return made;
}

// Specialises this class's dispatch table for the element type. The new class is given the
// prototype of the built-in object vector class, so all classes made here share that one
// prototype.
ClassClosure* VectorClass::instantiate(ClassClosure* element)
{
    Traits* elementTraits = element->instanceTraits();
    DispatchTable* classTable =
        specializeVectorDispatchTable(dispatchTable(), elementTraits, makeVectorTypeName(core(), elementTraits));
    auto* objectVectorClass = static_cast<ClassClosure*>(toplevel()->builtinClasses()->getOrCreateClass(kObjectVectorClassId));
    const Traits* classTraits = classTable->traits();
    return new (gc(), classTraits->totalSize() - classTraits->nativeSize())
        ObjectVectorClass(classTable, elementTraits, objectVectorClass->prototype());
}

VectorBaseObject* VectorClass::newVector(ClassClosure* element, uint32_t length)
{
    // Slot 0 holds a null receiver; the length is the one counted argument.
    Atom argv[] = {nullObjectAtom, core()->atomFromUint32(length)};
    return static_cast<VectorBaseObject*>(atomObject(applyType(element)->construct(1, argv)));
}

} // namespace razuvez
