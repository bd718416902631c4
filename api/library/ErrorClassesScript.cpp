// The script half of StackOverflowError, ScriptTimeoutError,
// InvalidSWFError and PermissionError: plain subclasses of Error whose
// prototypes carry their class names, so that an error's name and printed
// form say which it is. PermissionError prints its message alone.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/ErrorObject.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;

// Pairs a class of the block with the text its prototype gets as its name property.
struct NamedClass {
    uint32_t classIndex;
    const char* name;
};

// The script initialiser below walks this table by index with a literal count of 3, for its local
// array as well as for both loops. A fourth entry would be neither defined nor named until those
// three places change too.
constexpr NamedClass kErrorClasses[] = {
    {classes::zephyl_errors_StackOverflowError, "StackOverflowError"},
    {classes::zephyl_errors_ScriptTimeoutError, "ScriptTimeoutError"},
    {classes::zephyl_errors_InvalidSWFError, "InvalidSWFError"},
};

// Works in two passes: all classes are defined first, and their prototypes are named afterwards.
// The global goes on the scope stack before the first definition, as in classesScriptInit.
Atom errorClassesScriptInit(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom global = receiver->toAtom();
    frame.pushScope(global);
    Atom classObjects[3];
    for (size_t i = 0; i < 3; ++i)
        classObjects[i] = defineClass(frame, global, kErrorClasses[i].classIndex);
    // The position links both arrays: for i = 1 the class object made from the second table entry
    // gets "ScriptTimeoutError" on its prototype.
    for (size_t i = 0; i < 3; ++i) {
        const Atom prototype = static_cast<razuvez::ClassClosure*>(razuvez::atomObject(classObjects[i]))->prototype()->toAtom();
        frame.setProperty(frame.publicName("name"), prototype, frame.core()->internCString(kErrorClasses[i].name)->toAtom());
    }
    return razuvez::undefinedAtom;
}

// The same steps for a single class in a script of its own. The name has to be on the prototype
// before an error is constructed, because errorInstanceInit reads it from there.
Atom permissionErrorScriptInit(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom global = receiver->toAtom();
    frame.pushScope(global);
    const Atom classObject = defineClass(frame, global, classes::zephyl_errors_PermissionError);
    const Atom prototype = static_cast<razuvez::ClassClosure*>(razuvez::atomObject(classObject))->prototype()->toAtom();
    frame.setProperty(frame.publicName("name"), prototype, frame.core()->internCString("PermissionError")->toAtom());
    return razuvez::undefinedAtom;
}

// The message alone in quotes: the id is left to errorID.
razuvez::String* permissionErrorToString(razuvez::ErrorObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    razuvez::VmCore* core = frame.core();
    // The message passes through the frame's string conversion, as it is a script value and need
    // not be a string. With the message "no access" the result is PermissionError: 'no access'.
    razuvez::String* text = core->concatStrings(core->internCString("PermissionError: '"), frame.toString(self->message()));
    return core->concatStrings(text, core->internCString("'"));
}

// Error's constructor names the error after Error's prototype; each class
// then names it after its own.
template <uint32_t ClassIndex>
Atom errorInstanceInit(razuvez::ErrorObject* self, razuvez::String* message, int32_t id, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // This has to come before setName: run afterwards, the base constructor would replace the name
    // with that of Error's prototype.
    constructSuper(env, self->toAtom(), {frame.toAtom(message), frame.toAtom(id)});
    // The class comes from the template argument and not from the receiver, so an instance of a
    // script subclass also starts with this class's name. The property is read at each
    // construction, so a name changed on the prototype shows in errors made later.
    auto* ownClass = static_cast<razuvez::ClassClosure*>(PlayerToplevel::from(frame.toplevel())->apiClass(ClassIndex));
    self->setName(frame.getProperty(frame.publicName("name"), ownClass->prototype()->toAtom()));
    return razuvez::undefinedAtom;
}

// The first three classes share one script initialiser, while PermissionError has its own. It is
// also the one class here with a toString entry.
const ApiBindings kErrorClassBindings{
    {},
    {
        razuvez::builtin::compiled<&errorClassesScriptInit>(methods::ErrorClasses_as_init),
        razuvez::builtin::compiled<&emptyClassInit>(methods::zephyl_errors_StackOverflowError_cinit),
        razuvez::builtin::compiled<&emptyClassInit>(methods::zephyl_errors_ScriptTimeoutError_cinit),
        razuvez::builtin::compiled<&emptyClassInit>(methods::zephyl_errors_InvalidSWFError_cinit),
        razuvez::builtin::compiled<&errorInstanceInit<classes::zephyl_errors_StackOverflowError>>(methods::zephyl_errors_StackOverflowError_iinit),
        razuvez::builtin::compiled<&errorInstanceInit<classes::zephyl_errors_ScriptTimeoutError>>(methods::zephyl_errors_ScriptTimeoutError_iinit),
        razuvez::builtin::compiled<&errorInstanceInit<classes::zephyl_errors_InvalidSWFError>>(methods::zephyl_errors_InvalidSWFError_iinit),
        razuvez::builtin::compiled<&permissionErrorScriptInit>(methods::PermissionError_as_init),
        razuvez::builtin::compiled<&emptyClassInit>(methods::zephyl_errors_PermissionError_cinit),
        razuvez::builtin::compiled<&errorInstanceInit<classes::zephyl_errors_PermissionError>>(methods::zephyl_errors_PermissionError_iinit),
        razuvez::builtin::compiled<&permissionErrorToString>(methods::zephyl_errors_PermissionError_toString),
    }};

} // namespace

} // namespace coreplayer::api
