#pragma once

// What the script halves of the API classes share: defining a class of the
// block on its script's global object, and the super call of a constructor.

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/Atom.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {
class ArrayObject;
class ByteArrayObject;
}

namespace coreplayer::api {

// The class object made by the class definition, stored in the global's
// slot of the class's own name. The base class is looked up as a global
// definition, so the script that defines it runs first when it has not.
razuvez::Atom defineClass(razuvez::CompiledFrame& frame, razuvez::Atom global, uint32_t classIndex);

// The initialiser of a script that defines the listed classes and nothing else.
void defineClasses(razuvez::CompiledFrame& frame, razuvez::Atom global, std::initializer_list<uint32_t> classIndices);

// The base class's constructor runs on the receiver with the arguments.
void constructSuper(razuvez::MethodEnv* env, razuvez::Atom receiver, std::initializer_list<razuvez::Atom> arguments);

// The body's answer, the cleanup run after it also when it raises (the
// error then goes on): for a native whose call script may re-enter.
template <typename Body, typename Cleanup>
razuvez::Atom runThenCleanUp(razuvez::VmCore* core, Body&& body, Cleanup&& cleanup)
{
    razuvez::TryFrame guard;
    guard.enter(core);
    guard.setKind(razuvez::TryFrame::kTransparent);
    if (setjmp(guard.jmpbuf()) == 0) {
        const razuvez::Atom value = body();
        guard.leave();
        cleanup();
        return value;
    }
    razuvez::ExceptionRecord* raised = core->currentException();
    guard.resumeInCatch();
    guard.leave();
    cleanup();
    core->raiseException(raised);
}

// The body inside the VM's exception frame: false, with the value it
// raised in thrown, when it failed; script's try and catch.
template <typename Body>
bool runCatching(razuvez::VmCore* core, Body&& body, razuvez::Atom& thrown)
{
    razuvez::TryFrame frame;
    frame.enter(core);
    if (setjmp(frame.jmpbuf()) == 0) {
        body();
        frame.leave();
        return true;
    }
    razuvez::ExceptionRecord* record = core->currentException();
    frame.resumeInCatch();
    frame.leave();
    thrown = record ? record->value() : razuvez::undefinedAtom;
    return false;
}

// The text with the five XML specials as their entities ("&quot;",
// "&amp;", "&apos;", "&lt;", "&gt;") appended to out; a null text adds
// nothing.
void appendXmlEscaped(std::u16string& out, razuvez::String* text);

// TypeError 2007 ("Parameter %1 must be non-null.") naming the parameter
// when the argument is null.
void requireArgument(const void* argument, const char* name, razuvez::MethodEnv* env);

// PermissionError 3800 ("This call requires %1 permission.") naming the
// feature unless the player's permission service holds the kind granted.
void requirePermission(int32_t kind, const char* feature, razuvez::MethodEnv* env);

// SecurityError 3205 ("Only application-sandbox content can access this
// feature.") unless the calling code is of the application's sandbox (or
// the runtime's, which the application's domain record can take) or the
// local-trusted one: the rule of the device classes.
void requireDeviceSandbox(razuvez::Toplevel* toplevel);

// The player's status of a device permission kind as the status text
// ("unknown", "granted", "denied"); a worker's player answers "denied".
razuvez::String* devicePermissionStatus(razuvez::Toplevel* toplevel, int32_t kind);

// PermissionError 3800 ("This call requires %1 permission.") naming the
// feature unless the player holds the kind's permission.
void requireDevicePermission(razuvez::Toplevel* toplevel, int32_t kind, const char* feature);

// True for an object of the API class or of a class extending it.
bool isApiInstance(razuvez::Atom value, uint32_t classId, razuvez::Toplevel* toplevel);

// True for an object of the builtin class or of a class extending it.
bool isBuiltinInstance(razuvez::Atom value, uint32_t classId, razuvez::Toplevel* toplevel);

// The array's elements, for a native that takes them as its arguments;
// MemoryError 1000 for a length of 2^29 or more. The array, held by the
// caller, keeps its elements alive meanwhile.
std::vector<razuvez::Atom> arrayArguments(razuvez::ArrayObject* arguments, razuvez::MethodEnv* env);

// A new empty ByteArray of the toplevel.
razuvez::ByteArrayObject* newByteArray(razuvez::Toplevel* toplevel);

// The environment the API class's instances run its method in (private ones
// included), for native work the player starts outside any call; slot, when
// given, becomes the method's place in the instances' table.
razuvez::MethodEnv* ownMethodEnv(razuvez::Toplevel* toplevel, uint32_t classId, uint32_t methodIndex,
                                 uint32_t* slot = nullptr);

// A method of the API class, private ones included, bound to the receiver:
// the closure script gets when it reads the method.
razuvez::VmObject* boundMethod(razuvez::Toplevel* toplevel, uint32_t classId, uint32_t methodIndex,
                               razuvez::Atom receiver);

// A class initialiser of a class without static state.
razuvez::Atom emptyClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env);

// A constructor that only runs its base's.
razuvez::Atom superOnlyInstanceInit(razuvez::VmObject* self, razuvez::MethodEnv* env);

// The class factory of a class whose instances carry a native part: the
// factory makes them, and subclasses inherit it.
template <razuvez::InstanceFactory Factory>
razuvez::ClassClosure* createClassWithInstances(razuvez::DispatchTable* classTable)
{
    classTable->instanceTable()->setInstanceFactory(Factory);
    const razuvez::Traits* classTraits = classTable->traits();
    auto* classObject = new (TVgc::GC::collectorOf(classTable), classTraits->totalSize() - sizeof(razuvez::ClassClosure))
        razuvez::ClassClosure(classTable);
    classObject->createPrototype();
    return classObject;
}

// A new instance of the class whose native part is Native, with room for
// the slots its script half adds.
template <typename Native>
Native* newNative(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        Native(table, classObject->prototype());
}

// A class constant of an integer value.
struct IntegerConstant {
    const char* name;
    int32_t value;
};

// A class initialiser that stores integer constants and nothing else.
template <const IntegerConstant* Constants, size_t Count>
razuvez::Atom integerConstantsClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    for (size_t i = 0; i < Count; ++i)
        frame.initProperty(frame.publicName(Constants[i].name), self->toAtom(), razuvez::intAtom(Constants[i].value));
    return razuvez::undefinedAtom;
}

template <uint32_t... ClassIndices>
razuvez::Atom classesScriptInit(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.pushScope(global->toAtom());
    defineClasses(frame, global->toAtom(), {ClassIndices...});
    return razuvez::undefinedAtom;
}

} // namespace coreplayer::api
