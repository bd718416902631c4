/*
 * Carries out property reads, writes, calls and existence tests for the runtime. A name is first
 * looked up among the fixed bindings of the table's traits, and the binding kind selects the
 * route: slots are accessed directly, accessors and methods run through the dispatch table, and a
 * name without a binding goes to by-name access on the object or along the prototype chain. Slot
 * indexes and method ids come from the binding, so the table passed in must be the one that
 * describes the object.
 */
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/MethodClosure.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Multiname.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/DispatchTable.h"

namespace razuvez {

namespace {

// One bit per built-in type, so a single mask test covers both XML and XMLList.
constexpr uint32_t kXmlKinds = (1u << uint32_t(BuiltinType::XML)) | (1u << uint32_t(BuiltinType::XMLList));

// A multiname holds either a namespace set or a single namespace. Whichever form it uses, a null
// there means that the name has no namespace to search in.
bool hasNoNamespace(const Multiname& name)
{
    return name.hasNamespaceSet() ? name.namespaceSet() == nullptr : name.singleNamespace() == nullptr;
}

// Runtime names, attributes and the any-name (null text) cannot be looked up as ordinary dynamic
// properties.
bool isPlainName(const Multiname* name) { return !name->isRuntime() && !name->isAttribute() && name->name(); }

// XML objects keep their children under public names that their class's
// methods would hide.
bool readsAsXmlChild(Atom object, const Multiname* name)
{
    return VmCore::atomBuiltinKindIn(object, kXmlKinds) && name->containsAnyPublicNamespace();
}

// argc leaves out the receiver, which sits in argv[0]. argv therefore holds argc + 1 atoms: a
// getter passes 0 with one atom, a setter 1 with two.
Atom invoke(MethodEnv* env, int32_t argc, Atom* argv) { return env->method()->invoker()(env, argc, argv); }

} // namespace

// Returns kBindingNone for names that fixed bindings cannot answer, which sends the caller down
// its by-name path. An ambiguous match raises a type error, so callers never have to handle that
// value.
Binding Toplevel::getBinding(Traits* traits, const Multiname& name)
{
    if (!traits || name.isAttribute() || name.isRuntime() || !name.name() || hasNoNamespace(name))
        return kBindingNone;
    const Binding binding = traits->getBindings()->findBinding(name);
    if (binding == kBindingAmbiguous)
        throwTypeErrorArg(kErrAmbiguousBinding, m_core->formatMultiname(&name));
    return binding;
}

Multiname Toplevel::publicMultiname(String* name) { return Multiname(m_core->publicNamespaceForCurrentApi(), name); }

// ---- Accessors and methods through the dispatch table ------------------------------

Atom Toplevel::invokeGetter(DispatchTable* table, Binding binding, Atom receiver)
{
    Atom args[1] = {receiver};
    return invoke(table->methodEnv(getterIdOf(binding)), 0, args);
}

void Toplevel::invokeSetter(DispatchTable* table, Binding binding, Atom receiver, Atom value)
{
    Atom args[2] = {receiver, value};
    invoke(table->methodEnv(setterIdOf(binding)), 1, args);
}

// Reading a method as a value creates a closure that remembers the receiver, so a later call still
// acts on the object it was read from.
Atom Toplevel::methodClosure(DispatchTable* table, Binding binding, Atom receiver)
{
    auto* closureClass = static_cast<ClassClosure*>(builtinClass(kMethodClosureClassId));
    return MethodClosure::create(closureClass, table->methodEnv(methodIdOf(binding)), receiver)->toAtom();
}

Atom Toplevel::callValue(Atom function, int32_t argc, Atom* argv)
{
    // Only object atoms can be called. Null, undefined and other primitives raise the
    // not-a-function error here, before atomObject is applied to them.
    if (!isObjectAtom(function))
        throwTypeErrorName(kErrNotAFunction, "value");
    return atomObject(function)->call(argc, argv);
}

// ---- Calls -------------------------------------------------------------------------

Atom Toplevel::callByBinding(Atom base, const Multiname* name, int32_t argc, Atom* argv, DispatchTable* table,
                             Binding binding)
{
    switch (bindingKind(binding)) {
    case BindingKind::Method:
        // Overwrites the caller's argv[0] with the receiver, so slot 0 must be writable and
        // reserved for it. The slot and getter branches pass argv on with slot 0 as the caller
        // filled it.
        argv[0] = base;
        return invoke(table->methodEnv(methodIdOf(binding)), argc, argv);
    case BindingKind::VarSlot:
    case BindingKind::ConstSlot:
        return callValue(atomObject(base)->readSlot(slotIndexOf(binding)), argc, argv);
    case BindingKind::Getter:
    case BindingKind::GetSet:
        // Two calls happen here: the getter runs on base to produce the function, then that
        // function gets the arguments.
        return callValue(invokeGetter(table, binding, base), argc, argv);
    case BindingKind::Setter:
        throwReferenceError(kErrReadWriteOnly, name, table->traits());
    case BindingKind::None:
        // Objects resolve the call by name themselves. A primitive has no dynamic properties of
        // its own, so the function is read from its prototype.
        if (isObjectAtom(base))
            return atomObject(base)->callByName(name, argc, argv);
        return callValue(protoOf(base)->getByName(name), argc, argv);
    default:
        throwTypeErrorName(kErrNotAFunction, "value");
    }
}

// ---- Reads and writes --------------------------------------------------------------

Atom Toplevel::readPrimitiveProperty(Atom value, const Multiname* name, DispatchTable* table)
{
    // A primitive's dynamic lookup starts at its prototype and needs a plain public name; other
    // names go straight to the error below.
    if (isPlainName(name) && name->containsAnyPublicNamespace()) {
        VmObject* first = protoOf(value);
        // The key is normalised once, by the first prototype, and reused along the chain. Without
        // a prototype the key is 0 but never used, because the loop does not run.
        const Atom key = first ? first->normaliseName(name->name()->toAtom()) : 0;
        for (VmObject* o = first; o; o = o->delegate()) {
            Atom found;
            if (o->findOwnDynamic(key, found))
                return found;
        }
    }
    // A missing property on a primitive raises, whereas readProperty leaves the outcome for
    // objects to their own getByName.
    throwReferenceError(kErrPropertyNotFound, name, table->traits());
}

Atom Toplevel::readProperty(Atom object, const Multiname* name, DispatchTable* table)
{
    const Binding binding = getBinding(table->traits(), *name);
    switch (bindingKind(binding)) {
    case BindingKind::None:
        if (!isObjectAtom(object))
            return readPrimitiveProperty(object, name, table);
        return atomObject(object)->getByName(name);
    case BindingKind::Method:
        // Has to come before the closure is made: for a public name on XML the child lookup wins
        // over the class's method of the same name.
        if (readsAsXmlChild(object, name))
            return atomObject(object)->getByName(name);
        return methodClosure(table, binding, object);
    case BindingKind::VarSlot:
    case BindingKind::ConstSlot:
        return atomObject(object)->readSlot(slotIndexOf(binding));
    case BindingKind::Getter:
    case BindingKind::GetSet:
        return invokeGetter(table, binding, object);
    case BindingKind::Setter:
        throwReferenceError(kErrReadWriteOnly, name, table->traits());
    default:
        // The remaining kinds read as undefined and raise nothing; writePropertyByBinding likewise
        // ignores writes to them.
        return undefinedAtom;
    }
}

void Toplevel::writeProperty(Atom object, const Multiname* name, Atom value, DispatchTable* table)
{
    writePropertyByBinding(object, name, value, table, getBinding(table->traits(), *name));
}

void Toplevel::writePropertyByBinding(Atom object, const Multiname* name, Atom value, DispatchTable* table,
                                      Binding binding)
{
    switch (bindingKind(binding)) {
    case BindingKind::None:
        // A primitive has nowhere to store a new property, so the write raises instead of being
        // dropped.
        if (!isObjectAtom(object))
            throwReferenceError(kErrCannotCreateProperty, name, table->traits());
        atomObject(object)->setByName(name, value);
        return;
    case BindingKind::Method:
        // Methods cannot be replaced, except that a public name on XML addresses a child and is
        // stored by name.
        if (!readsAsXmlChild(object, name))
            throwReferenceError(kErrAssignToMethod, name, table->traits());
        atomObject(object)->setByName(name, value);
        return;
    case BindingKind::ConstSlot:
    case BindingKind::Getter:
        throwReferenceError(kErrWriteReadOnly, name, table->traits());
    case BindingKind::VarSlot:
        atomObject(object)->writeSlot(slotIndexOf(binding), value);
        return;
    case BindingKind::Setter:
    case BindingKind::GetSet:
        // Only the setter half of the accessor runs, and its return value is discarded.
        invokeSetter(table, binding, object, value);
        return;
    default:
        return;
    }
}

Atom Toplevel::getPublicProperty(Atom object, String* name)
{
    const Multiname multiname = publicMultiname(name);
    return readProperty(object, &multiname, toDispatchTable(object));
}

void Toplevel::setPublicProperty(Atom object, String* name, Atom value)
{
    const Multiname multiname = publicMultiname(name);
    writeProperty(object, &multiname, value, toDispatchTable(object));
}

// ---- The `in` operator -------------------------------------------------------------

bool Toplevel::hasFixedPublicBinding(Atom object, String* name)
{
    // Looks at the object's own traits and only at the public namespace, so private or protected
    // members do not count for the `in` operator.
    return traitsOfAtom(object)->getBindings()->findBinding(name, m_core->publicNamespaceForCurrentApi())
        != kBindingNone;
}

bool Toplevel::hasProperty(Atom name, Atom object)
{
    VmObject* first = isObjectAtom(object) ? atomObject(object) : protoOf(object);
    // Tables kept out of line (dictionaries) take object keys as they are.
    const bool objectKey = isObjectAtom(name) && VmCore::isAtomIndexedObject(object);
    Atom key = name;
    if (!objectKey) {
        // An int that fits uint32 is tested as an index on the first object alone, and the
        // prototype chain is not walked. For example, 3 becomes hasByIndex(3), while -1 fails the
        // range test and continues as an interned string.
        if (isIntAtom(name) && isUint32Value(atomInt(name)))
            return first && first->hasByIndex(uint32_t(atomInt(name)));
        String* interned = m_core->internAtom(name);
        // Fixed members are not found by the dynamic walk below, so they are tested first. Object
        // keys skip this test.
        if (hasFixedPublicBinding(object, interned))
            return true;
        key = interned->toAtom();
    }
    for (VmObject* o = first; o; o = o->delegate()) {
        if (o->hasByAtom(key))
            return true;
        // Only the first object may hold object keys. From its delegate onwards the key is the
        // interned text of the name; for other keys this produces the same string again.
        key = m_core->internAtom(name)->toAtom();
    }
    return false;
}

bool Toplevel::hasPropertyByMultiname(Atom object, const Multiname* name, DispatchTable* table)
{
    const Binding binding = getBinding(table->traits(), *name);
    // Must precede the next test: an inert binding differs from kBindingNone and would otherwise
    // be reported as present.
    if (bindingKind(binding) == BindingKind::Inert)
        return false;
    if (binding != kBindingNone)
        return true;
    // From here on only dynamic properties can match, and those need a plain, non-empty, public
    // name.
    if (!isPlainName(name) || name->name()->length() == 0 || !name->containsAnyPublicNamespace())
        return false;
    for (VmObject* o = isObjectAtom(object) ? atomObject(object) : protoOf(object); o; o = o->delegate()) {
        if (o->hasByName(name))
            return true;
    }
    return false;
}

} // namespace razuvez
