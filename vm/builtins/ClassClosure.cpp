/*
 * Implements class objects: they make and initialise instances, hold the prototype and coerce
 * values to their type. Two factory slots work together. The class object saves its real factory,
 * while its instance table starts with lazyPrototypeFactory, which supplies a missing prototype,
 * puts the saved factory in the table and runs it. construct calls whatever the table holds and
 * passes the result to initialiseInstance; clearing the prototype puts the lazy factory back.
 */
#include "vm/builtins/ClassClosure.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/BuiltinTraits.h"
#include "vm/core/CompatibilityFlags.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Multiname.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/String.h"
#include "vm/core/TextWriter.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/ScopeChain.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

namespace {

constexpr int32_t kCoercionArgumentCountError = 1112;
constexpr int32_t kPrototypeNotVanillaError = 1049;
// Content that keeps sealed Array subclasses on the general Array factory.
constexpr uint32_t kGeneralArrayFactoryForSealedSubclasses = uint32_t(1) << 16;

// Shared by the class objects of the whole process. A null member counts as not registered, so the
// code below tests for null before it matches a factory.
ClassClosure::ArrayInstanceFactories arrayFactories;

// The shift needs type codes below 32.
constexpr uint32_t bit(BuiltinType type) { return uint32_t(1) << uint32_t(type); }

// The builtin types that take a value of each atom kind as it is.
uint32_t unchangedTypesOf(Atom value)
{
    // Tested before the kind, so null gets the Null bit alone, whatever kind its atom carries;
    // takesNull decides about the other types.
    if (isNull(value))
        return bit(BuiltinType::Null);
    switch (atomKind(value)) {
    case kObjectType:
        // Only Object is certain from the kind; a more specific class is settled by the subtype
        // test in acceptsUnchanged.
        return bit(BuiltinType::Object);
    case kStringType:
        return bit(BuiltinType::Object) | bit(BuiltinType::String);
    case kNamespaceType:
        return bit(BuiltinType::Namespace) | bit(BuiltinType::Object);
    case kBooleanType:
        return bit(BuiltinType::Boolean) | bit(BuiltinType::Object);
    case kIntptrType:
    case kDoubleType:
        // Int and Uint get no bit, even for an integer atom: 5 passes unchanged as Number or
        // Object, but not as int.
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

bool acceptsUnchanged(Atom value, Traits* type)
{
    if (ClassClosure::kindIsAcceptedUnchanged(value, type->builtinType()))
        return true;
    if (isNull(value))
        return takesNull(type->builtinType());
    return isObjectAtom(value) && atomObject(value)->traits()->isSubtypeOf(type);
}

// The factory the class factory stored. A new table starts with its base's
// slot, which holds the lazy factory of the base class object: a class
// factory that stored nothing gets plain objects, not a factory that would
// call itself.
InstanceFactory factoryInSlotOf(DispatchTable* classTable)
{
    DispatchTable* instances = classTable ? classTable->instanceTable() : nullptr;
    InstanceFactory factory = instances ? instances->instanceFactory() : nullptr;
    return factory && factory != &ClassClosure::lazyPrototypeFactory ? factory : &ClassClosure::plainObjectFactory;
}

bool sealedSubclassesUseGeneralArrayFactory(VmCore* core)
{
    const CompatibilityFlags* flags = core->currentContextFlags();
    // The word fills the low bits and the byte starts at bit 16, so the flag is the lowest bit of
    // the byte: word 0 and byte 1 give 0x10000, which matches.
    const uint32_t word = uint32_t(flags->word()) | (uint32_t(flags->byte()) << 16);
    return (word & kGeneralArrayFactoryForSealedSubclasses) != 0;
}

// Undoes the choice made for the base class, so that chooseInstanceFactory can choose again for
// the subclass. A class extending Array starts from the arrayClass factory, gets the general one
// here, and moves to sealedSubclass if it is not dynamic and the content flag is off.
InstanceFactory generalArrayFactoryFor(InstanceFactory factory)
{
    if (factory && (factory == arrayFactories.sealedSubclass || factory == arrayFactories.arrayClass))
        return arrayFactories.general;
    return factory;
}

} // namespace

// The reader lays the static slots of a class without a native binding out
// right behind a bare class object.
static_assert(sizeof(ClassClosure) == 48, "class objects without a native binding are 48 bytes");

// Must run before the class objects that need these factories are made, as each class object picks
// its factory once, in its constructor.
void ClassClosure::registerArrayInstanceFactories(const ArrayInstanceFactories& factories)
{
    arrayFactories = factories;
}

ClassClosure::ClassClosure(DispatchTable* classTable) : ClassClosure(classTable, factoryInSlotOf(classTable)) {}

ClassClosure::ClassClosure(DispatchTable* classTable, InstanceFactory factory)
    : VmObject(classTable, nullptr),
      m_instanceFactory(chooseInstanceFactory(classTable ? classTable->instanceTable() : nullptr, factory))
{
    // Comes after m_instanceFactory is set: the factory that was in this slot has been read by
    // then and would otherwise be lost.
    if (DispatchTable* instances = classTable ? classTable->instanceTable() : nullptr)
        instances->setInstanceFactory(&lazyPrototypeFactory);
}

ClassClosure::~ClassClosure() { TVgc::GC::clearRCSlot(&m_prototype); }

// Makes the class object of a class without a native binding. The static slots follow the object
// in the same allocation: a total size of 64 bytes asks for 16 beyond the 48 of ClassClosure.
ClassClosure* ClassClosure::createClassClosure(DispatchTable* classTable)
{
    const Traits* classTraits = classTable->traits();
    auto* closure = new (TVgc::GC::collectorOf(classTable), classTraits->totalSize() - sizeof(ClassClosure))
        ClassClosure(classTable, inheritedInstanceFactory(classTable));
    closure->createPrototype();
    return closure;
}

// Finds the factory through the scope of the class initialiser, where the base class object was
// left. Without an instance table, a base table or a scope, instances are plain objects; a null or
// primitive value in the base's place is a VerifyError.
InstanceFactory ClassClosure::inheritedInstanceFactory(DispatchTable* classTable)
{
    DispatchTable* instances = classTable->instanceTable();
    MethodEnv* init = classTable->initEnv();
    ScopeChain* scope = init ? init->scope() : nullptr;
    if (!instances || !instances->base() || !scope || scope->size() == 0)
        return &plainObjectFactory;
    // The class definition leaves the base class as the innermost scope.
    const Atom baseClass = scope->value(scope->size() - 1);
    if (!isObjectAtom(baseClass) || isNull(baseClass))
        classTable->toplevel()->throwVerifyError(kErrCorruptAbc);
    VmObject* base = atomObject(baseClass);
    if (base->traits()->kind() != TraitsPosType::Class)
        return &plainObjectFactory;
    return generalArrayFactoryFor(static_cast<ClassClosure*>(base)->savedInstanceFactory());
}

InstanceFactory ClassClosure::chooseInstanceFactory(DispatchTable* instanceTable, InstanceFactory factory)
{
    if (!instanceTable)
        return factory;
    Traits* traits = instanceTable->traits();
    VmCore* core = traits->core();
    // Only a class that would use the general Array factory is moved to the sealed one; dynamic
    // classes keep the general factory.
    if (factory && factory == arrayFactories.general && !traits->isDynamic()
        && !sealedSubclassesUseGeneralArrayFactory(core))
        return arrayFactories.sealedSubclass;
    if (arrayFactories.arrayClass && traits == core->builtinTraits().instanceTraits(BuiltinType::Array))
        return arrayFactories.arrayClass;
    const Traits* base = traits->base();
    // A restricted base may be extended freely inside its own pool. From another pool the class
    // object is still made, and the error comes when an instance is constructed.
    if (base && base->hasFlag(Traits::kRestrictedInheritance) && base->pool() != traits->pool())
        return &refuseInstanceFactory;
    return factory;
}

// Runs for the first instance, and again after the prototype was cleared. A class without a
// prototype takes over Object's, sharing the same object; Object itself has nothing to fall back
// on and keeps null.
VmObject* ClassClosure::lazyPrototypeFactory(ClassClosure* classObject)
{
    if (!classObject->m_prototype) {
        ClassClosure* objectClass = objectClassOf(classObject);
        if (objectClass && objectClass != classObject)
            classObject->setPrototype(objectClass->prototype());
    }
    // Must follow setPrototype, which puts the lazy factory back in the slot if it is given null.
    classObject->instanceTable()->setInstanceFactory(classObject->m_instanceFactory);
    return classObject->m_instanceFactory(classObject);
}

VmObject* ClassClosure::plainObjectFactory(ClassClosure* classObject) { return classObject->createInstance(); }

VmObject* ClassClosure::impossibleInstanceFactory(ClassClosure* classObject)
{
    classObject->toplevel()->throwTypeError(kErrCorruptAbc);
}

VmObject* ClassClosure::refuseInstanceFactory(ClassClosure* classObject)
{
    const Traits* classTraits = classObject->traits();
    const Multiname name(classTraits->ns(), classTraits->name());
    classObject->toplevel()->throwArgumentErrorArg(kErrCannotInstantiate, classObject->core()->formatMultiname(&name));
}

ClassClosure* ClassClosure::builtinClass(Toplevel* toplevel, uint32_t classId)
{
    // Only class objects are ever stored in the builtin class table.
    return static_cast<ClassClosure*>(toplevel->builtinClasses()->classAt(classId));
}

ClassClosure* ClassClosure::objectClassOf(const VmObject* object)
{
    return builtinClass(object->toplevel(), kObjectClassId);
}

bool ClassClosure::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    // The saved factory is a code pointer and needs no marking.
    gc->markReference(m_prototype);
    return false;
}

size_t ClassClosure::approximateSize() { return VmObject::approximateSize() + dispatchTable()->memorySize(); }

Traits* ClassClosure::instanceTraits() const
{
    DispatchTable* instances = instanceTable();
    return instances ? instances->traits() : nullptr;
}

// The slot is reference counted and traced, so it is written through the barrier. Setting null
// also puts the lazy factory back, so that the next construction finds a prototype again.
void ClassClosure::setPrototype(VmObject* prototype)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_prototype, prototype);
    DispatchTable* instances = instanceTable();
    if (!prototype && instances)
        instances->setInstanceFactory(&lazyPrototypeFactory);
}

