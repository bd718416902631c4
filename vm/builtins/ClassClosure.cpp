#include "vm/builtins/ClassClosure.h"

#include "vm/abc/Traits.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/ScopeChain.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

namespace {

constexpr int32_t kErrClassCoercionArgumentCount = 1112;

constexpr uint32_t bit(BuiltinType type) { return uint32_t(1) << uint32_t(type); }

// The builtin types that take a value of each atom kind as it is.
uint32_t unchangedTypesOf(Atom value)
{
    if (isNull(value))
        return bit(BuiltinType::Null);
    switch (atomKind(value)) {
    case kObjectType:
        return bit(BuiltinType::Object);
    case kStringType:
        return bit(BuiltinType::Object) | bit(BuiltinType::String);
    case kNamespaceType:
        return bit(BuiltinType::Namespace) | bit(BuiltinType::Object);
    case kBooleanType:
        return bit(BuiltinType::Boolean) | bit(BuiltinType::Object);
    case kIntptrType:
    case kDoubleType:
        return bit(BuiltinType::Number) | bit(BuiltinType::Object);
    default:
        return value == undefinedAtom ? bit(BuiltinType::Void) : 0;
    }
}

// Types whose values can be null; the number and boolean types convert
// null instead, which the coercion of their own class objects does.
bool takesNull(BuiltinType type)
{
    return hasPlainPointerRepresentation(type) || type == BuiltinType::Object || type == BuiltinType::Any;
}

InstanceFactory savedFactoryOf(DispatchTable* classTable)
{
    DispatchTable* instances = classTable ? classTable->instanceTable() : nullptr;
    return instances ? instances->instanceFactory() : &ClassClosure::plainObjectFactory;
}

} // namespace

// The reader lays the static slots of a class without a native binding out
// right behind a bare class object.
static_assert(sizeof(ClassClosure) == 48, "class objects without a native binding are 48 bytes");

ClassClosure::ClassClosure(DispatchTable* classTable) : ClassClosure(classTable, savedFactoryOf(classTable)) {}

ClassClosure::ClassClosure(DispatchTable* classTable, InstanceFactory factory)
    : VmObject(classTable, nullptr), m_instanceFactory(factory)
{
    if (DispatchTable* instances = classTable ? classTable->instanceTable() : nullptr)
        instances->setInstanceFactory(factory);
}

ClassClosure::~ClassClosure() { TVgc::GC::clearRCSlot(&m_prototype); }

ClassClosure* ClassClosure::createClassClosure(DispatchTable* classTable)
{
    const Traits* classTraits = classTable->traits();
    auto* closure = new (TVgc::GC::collectorOf(classTable), classTraits->totalSize() - sizeof(ClassClosure))
        ClassClosure(classTable, inheritedInstanceFactory(classTable));
    closure->createPrototype();
    return closure;
}

InstanceFactory ClassClosure::inheritedInstanceFactory(DispatchTable* classTable)
{
    DispatchTable* instances = classTable->instanceTable();
    MethodEnv* init = classTable->initEnv();
    ScopeChain* scope = init ? init->scope() : nullptr;
    if (!instances || !instances->base() || !scope || scope->size() == 0)
        return &plainObjectFactory;
    // The class definition leaves the base class as the innermost scope.
    const Atom baseClass = scope->value(scope->size() - 1);
    if (!isObjectAtom(baseClass))
        classTable->toplevel()->throwVerifyError(kErrCorruptAbc);
    VmObject* base = atomObject(baseClass);
    if (base->traits()->kind() != TraitsPosType::Class)
        return &plainObjectFactory;
    return static_cast<ClassClosure*>(base)->savedInstanceFactory();
}

VmObject* ClassClosure::plainObjectFactory(TVgc::GC* gc, DispatchTable* instanceTable, VmObject* delegate)
{
    return VmObject::create(gc, instanceTable, delegate);
}

ClassClosure* ClassClosure::builtinClass(Toplevel* toplevel, uint32_t classId)
{
    // Only class objects are ever stored in the builtin class table.
    return static_cast<ClassClosure*>(toplevel->builtinClasses()->classAt(classId));
}

bool ClassClosure::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    gc->markReference(m_prototype);
    return false;
}

Traits* ClassClosure::instanceTraits() const
{
    DispatchTable* instances = instanceTable();
    return instances ? instances->traits() : nullptr;
}

void ClassClosure::setPrototype(VmObject* prototype)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_prototype, prototype);
}

void ClassClosure::createPrototype()
{
    ClassClosure* objectClass = builtinClass(toplevel(), kObjectClassId);
    setPrototype(objectClass->createInstance());
}

void ClassClosure::setupPrototypeConstructor()
{
    const Atom name = core()->coreStrings().get(CoreStrings::kConstructor)->toAtom();
    m_prototype->setByAtom(name, toAtom());
    m_prototype->setEnumerableByAtom(name, false);
}

VmObject* ClassClosure::createInstance() { return VmObject::create(gc(), instanceTable(), m_prototype); }

void ClassClosure::adoptObjectPrototype()
{
    ClassClosure* objectClass = builtinClass(toplevel(), kObjectClassId);
    if (objectClass && objectClass != this)
        setPrototype(objectClass->prototype());
}

VmObject* ClassClosure::newInstance()
{
    if (!m_prototype)
        adoptObjectPrototype();
    DispatchTable* instances = instanceTable();
    return instances->instanceFactory()(gc(), instances, m_prototype);
}

Atom ClassClosure::initialiseInstance(VmObject* instance, int32_t argc, Atom* argv)
{
    const Atom self = instance->toAtom();
    argv[0] = self;
    MethodEnv* init = instanceTable()->initEnv();
    if (init)
        init->method()->invoker()(init, argc, argv);
    return self;
}

Atom ClassClosure::construct(int32_t argc, Atom* argv)
{
    // A class object made before its instance table has no instances to make.
    if (!instanceTable())
        return VmObject::construct(argc, argv);
    return initialiseInstance(newInstance(), argc, argv);
}

Atom ClassClosure::call(int32_t argc, Atom* argv)
{
    if (argc != 1)
        toplevel()->throwArgumentErrorArg(kErrClassCoercionArgumentCount, core()->internInt(argc));
    return coerce(argv[1]);
}

namespace {

bool acceptsUnchanged(Atom value, Traits* type)
{
    if ((unchangedTypesOf(value) & bit(type->builtinType())) != 0)
        return true;
    if (isNull(value))
        return takesNull(type->builtinType());
    return isObjectAtom(value) && atomObject(value)->traits()->isSubtypeOf(type);
}

} // namespace

Atom ClassClosure::coerceTo(Toplevel* toplevel, Atom value, Traits* type)
{
    if (!type || acceptsUnchanged(value, type))
        return value;
    if (value == undefinedAtom && takesNull(type->builtinType()))
        return nullObjectAtom;
    VmCore* c = toplevel->core();
    toplevel->throwTypeErrorArgs(kErrTypeCoercion, c->describeAtom(value), c->formatTraitsName(type));
}

Atom ClassClosure::coerce(Atom value) { return coerceTo(toplevel(), value, instanceTraits()); }

String* ClassClosure::toString()
{
    VmCore* c = core();
    const Traits* type = instanceTraits();
    String* name = type && type->name() ? type->name() : c->internLatin1("null");
    String* text = c->concatStrings(c->internLatin1("[class "), name);
    return c->concatStrings(text, c->internLatin1("]"));
}

} // namespace razuvez
