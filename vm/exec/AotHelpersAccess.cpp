/*
 * Carries out property, index, call and construct operations on Atom values for a running method,
 * whose MethodEnv, Toplevel and VmCore are reached through the AotFrameLink. A complete name goes
 * straight to Toplevel or MethodEnv, while a name with a part known only at run time is first
 * finished in a Multiname on the stack and then takes the same route. In the call helpers args[0]
 * is included in count, so count - 1 is what gets passed on. Some of them overwrite args[0], so
 * the caller's array is not preserved.
 */
#include "vm/exec/AotHelpers.h"

#include "vm/abc/Traits.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Multiname.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/AotFrameLink.h"
#include "vm/exec/DispatchTable.h"
#include "vm/exec/RuntimeHelpers.h"

namespace razuvez {

namespace {

constexpr double kTwoTo32 = 4294967296.0;

constexpr int32_t kErrDeleteXmlList = 1119;

// The range is tested before the cast, because converting a double outside uint32_t is undefined;
// NaN fails the first comparison. The round trip then rejects fractions: 3.0 comes back as 3 and
// passes, 3.5 also becomes 3 and fails. The largest index accepted is 4294967295.
bool isUint32Index(double index) { return index >= 0 && index < kTwoTo32 && double(uint32_t(index)) == index; }

Atom decimalName(VmCore* core, int32_t index) { return core->internInt(index)->toAtom(); }

Toplevel* toplevelOf(AotFrameLink* link) { return link->env()->toplevel(); }

// Dictionaries keyed by objects must see the key object, not its string form.
bool readsByKeyObject(Atom nameAtom, Atom receiver)
{
    return isObjectAtom(nameAtom) && VmCore::isAtomIndexedObject(receiver);
}

Multiname completedName(AotFrameLink* link, const Multiname* name, Atom nameAtom)
{
    Multiname completed;
    aotMakeRuntimeMultiname(link->env()->core(), name, nameAtom, &completed);
    return completed;
}

// The property is looked up on args[0]; the callee gets the receiver there
// (a method stays bound to the base all the same).
Atom callFoundProperty(AotFrameLink* link, const Multiname* name, int32_t count, Atom* args, Atom receiver)
{
    Toplevel* toplevel = toplevelOf(link);
    // Saved before args[0] is replaced: the table, the binding and the call all work from the
    // base, while the callee sees only the receiver.
    const Atom base = args[0];
    DispatchTable* table = toplevel->toDispatchTable(base);
    const Binding binding = toplevel->findBinding(table->traits(), *name);
    args[0] = receiver;
    return toplevel->callByBinding(base, name, count - 1, args, table, binding);
}

} // namespace

// ---- Property access ---------------------------------------------------------------

Atom aotGetProperty(AotFrameLink* link, const Multiname* name, Atom receiver)
{
    Toplevel* toplevel = toplevelOf(link);
    return toplevel->readProperty(receiver, name, toplevel->toDispatchTable(receiver));
}

Atom aotGetPropertyRuntimeName(AotFrameLink* link, const Multiname* name, Atom nameAtom, Atom receiver)
{
    if (readsByKeyObject(nameAtom, receiver))
        return atomObject(receiver)->getByAtom(nameAtom);
    const Multiname completed = completedName(link, name, nameAtom);
    return aotGetProperty(link, &completed, receiver);
}

Atom aotGetPropertyRuntimeNs(AotFrameLink* link, const Multiname* name, Atom namespaceAtom, Atom receiver)
{
    // The name passed in is const, so the namespace goes into a copy. The two flags are cleared
    // because the copy now holds one concrete namespace and must not be taken for a name still
    // waiting for one or carrying a set.
    Multiname qualified = *name;
    qualified.setNamespace(link->env()->internRuntimeNamespace(namespaceAtom));
    qualified.setFlags(qualified.flags() & ~(Multiname::kRuntimeNamespace | Multiname::kNamespaceSet));
    return aotGetProperty(link, &qualified, receiver);
}

void aotSetProperty(AotFrameLink* link, const Multiname* name, Atom receiver, Atom value)
{
    Toplevel* toplevel = toplevelOf(link);
    toplevel->writeProperty(receiver, name, value, toplevel->toDispatchTable(receiver));
}

void aotSetPropertyRuntimeName(AotFrameLink* link, const Multiname* name, Atom nameAtom, Atom receiver, Atom value)
{
    if (readsByKeyObject(nameAtom, receiver)) {
        atomObject(receiver)->setByAtom(nameAtom, value);
        return;
    }
    const Multiname completed = completedName(link, name, nameAtom);
    aotSetProperty(link, &completed, receiver, value);
}

void aotInitProperty(AotFrameLink* link, const Multiname* name, Atom receiver, Atom value)
{
    link->env()->initProperty(receiver, name, value, toplevelOf(link)->toDispatchTable(receiver));
}

void aotInitPropertyRuntimeName(AotFrameLink* link, const Multiname* name, Atom nameAtom, Atom receiver,
                                Atom value)
{
    const Multiname completed = completedName(link, name, nameAtom);
    aotInitProperty(link, &completed, receiver, value);
}

Atom aotGetSuper(AotFrameLink* link, const Multiname* name, Atom object)
{
    return link->env()->getSuper(object, name);
}

void aotSetSuper(AotFrameLink* link, const Multiname* name, Atom object, Atom value)
{
    link->env()->setSuper(object, name, value);
}

Atom aotFindPropertyStrict(AotFrameLink*, const Multiname* name, MethodEnv* env, int32_t withIndex,
                           int32_t scopeDepth, Atom* scopeValues)
{
    // An index of -1 stands for no with scope and gives a null withBase; an index of 2 points it
    // at scopeValues[2].
    Atom* withBase = withIndex == -1 ? nullptr : scopeValues + withIndex;
    return env->findProperty(env->scope(), scopeValues, scopeDepth, name, true, withBase);
}

Atom aotNextName(AotFrameLink* link, Atom object, int32_t index) { return link->env()->nextName(object, index); }

Atom aotNextValue(AotFrameLink* link, Atom object, int32_t index) { return link->env()->nextValue(object, index); }

int32_t aotDeleteProperty(AotFrameLink* link, const Multiname* name, Atom nameAtom, Atom receiver)
{
    // Key objects are handled before the check below, so an XMLList can be removed as a key, while
    // as a property name it raises an error.
    if (readsByKeyObject(nameAtom, receiver))
        return atomObject(receiver)->deleteByAtom(nameAtom) ? 1 : 0;
    aotCheckDeletable(link, nameAtom);
    const Multiname completed = completedName(link, name, nameAtom);
    return link->env()->deleteProperty(receiver, &completed) == trueAtom ? 1 : 0;
}

void aotCheckDeletable(AotFrameLink* link, Atom value)
{
    // Returns quietly for every value except an XMLList, whose type name goes into the TypeError.
    if (atomIsBuiltinKind(value, BuiltinType::XMLList)) {
        VmCore* core = link->env()->core();
        toplevelOf(link)->throwTypeErrorArg(kErrDeleteXmlList, core->formatTraitsName(atomObject(value)->traits()));
    }
}

Atom aotGetDescendants(AotFrameLink* link, const Multiname* name, Atom object)
{
    return link->env()->getDescendants(object, name);
}

// ---- Indexed access ----------------------------------------------------------------------

Atom aotGetIndexUint(AotFrameLink* link, uint32_t index, Atom receiver)
{
    return link->env()->getIndexUint(receiver, index);
}

Atom aotGetIndexInt(AotFrameLink* link, int32_t index, Atom receiver) { return link->env()->getIndexInt(receiver, index); }

void aotSetIndexUint(AotFrameLink* link, uint32_t index, Atom receiver, Atom value)
{
    link->env()->setIndexUint(receiver, index, value);
}

void aotSetIndexInt(AotFrameLink* link, int32_t index, Atom receiver, Atom value)
{
    link->env()->setIndexInt(receiver, index, value);
}

// ---- Indexed access on objects -------------------------------------------------------

Atom aotObjectGetIndexUint(AotFrameLink*, uint32_t index, VmObject* object) { return object->getByIndex(index); }

Atom aotObjectGetIndexInt(AotFrameLink* link, int32_t index, VmObject* object)
{
    // A negative index cannot take the integer path: the cast would turn -1 into 4294967295 and
    // read another element. It is looked up under its interned int instead.
    if (index >= 0)
        return object->getByIndex(uint32_t(index));
    return object->getByAtom(decimalName(link->env()->core(), index));
}

Atom aotObjectGetIndexNumber(AotFrameLink* link, VmObject* object, double index)
{
    // Whole numbers from 0 to 4294967295 share the integer path, so 7.0 reads the same element as
    // index 7. Others, such as 1.5, -1 or NaN, are looked up under the interned double.
    if (isUint32Index(index))
        return object->getByIndex(uint32_t(index));
    return object->getByAtom(link->env()->core()->internDouble(index)->toAtom());
}

void aotObjectSetIndexUint(AotFrameLink*, uint32_t index, VmObject* object, Atom value)
{
    object->setByIndex(index, value);
}

void aotObjectSetIndexInt(AotFrameLink* link, int32_t index, VmObject* object, Atom value)
{
    // Splits at zero just as aotObjectGetIndexInt does; a value stored under -1 is found again
    // only while both use the same key.
    if (index >= 0)
        object->setByIndex(uint32_t(index), value);
    else
        object->setByAtom(decimalName(link->env()->core(), index), value);
}

void aotObjectSetIndexNumber(AotFrameLink* link, VmObject* object, Atom value, double index)
{
    if (isUint32Index(index))
        object->setByIndex(uint32_t(index), value);
    else
        object->setByAtom(link->env()->core()->internDouble(index)->toAtom(), value);
}

// ---- Calls and construction ------------------------------------------------------------

// The generic class stays in front of its type arguments: type
// application takes it as argv[0], as calls take their receiver.
Atom aotApplyType(AotFrameLink* link, int32_t count, Atom* args)
{
    return applyTypeToAtom(link->env(), args[0], count - 1, args);
}

Atom aotCallProperty(AotFrameLink* link, const Multiname* name, int32_t count, Atom* args)
{
    return callFoundProperty(link, name, count, args, args[0]);
}

Atom aotCallPropLex(AotFrameLink* link, const Multiname* name, int32_t count, Atom* args)
{
    Toplevel* toplevel = toplevelOf(link);
    const Atom base = args[0];
    DispatchTable* table = toplevel->toDispatchTable(base);
    // A base that is not an object, or a name with a binding on the base's traits, takes the
    // shared path with a null receiver. Only an object without such a binding goes on to the
    // dynamic lookup.
    if (!isObjectAtom(base) || toplevel->findBinding(table->traits(), *name) != kBindingNone)
        return callFoundProperty(link, name, count, args, nullObjectAtom);
    // A dynamic property: a call by name would make the base the receiver.
    const Atom function = atomObject(base)->getByName(name);
    if (!isObjectAtom(function))
        toplevel->throwTypeErrorArg(kErrNotAFunction, link->env()->core()->formatMultiname(name));
    // The base has served its purpose for the lookup and gives way to null as receiver. With count
    // 3, the function gets null in args[0] and two arguments.
    args[0] = nullObjectAtom;
    return atomObject(function)->call(count - 1, args);
}

Atom aotCallSuper(AotFrameLink* link, const Multiname* name, int32_t count, Atom* args)
{
    return link->env()->callSuper(args[0], name, count - 1, args);
}

Atom aotCall(AotFrameLink* link, Atom function, int32_t count, Atom* args)
{
    // The throw must leave this function: the call below treats the Atom as an object without
    // another test.
    if (!isObjectAtom(function))
        link->env()->toplevel()->throwTypeErrorName(kErrNotAFunction, "value");
    return atomObject(function)->call(count - 1, args);
}

Atom aotConstruct(AotFrameLink* link, Atom classValue, int32_t count, Atom* args)
{
    if (!isObjectAtom(classValue))
        link->env()->toplevel()->throwTypeError(kErrNotAConstructor);
    return atomObject(classValue)->construct(count - 1, args);
}

} // namespace razuvez