// Looks Object up in the builtin class table, so Object's class object must be stored there before
// this call.
void ClassClosure::createPrototype() { setPrototype(objectClassOf(this)->createInstance()); }

// Needs the prototype to exist already. The property is hidden from enumeration, so loops over an
// instance's properties do not list it.
void ClassClosure::initPrototypeConstructor()
{
    const Atom name = core()->coreStrings().get(CoreStrings::kConstructor)->toAtom();
    m_prototype->setByAtom(name, toAtom());
    m_prototype->setEnumerableByAtom(name, false);
}

// Makes the bare object: neither the factory slot nor the instance initialiser takes part.
VmObject* ClassClosure::createInstance() { return VmObject::create(gc(), instanceTable(), m_prototype); }

VmObject* ClassClosure::constructObject()
{
    // No arguments are passed, but slot 0 is still needed for the receiver that initialiseInstance
    // writes.
    Atom argv[1] = {nullObjectAtom};
    const Atom made = construct(0, argv);
    // An override of construct may answer something other than an object; that is reported as a
    // class that cannot be instantiated.
    if (!isObjectAtom(made) || isNull(made))
        refuseInstanceFactory(this);
    return atomObject(made);
}

Atom ClassClosure::constructWithCreator(InstanceFactory creator, int32_t argc, Atom* argv)
{
    return initialiseInstance(creator(this), argc, argv);
}

