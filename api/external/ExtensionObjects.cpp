// The extension interface's objects: made by class name, their properties
// read and written by name. Each runs its script work in the context's code
// context and turns what the script raised into a result.

#include <vector>

#include "api/external/ExtensionInterfaceCall.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/Multiname.h"
#include "vm/core/Namespace.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"

using coreplayer::api::ExtensionContextObject;
using coreplayer::api::InterfaceCall;
using razuvez::Atom;

namespace {

// Error ids that the functions below translate into result codes of their own; other ids end as
// ZRE_SCRIPT_ERROR.
constexpr uint32_t kErrUndefinedVariable = 1065;
constexpr uint32_t kErrReadOnly = 1074;
constexpr uint32_t kErrNoSuchProperty = 1056;

// 7 outside a call, 8 while anything is acquired on the context.
ZREResult checkGuarded(ExtensionContextObject*& context)
{
    // Only the current call is looked up here. Each caller tests anythingAcquired itself straight
    // afterwards, before it looks at its arguments. The callers' if statements depend on ZRE_OK
    // converting to false.
    context = InterfaceCall::current();
    if (!context)
        return ZRE_WRONG_THREAD;
    return ZRE_OK;
}

// The out-pointer is optional, so an extension that does not want the thrown value may pass null.
// Functions call this on success too, with undefined, which keeps a stale handle from looking like
// an error.
void handOut(ExtensionContextObject* context, ZREObject* out, Atom value)
{
    if (out)
        *out = context->valueToHandle(value);
}

// The type's protected namespace when it binds the name there, else the
// public one of the running code.
razuvez::Multiname nameOn(ExtensionContextObject* context, Atom object, razuvez::String* name)
{
    razuvez::Toplevel* toplevel = context->toplevel();
    if (razuvez::Traits* traits = toplevel->traitsOfAtom(object)) {
        razuvez::Namespace* ns = traits->protectedNamespace();
        // A protected namespace alone is not enough: the type must really bind this name in it.
        // Otherwise the lookup would miss public members of any type that has a protected
        // namespace.
        if (ns && traits->getBindings()->findBinding(name, ns) != razuvez::kBindingNone)
            return razuvez::Multiname(ns, name);
    }
    return razuvez::Multiname(context->vmCore()->publicNamespaceForCurrentApi(), name);
}

// Numbers and booleans are refused as property targets, although they may be valid handles.
bool isObjectOrString(Atom value) { return razuvez::isObjectAtom(value) || razuvez::isStringAtom(value); }

} // namespace

