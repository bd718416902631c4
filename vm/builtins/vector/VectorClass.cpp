#include "vm/builtins/vector/VectorClass.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/vector/VectorBaseObject.h"
#include "vm/builtins/vector/VectorTypeName.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace razuvez {

namespace {

constexpr int32_t kErrNotConstructor = 1007;
constexpr int32_t kErrTypeParameterCount = 1128;
constexpr int32_t kErrCorruptAbc = 1107;
constexpr int32_t kErrNotImplemented = 1001;

constexpr uint32_t kObjectVectorClassId = 11;
constexpr uint32_t kIntVectorClassId = 12;
constexpr uint32_t kUintVectorClassId = 13;
constexpr uint32_t kDoubleVectorClassId = 14;


} // namespace

ClassClosure* VectorClass::createClass(DispatchTable* classTable)
{
    classTable->instanceTable()->setInstanceFactory(&ClassClosure::impossibleInstanceFactory);
    const Traits* classTraits = classTable->traits();
    return new (TVgc::GC::collectorOf(classTable), classTraits->totalSize() - classTraits->nativeSize())
        VectorClass(classTable);
}

VectorClass::VectorClass(DispatchTable* classTable) : ClassClosure(classTable) { createPrototype(); }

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
    switch (elementTraits->builtinType()) {
    case BuiltinType::Int: return static_cast<ClassClosure*>(classes->getOrCreateClass(kIntVectorClassId));
    case BuiltinType::Uint: return static_cast<ClassClosure*>(classes->getOrCreateClass(kUintVectorClassId));
    case BuiltinType::Number: return static_cast<ClassClosure*>(classes->getOrCreateClass(kDoubleVectorClassId));
    default:
        // Vector.<C> for other classes needs run-time traits and dispatch
        // tables of its own, which are not made yet.
        toplevel()->throwVerifyErrorArgs(kErrNotImplemented, makeVectorTypeName(core(), elementTraits));
    }
}

VectorBaseObject* VectorClass::newVector(ClassClosure* element, uint32_t length)
{
    Atom argv[] = {nullObjectAtom, core()->atomFromUint32(length)};
    return static_cast<VectorBaseObject*>(atomObject(applyType(element)->construct(1, argv)));
}

} // namespace razuvez