// argc leaves out the receiver: two arguments need three slots, with argv[0] free to be
// overwritten. The initialiser's own result is dropped, and the new instance is the answer.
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
    DispatchTable* instances = instanceTable();
    if (!instances)
        return VmObject::construct(argc, argv);
    return constructWithCreator(instances->instanceFactory(), argc, argv);
}

bool ClassClosure::isInstance(Atom value) const
{
    Traits* type = instanceTraits();
    return type && core()->atomIsOfType(value, type);
}

Atom ClassClosure::asInstance(Atom value) const { return isInstance(value) ? value : nullObjectAtom; }

// Calling a class coerces one value, taken from argv[1] because argv[0] is the receiver. Zero or
// two arguments throw an ArgumentError that gives the count.
Atom ClassClosure::call(int32_t argc, Atom* argv)
{
    if (argc != 1)
        toplevel()->throwArgumentErrorArg(kCoercionArgumentCountError, core()->internInt(argc));
    return coerce(argv[1]);
}

bool ClassClosure::kindIsAcceptedUnchanged(Atom value, BuiltinType type)
{
    return (unchangedTypesOf(value) & bit(type)) != 0;
}

// A null type accepts any value. Undefined turns into null where the type can hold null, so
// undefined coerced to Object gives null. Whatever is left throws a TypeError; nothing is
// converted to a number or boolean here.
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

// For instance Traits named String the text is "[class String]".
String* ClassClosure::toObjectString()
{
    VmCore* c = core();
    const Traits* type = instanceTraits();
    String* name = type && type->name() ? type->name() : c->coreStrings().get(CoreStrings::kNull);
    String* text = c->concatStrings(c->internLatin1("[class "), name);
    return c->concatStrings(text, c->internLatin1("]"));
}

void ClassClosure::debugFormat(TextWriter& writer) const
{
    const Traits* classTraits = traits();
    if (classTraits->name())
        writer.writeTraitsName(classTraits);
    else
        writer.writeString("CC{}@").writeHex(toAtom());
}

// Finds the base through the dispatch table of the running initialiser, not through the receiver's
// class. With the receiver's table, a base initialiser running on a subclass instance would find
// itself again and never end. A class without a base, or whose base has no initialiser, needs
// nothing.
void ClassClosure::runBaseInitialiser(MethodEnv* initEnv, Atom receiver)
{
    DispatchTable* base = initEnv->dispatchTable()->base();
    MethodEnv* baseInit = base ? base->initEnv() : nullptr;
    if (!baseInit)
        return;
    Atom argv[1] = {receiver};
    baseInit->method()->invoker()(baseInit, 0, argv);
}

// A missing prototype reads as undefined, not null.
Atom ClassClosure::getPrototypeAtom(ClassClosure* self, MethodEnv*)
{
    return self->m_prototype ? self->m_prototype->toAtom() : undefinedAtom;
}

void ClassClosure::setPrototypeAtom(ClassClosure* self, Atom value, MethodEnv*)
{
    // Both values clear the prototype. It then reads as undefined until the next instance is
    // constructed, when lazyPrototypeFactory fills in Object's.
    if (isNullOrUndefined(value)) {
        self->setPrototype(nullptr);
        return;
    }
    if (!isObjectAtom(value))
        self->toplevel()->throwTypeError(kPrototypeNotVanillaError);
    self->setPrototype(atomObject(value));
}

} // namespace razuvez