extern "C" {

// Works in two guarded steps, finding the class and then constructing it, because a failure means
// something different in each. Nothing is written to object unless construction succeeds, and
// refusals made before the first step leave thrownException untouched as well.
ZREResult ZRENewObject(const uint8_t* className, uint32_t argc, ZREObject argv[], ZREObject* object,
                       ZREObject* thrownException)
{
    ExtensionContextObject* context = nullptr;
    if (const ZREResult refused = checkGuarded(context))
        return refused;
    if (context->anythingAcquired())
        return ZRE_ILLEGAL_STATE;
    if (!className || !object || (argc > 0 && !argv))
        return ZRE_INVALID_ARGUMENT;
    // Slot 0 is kept for the class, so argv[0] lands in slot 1; with argc 2 the vector holds three
    // atoms. The count is widened before adding one, since 4294967295 + 1 would wrap to 0 in 32
    // bits.
    std::vector<Atom> arguments(size_t(argc) + 1, razuvez::undefinedAtom);
    for (uint32_t i = 0; i < argc; ++i) {
        // Each handle is checked before it is turned into a value, so one unknown handle ends the
        // call before any script has run.
        if (!context->isValidHandle(argv[i]))
            return ZRE_INVALID_OBJECT;
        arguments[i + 1] = ExtensionContextObject::handleToValue(argv[i]);
    }
    razuvez::VmCore* core = context->vmCore();
    razuvez::ClassClosure* classObject = nullptr;
    Atom thrown = razuvez::undefinedAtom;
    // A name that finds no class is the caller's script error, whatever the
    // lookup raised.
    if (!InterfaceCall::run(
            context,
            [&] {
                razuvez::String* name = core->newStringFromUtf8CString(reinterpret_cast<const char*>(className));
                coreplayer::PlayerToplevel* toplevel = coreplayer::PlayerToplevel::from(context->toplevel());
                classObject = toplevel->getClassOrThrow(context->interfaceCodeContext(), name);
            },
            thrown)) {
        handOut(context, thrownException, thrown);
        return ZRE_SCRIPT_ERROR;
    }
    Atom made = razuvez::undefinedAtom;
    if (InterfaceCall::run(
            context,
            [&] {
                arguments[0] = classObject->toAtom();
                // The count passed is argc without slot 0, although the array is one longer.
                made = classObject->construct(int32_t(argc), arguments.data());
            },
            thrown)) {
        *object = context->valueToHandle(made);
        handOut(context, thrownException, razuvez::undefinedAtom);
        return ZRE_OK;
    }
    handOut(context, thrownException, thrown);
    uint32_t id = 0;
    // The class test comes first, so errorID is read only from a ReferenceError. A constructor
    // that raises ReferenceError 1065 gives ZRE_NO_SUCH_NAME; a ReferenceError with another id, or
    // a thrown number, gives ZRE_SCRIPT_ERROR.
    const bool undefinedName = InterfaceCall::isInstanceOf(context, thrown, razuvez::Toplevel::kReferenceErrorClass)
                               && InterfaceCall::errorIdOf(context, thrown, id) && id == kErrUndefinedVariable;
    return undefinedName ? ZRE_NO_SUCH_NAME : ZRE_SCRIPT_ERROR;
}

// Once the read has been tried, propertyValue is written whether or not it worked: a failed read
// leaves a handle to undefined there. The earlier refusals write to neither out-pointer.
ZREResult ZREGetObjectProperty(ZREObject object, const uint8_t* propertyName, ZREObject* propertyValue,
                               ZREObject* thrownException)
{
    ExtensionContextObject* context = nullptr;
    if (const ZREResult refused = checkGuarded(context))
        return refused;
    if (context->anythingAcquired())
        return ZRE_ILLEGAL_STATE;
    if (!propertyName || !propertyValue)
        return ZRE_INVALID_ARGUMENT;
    if (!context->isValidHandle(object))
        return ZRE_INVALID_OBJECT;
    const Atom target = ExtensionContextObject::handleToValue(object);
    if (!isObjectOrString(target))
        return ZRE_TYPE_MISMATCH;
    Atom value = razuvez::undefinedAtom;
    Atom thrown = razuvez::undefinedAtom;
    const bool read = InterfaceCall::run(
        context,
        [&] {
            // Making the string and choosing the namespace happen inside the guarded body, so an
            // error raised there becomes a result just like one raised by a property getter.
            razuvez::String* name =
                context->vmCore()->internStringObject(context->vmCore()->newStringFromUtf8CString(
                    reinterpret_cast<const char*>(propertyName)));
            const razuvez::Multiname multiname = nameOn(context, target, name);
            razuvez::Toplevel* toplevel = context->toplevel();
            value = toplevel->readProperty(target, &multiname, toplevel->toDispatchTable(target));
        },
        thrown);
    *propertyValue = context->valueToHandle(read ? value : razuvez::undefinedAtom);
    handOut(context, thrownException, read ? razuvez::undefinedAtom : thrown);
    if (read)
        return ZRE_OK;
    // Any ReferenceError counts as a missing name here, whatever its id, including one raised
    // inside a getter.
    return InterfaceCall::isInstanceOf(context, thrown, razuvez::Toplevel::kReferenceErrorClass) ? ZRE_NO_SUCH_NAME
                                                                                                : ZRE_SCRIPT_ERROR;
}

ZREResult ZRESetObjectProperty(ZREObject object, const uint8_t* propertyName, ZREObject propertyValue,
                               ZREObject* thrownException)
{
    ExtensionContextObject* context = nullptr;
    if (const ZREResult refused = checkGuarded(context))
        return refused;
    if (context->anythingAcquired())
        return ZRE_ILLEGAL_STATE;
    if (!propertyName)
        return ZRE_INVALID_ARGUMENT;
    if (!context->isValidHandle(object))
        return ZRE_INVALID_OBJECT;
    const Atom target = ExtensionContextObject::handleToValue(object);
    if (!isObjectOrString(target))
        return ZRE_TYPE_MISMATCH;
    // The value's handle is checked after the target's handle and type, so when both handles are
    // bad the result speaks of the target.
    if (!context->isValidHandle(propertyValue))
        return ZRE_INVALID_OBJECT;
    const Atom value = ExtensionContextObject::handleToValue(propertyValue);
    Atom thrown = razuvez::undefinedAtom;
    if (InterfaceCall::run(
            context,
            [&] {
                razuvez::String* name =
                    context->vmCore()->internStringObject(context->vmCore()->newStringFromUtf8CString(
                        reinterpret_cast<const char*>(propertyName)));
                const razuvez::Multiname multiname = nameOn(context, target, name);
                razuvez::Toplevel* toplevel = context->toplevel();
                toplevel->writeProperty(target, &multiname, value, toplevel->toDispatchTable(target));
            },
            thrown)) {
        handOut(context, thrownException, razuvez::undefinedAtom);
        return ZRE_OK;
    }
    handOut(context, thrownException, thrown);
    uint32_t id = 0;
    // Unlike the getter, the result is chosen by errorID alone, without a class test. A thrown
    // value whose errorID cannot be read, such as a number or a string, is a plain script error.
    if (!InterfaceCall::errorIdOf(context, thrown, id))
        return ZRE_SCRIPT_ERROR;
    if (id == kErrReadOnly)
        return ZRE_READ_ONLY;
    // For example, 1074 has already returned ZRE_READ_ONLY above, 1056 gives ZRE_NO_SUCH_NAME, and
    // 1065 falls through to ZRE_SCRIPT_ERROR.
    return id == kErrNoSuchProperty ? ZRE_NO_SUCH_NAME : ZRE_SCRIPT_ERROR;
}

} // extern "C"
