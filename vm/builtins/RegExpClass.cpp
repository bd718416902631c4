/*
 * Creates RegExp objects for constructor calls, plain calls, literals and subclasses, all through
 * one allocation helper. The class object registers itself and builds its own prototype while it
 * is being constructed. A plain call either hands back its argument or falls through to
 * construction, which picks between copying an expression and making one from text.
 */
#include "vm/builtins/RegExpClass.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/RegExpObject.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace razuvez {

namespace {

constexpr int32_t kErrFlagsWithRegExp = 1100;

// Bytes for the slots beyond the native object. They depend on the instance table, so a subclass
// with more slots gets more room.
size_t slotRoom(const DispatchTable* instanceTable)
{
    const Traits* traits = instanceTable->traits();
    return traits->totalSize() - traits->nativeSize();
}

// The trailing arguments select the RegExpObject constructor: another expression to copy, or a
// source and flags.
template <typename... Args>
RegExpObject* newInstance(DispatchTable* instanceTable, VmObject* delegate, Args&&... args)
{
    return new (TVgc::GC::collectorOf(instanceTable), slotRoom(instanceTable))
        RegExpObject(instanceTable, delegate, args...);
}

// argv[0] is the receiver, so argument i sits at argv[i]. An explicit undefined counts as omitted,
// but null counts as given.
bool given(int32_t argc, const Atom* argv, int32_t i) { return argc >= i && argv[i] != undefinedAtom; }

} // namespace

ClassClosure* RegExpClass::createClass(DispatchTable* classTable)
{
    classTable->instanceTable()->setInstanceFactory(&regExpInstanceFactory);
    const Traits* classTraits = classTable->traits();
    return new (TVgc::GC::collectorOf(classTable), classTraits->totalSize() - classTraits->nativeSize())
        RegExpClass(classTable);
}

RegExpClass::RegExpClass(DispatchTable* classTable) : ClassClosure(classTable)
{
    // Registration comes before the prototype is made, so that a lookup of this class id during
    // that work finds this object.
    toplevel()->builtinClasses()->setClass(kClassId, this);
    ClassClosure* objectClass = builtinClass(toplevel(), kObjectClassId);
    VmCore* c = core();
    setPrototype(newInstance(instanceTable(), objectClass ? objectClass->prototype() : nullptr,
                             c->internCString("(?:)"), c->emptyString()));
}

VmObject* RegExpClass::regExpInstanceFactory(ClassClosure* classObject)
{
    VmCore* c = classObject->core();
    return newInstance(classObject->instanceTable(), classObject->prototype(), c->emptyString(), c->emptyString());
}

Atom RegExpClass::call(int32_t argc, Atom* argv)
{
    // RegExp(re) and RegExp(re, undefined) both return re itself. RegExp(re, "g") goes on to
    // construct, which throws.
    if (argc >= 1 && RegExpObject::fromAtom(argv[1]) && !given(argc, argv, 2))
        return argv[1];
    return construct(argc, argv);
}

Atom RegExpClass::construct(int32_t argc, Atom* argv)
{
    RegExpObject* instance = nullptr;
    if (RegExpObject* other = argc >= 1 ? RegExpObject::fromAtom(argv[1]) : nullptr) {
        if (given(argc, argv, 2))
            toplevel()->throwTypeError(kErrFlagsWithRegExp);
        instance = newInstance(instanceTable(), prototype(), *other);
    } else {
        VmCore* c = core();
        // An undefined pattern gives the empty source, while null is converted to text like other
        // values. Omitted flags are passed as a null pointer, not as an empty string.
        String* source = given(argc, argv, 1) ? c->convertToString(argv[1]) : c->emptyString();
        String* flags = given(argc, argv, 2) ? c->convertToString(argv[2]) : nullptr;
        instance = newRegExp(source, flags);
    }
    // The expression already has its pattern here, which is why the script constructor can ignore
    // the arguments passed along.
    return initialiseInstance(instance, argc, argv);
}

RegExpObject* RegExpClass::newRegExp(String* source, String* flags)
{
    return newInstance(instanceTable(), prototype(), source, flags);
}

} // namespace razuvez
