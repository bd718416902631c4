/*
 * Carries out initialising stores, indexed access, deletion and descendant lookup for script code.
 * The four index methods share two helpers that take a 64-bit index, so signed and unsigned
 * callers follow one path. The helpers sort out null and undefined first, then the other
 * primitives, and leave the rest to the object itself. Initialising and deleting first ask the
 * toplevel how the Traits bind the name, because the binding decides whether the operation is
 * allowed.
 */
#include "vm/core/MethodEnv.h"

#include "vm/abc/Binding.h"
#include "vm/abc/Traits.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Multiname.h"
#include "vm/core/Namespace.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/DispatchTable.h"

namespace razuvez {

namespace {

constexpr int32_t kErrDescendants = 1016;
constexpr int32_t kErrCannotCreateProperty = 1056;
constexpr int32_t kErrPropertyNotFound = 1069;
constexpr int32_t kErrWriteReadOnly = 1074;
constexpr int32_t kErrIllegalNamespaceValue = 1080;
constexpr int32_t kErrDeleteNotAllowed = 1120;

// The walk up the bases is needed because a base's initialiser also runs on instances of
// subclasses. When B extends A and A's initialiser runs on a B, the search starts at B, fails
// there and succeeds at A.
bool initialisesTraitsOf(const MethodInfo* method, const Traits* traits)
{
    for (const Traits* t = traits; t; t = t->base()) {
        if (method->isInitializerOf(t))
            return true;
    }
    return false;
}

// Names of XML values stay deletable when their Traits bind a public method
// of the same name: the XML classes keep their children as dynamic names.
bool bindsUndeletable(Atom receiver, const Multiname* name, Binding binding)
{
    // A name without a binding can only be dynamic, so the decision is left to the object's own
    // delete.
    if (binding == kBindingNone)
        return false;
    const bool xml = atomIsBuiltinKind(receiver, BuiltinType::XML) || atomIsBuiltinKind(receiver, BuiltinType::XMLList);
    // All three conditions must hold for the exception. Deleting a child called "name" from an XML
    // value gets past the method of that name, but a slot binding, or a name without a public
    // namespace, still blocks it.
    return !(isMethodBinding(binding) && xml && name->containsAnyPublicNamespace());
}

Atom decimalName(VmCore* core, int64_t index)
{
    // The 64-bit type keeps the two callers apart: -1 from an int becomes "-1", while 4294967295
    // from a uint, the same 32 bits, stays positive and becomes "4294967295".
    return (index < 0 ? core->internInt(int32_t(index)) : core->internUint(uint32_t(index)))->toAtom();
}

// A primitive's index is read from its class's prototype chain.
Atom readPrimitiveIndex(MethodEnv* env, Atom value, Atom decimal)
{
    Toplevel* top = env->toplevel();
    VmObject* first = top->protoOf(value);
    // The first prototype normalises the name once and the resulting key serves for the whole
    // chain. Only dynamic properties are searched; bindings of the prototypes' Traits are not
    // asked.
    const Atom key = first->normaliseName(decimal);
    for (VmObject* o = first; o; o = o->delegate()) {
        Atom found;
        if (o->findOwnDynamic(key, found))
            return found;
    }
    // This name is built just for the error message, after the whole chain has been searched in
    // vain.
    const Multiname name(env->core()->publicNamespace(), atomString(decimal));
    top->throwReferenceError(kErrPropertyNotFound, &name, top->traitsOfAtom(value));
}

Atom readIndex(MethodEnv* env, Atom value, int64_t index)
{
    if (isNullOrUndefined(value))
        env->throwNullOrUndefined(value);
    if (!isObjectAtom(value))
        return readPrimitiveIndex(env, value, decimalName(env->core(), index));
    VmObject* object = atomObject(value);
    return index >= 0 ? object->getByIndex(uint32_t(index)) : object->getByAtom(decimalName(env->core(), index));
}

void writeIndex(MethodEnv* env, Atom value, int64_t index, Atom newValue)
{
    if (isNullOrUndefined(value))
        env->throwNullOrUndefined(value);
    // This branch ends in a throw, so the code below it can rely on an object atom.
    if (!isObjectAtom(value)) {
        Toplevel* top = env->toplevel();
        const Multiname name(env->core()->publicNamespace(), atomString(decimalName(env->core(), index)));
        top->throwReferenceError(kErrCannotCreateProperty, &name, top->traitsOfAtom(value));
    }
    VmObject* object = atomObject(value);
    if (index >= 0)
        object->setByIndex(uint32_t(index), newValue);
    else
        object->setByAtom(decimalName(env->core(), index), newValue);
}

} // namespace

void MethodEnv::initProperty(Atom receiver, const Multiname* name, Atom value, DispatchTable* table)
{
    Toplevel* top = toplevel();
    // The binding, and with it the slot index, comes from the Traits of the table and not from the
    // receiver. The caller must pass the table that belongs to the receiver, or the value would
    // land in a wrong slot.
    const Binding binding = top->getBinding(table->traits(), *name);
    // Everything but a constant slot, a missing binding included, follows the rules of an ordinary
    // store.
    if (bindingKind(binding) != BindingKind::ConstSlot) {
        top->writePropertyByBinding(receiver, name, value, table, binding);
        return;
    }
    if (!isObjectAtom(receiver) || !initialisesTraitsOf(m_method, table->traits()))
        top->throwReferenceError(kErrWriteReadOnly, name, table->traits());
    // The slot is written directly, since an ordinary store would refuse a constant.
    atomObject(receiver)->writeSlot(slotIndexOf(binding), value);
}

Namespace* MethodEnv::internRuntimeNamespace(Atom value)
{
    if (!isNamespaceAtom(value))
        toplevel()->throwTypeError(kErrIllegalNamespaceValue);
    return core()->internNamespace(atomNamespace(value));
}

Atom MethodEnv::getIndexUint(Atom value, uint32_t index) { return readIndex(this, value, index); }
Atom MethodEnv::getIndexInt(Atom value, int32_t index) { return readIndex(this, value, index); }
void MethodEnv::setIndexUint(Atom value, uint32_t index, Atom newValue) { writeIndex(this, value, index, newValue); }
void MethodEnv::setIndexInt(Atom value, int32_t index, Atom newValue) { writeIndex(this, value, index, newValue); }

Atom MethodEnv::deleteProperty(Atom receiver, const Multiname* name)
{
    Toplevel* top = toplevel();
    // Null and undefined have no Traits to name in the error, so null is passed for them.
    if (!isObjectAtom(receiver))
        top->throwReferenceError(kErrDeleteNotAllowed, name, isNullOrUndefined(receiver) ? nullptr : top->traitsOfAtom(receiver));
    VmObject* object = atomObject(receiver);
    // The binding is checked before the object is touched, so a refused delete changes nothing and
    // reports false without an error.
    if (bindsUndeletable(receiver, name, top->getBinding(object->traits(), *name)))
        return falseAtom;
    return booleanAtom(object->deleteByName(name));
}

Atom MethodEnv::getDescendants(Atom value, const Multiname* name)
{
    // The object decides what its descendants are; the error below is raised here for primitives,
    // null and undefined.
    if (isObjectAtom(value))
        return atomObject(value)->getDescendants(name);
    Toplevel* top = toplevel();
    const Traits* traits = isNullOrUndefined(value) ? nullptr : top->traitsOfAtom(value);
    // The formatter receives null Traits when the value is null or undefined, and has to cope with
    // that.
    top->throwTypeErrorArg(kErrDescendants, core()->formatTraitsName(traits));
}

} // namespace razuvez
