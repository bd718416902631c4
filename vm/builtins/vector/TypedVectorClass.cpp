#include "vm/builtins/vector/TypedVectorClass.h"

#include <type_traits>

#include "vm/abc/Traits.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace razuvez {

namespace {

constexpr int32_t kErrCoercionArgumentCount = 1112;
constexpr int32_t kErrTypeCoercion = 1034;

struct Kind {
    uint32_t classId;
    BuiltinType elementType;
};

template <class Instance>
constexpr Kind kindOf()
{
    if constexpr (std::is_same_v<Instance, IntVectorObject>)
        return {12, BuiltinType::Int};
    else if constexpr (std::is_same_v<Instance, UIntVectorObject>)
        return {13, BuiltinType::Uint};
    else if constexpr (std::is_same_v<Instance, DoubleVectorObject>)
        return {14, BuiltinType::Number};
    else
        return {11, BuiltinType::Object};
}

} // namespace

template <class Instance>
ClassClosure* TypedVectorClass<Instance>::createClass(DispatchTable* classTable)
{
    classTable->instanceTable()->setInstanceFactory(&ClassClosure::impossibleInstanceFactory);
    const Traits* classTraits = classTable->traits();
    constexpr Kind kind = kindOf<Instance>();
    return new (TVgc::GC::collectorOf(classTable), classTraits->totalSize() - classTraits->nativeSize())
        TypedVectorClass(classTable, kind.classId, kind.elementType);
}

template <class Instance>
TypedVectorClass<Instance>::TypedVectorClass(DispatchTable* classTable, uint32_t classId, BuiltinType elementType)
    : ClassClosure(classTable)
{
    createPrototype();
    // The first Vector.<*> class object made keeps the slot.
    toplevel()->builtinClasses()->setClass(classId, this);
    m_elementType = core()->builtinTraits().instanceTraits(elementType);
}

template <class Instance>
TypedVectorClass<Instance>::TypedVectorClass(DispatchTable* classTable, Traits* elementType, VmObject* sharedPrototype)
    : ClassClosure(classTable)
    , m_elementType(elementType)
{
    setDelegate(builtinClass(toplevel(), kClassClassId)->prototype());
    setPrototype(sharedPrototype);
}

template <class Instance>
bool TypedVectorClass<Instance>::gcTrace(TVgc::GC* gc, size_t cursor)
{
    ClassClosure::gcTrace(gc, cursor);
    gc->markReference(m_elementType);
    return false;
}

template <class Instance>
Atom TypedVectorClass<Instance>::call(int32_t argc, Atom* argv)
{
    VmCore* c = core();
    if (argc != 1)
        toplevel()->throwArgumentErrorArg(kErrCoercionArgumentCount, c->internInt(argc));
    const Atom value = argv[1];
    if (c->atomIsOfType(value, instanceTraits()))
        return value;
    if (!isObjectAtom(value) || isNull(value))
        toplevel()->throwTypeErrorArgs(kErrTypeCoercion, c->describeAtom(value), c->formatTraitsName(instanceTraits()));
    VmObject* source = atomObject(value);
    return createFromObject(source, source->getLengthProperty())->toAtom();
}

template <class Instance>
Atom TypedVectorClass<Instance>::construct(int32_t argc, Atom* argv)
{
    VmCore* c = core();
    const uint32_t length = argc >= 1 ? c->convertToUint32(argv[1]) : 0;
    const bool fixed = argc >= 2 && c->convertToBoolean(argv[2]);
    if (argc > 2)
        instanceTable()->initEnv()->throwArgumentCountError(argc);
    return createVector(length, fixed)->toAtom();
}

template <class Instance>
Instance* TypedVectorClass<Instance>::createVector(uint32_t length, bool fixed)
{
    const Traits* traits = instanceTraits();
    auto* vector = new (gc(), traits->totalSize() - traits->nativeSize()) Instance(instanceTable(), prototype());
    vector->setVectorClass(this);
    if (length != 0)
        vector->setLength(length);
    vector->setFixed(fixed);
    return vector;
}

template <class Instance>
Instance* TypedVectorClass<Instance>::createFromObject(VmObject* source, uint32_t count)
{
    Instance* vector = createVector(count, false);
    for (uint32_t i = 0; i < count; ++i)
        vector->setByIndex(i, source->getByIndex(i));
    return vector;
}

template class TypedVectorClass<IntVectorObject>;
template class TypedVectorClass<UIntVectorObject>;
template class TypedVectorClass<DoubleVectorObject>;
template class TypedVectorClass<ObjectVectorObject>;

} // namespace razuvez
