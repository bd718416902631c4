// The script half of zephyl.display::VM1Movie. Calls between the two script
// engines are not offered, so addCallback and call refuse before looking at
// their arguments; _callAS3 is the entry the other engine would call, with
// its arguments and result as one AMF value each in the byte array.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/loading/Vm1MovieObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

constexpr int32_t kErrNullObject = 1009;
constexpr int32_t kErrUnavailable = 2014;
constexpr int32_t kErrCallbackNotRegistered = 2133;

// Asks the same native that script reads, so both give one answer. That native answers false for
// every object, so each call raises error 2014 and the return values written after it in
// addCallback and call are not reached.
void refuseUnlessInteropAvailable(Vm1MovieObject* self, razuvez::MethodEnv* env)
{
    if (!Vm1MovieObject::interopAvailable(self, env))
        env->toplevel()->throwIllegalOperationError(kErrUnavailable);
}

// A name that was never registered reads as undefined; a null stored under it counts as missing
// too.
bool isNullish(Atom value) { return razuvez::isNull(value) || value == razuvez::undefinedAtom; }

Atom vm1MovieInstanceInit(Vm1MovieObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Stored before the super constructor runs, so code reached from there already finds a table.
    // Until this line the table is null, the state callAS3 tests for.
    self->setCallbackTable(razuvez::atomObject(frame.newObject({})));
    constructSuper(env, self->toAtom(), {});
    // The method is bound to this object, so whoever holds the closure can call it without
    // supplying a receiver.
    razuvez::VmObject* entry = boundMethod(frame.toplevel(), classes::zephyl_display_VM1Movie,
                                           methods::zephyl_display_VM1Movie_private__callAS3, self->toAtom());
    Vm1MovieObject::setCallAS3(self, entry, env);
    return razuvez::undefinedAtom;
}

Atom addCallback(Vm1MovieObject* self, razuvez::String*, razuvez::VmObject*, razuvez::MethodEnv* env)
{
    refuseUnlessInteropAvailable(self, env);
    return razuvez::undefinedAtom;
}

Atom call(Vm1MovieObject* self, razuvez::String*, const Atom*, int32_t, razuvez::MethodEnv* env)
{
    refuseUnlessInteropAvailable(self, env);
    return razuvez::nullObjectAtom;
}

// Finds the callback by name, reads its argument list from the byte array, runs it and leaves the
// result in the same array. The checks have an order: an unregistered name with null data gives
// error 2133, not 1009.
Atom callAS3(Vm1MovieObject* self, razuvez::String* functionName, razuvez::ByteArrayObject* data, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    razuvez::Toplevel* toplevel = frame.toplevel();
    if (!self->callbackTable())
        toplevel->throwTypeError(kErrNullObject);
    const Atom table = self->callbackTable()->toAtom();
    // A null name reads the property "null", as script's index would.
    razuvez::String* name =
        functionName ? frame.core()->internStringObject(functionName) : frame.core()->internCString("null");
    const Atom callback = toplevel->getPublicProperty(table, name);
    if (isNullish(callback))
        toplevel->throwErrorArg(kErrCallbackNotRegistered, name);
    if (!data)
        toplevel->throwTypeError(kErrNullObject);
    // Reading starts at the array's current position, and the value read is handed to apply as the
    // whole argument list. The callback runs with null as its receiver.
    const Atom arguments = frame.callProperty(frame.publicName("readObject"), data->toAtom());
    const Atom result = frame.callProperty(frame.publicName("apply"), callback, razuvez::nullObjectAtom, arguments);
    // Position and length go back to zero so that the result replaces the arguments; without this
    // it would be written behind them. An error raised by the callback leaves before this point,
    // so the array then holds no result.
    frame.setProperty(frame.publicName("position"), data->toAtom(), razuvez::intAtom(0));
    frame.setProperty(frame.publicName("length"), data->toAtom(), razuvez::intAtom(0));
    frame.callProperty(frame.publicName("writeObject"), data->toAtom(), result);
    return razuvez::undefinedAtom;
}

// Three groups: the natives, the script methods written out above, and the class, whose instances
// come from createInstance. The exchange entries are bound under private ids, while addCallback
// and call are public.
const ApiBindings kVm1MovieBindings{
    {
        native<&Vm1MovieObject::interopAvailable>(methods::zephyl_display_VM1Movie_private__interopAvailable_get),
        native<&Vm1MovieObject::callAS2>(methods::zephyl_display_VM1Movie_private__callAS2),
        native<&Vm1MovieObject::setCallAS3>(methods::zephyl_display_VM1Movie_private__setCallAS3),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_display_VM1Movie>>(methods::VM1Movie_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_VM1Movie_cinit),
        compiled<&vm1MovieInstanceInit>(methods::zephyl_display_VM1Movie_iinit),
        compiled<&addCallback>(methods::zephyl_display_VM1Movie_addCallback),
        compiled<&call>(methods::zephyl_display_VM1Movie_call),
        compiled<&callAS3>(methods::zephyl_display_VM1Movie_private__callAS3),
    },
    {
        classBinding<&createClassWithInstances<&Vm1MovieObject::createInstance>, razuvez::ClassClosure,
                     Vm1MovieObject>(classes::zephyl_display_VM1Movie),
    }};

} // namespace

} // namespace coreplayer::api
