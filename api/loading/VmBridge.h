#pragma once

// Script values to and from the older script engine, for the classes that
// wrap one of its objects (OwnedEventDispatcherObject): converted by
// reference or deeply (shared parts stay shared, cycles end), the wrapped
// object's native methods invoked, and script callbacks run for the engine.

#include <cstdint>

#include "player/core/player/ScriptAtom.h"
#include "vm/core/Atom.h"

namespace TVgc {
class PointerTable;
}

namespace razuvez {
class ArrayObject;
class Toplevel;
class VmCore;
} // namespace razuvez

namespace coreplayer {
class CorePlayer;
class ScriptObject;
struct NativeCallInfo;
} // namespace coreplayer

namespace coreplayer::api {

class OwnedEventDispatcherObject;

class VmBridge {
public:
    // Argument arrays up to this many entries live on the machine stack.
    static constexpr int32_t kStackArguments = 500;
    // An argument array this long would not fit the heap's objects.
    static constexpr uint32_t kTooManyArguments = 1u << 29;

    // With a visited table the conversion is deep, else by reference. Deep
    // nesting ends in StackOverflowError 1023.
    static ScriptAtom toCoreValue(razuvez::Toplevel* toplevel, razuvez::Atom value, TVgc::PointerTable* visited);
    // Deep, with a visited table of its own.
    static razuvez::Atom toScriptValue(razuvez::Toplevel* toplevel, ScriptAtom value);
    // Numbers, strings, booleans and null; anything else is undefined.
    static razuvez::Atom primitiveToScriptValue(razuvez::VmCore* core, ScriptAtom value);

    // Deep when the object copies its values, else by reference.
    static ScriptAtom outgoingValue(OwnedEventDispatcherObject* object, razuvez::Atom value);
    static razuvez::Atom incomingValue(OwnedEventDispatcherObject* object, ScriptAtom value);

    // The wrapped object's native method of that number; undefined without
    // a wrapped object.
    static razuvez::Atom invoke(OwnedEventDispatcherObject* object, uint32_t method, const razuvez::Atom* arguments,
                                int32_t count);
    // The array's elements as the arguments; MemoryError 1000 for a length
    // of 2^29 or more.
    static razuvez::Atom invokeWithArgsArray(OwnedEventDispatcherObject* object, uint32_t method,
                                             razuvez::ArrayObject* arguments);
    // As invoke, with a last argument already in the engine's form unless
    // it is undefined.
    static razuvez::Atom invokeWithLastArgument(OwnedEventDispatcherObject* object, uint32_t method,
                                                const razuvez::Atom* arguments, int32_t count, ScriptAtom last);
    // Nothing without a wrapped object.
    static void setCoreProperty(OwnedEventDispatcherObject* object, razuvez::String* name, razuvez::Atom value);

    // The engine calls the receiver's (the object's, without one) public
    // method. False, with no event, when there is none; false after an
    // "asyncError" 2095 when it raised. The result slot, when given, gets
    // the answer in the engine's form.
    static bool callScriptMethod(OwnedEventDispatcherObject* object, const char* name, const ScriptAtom* arguments,
                                 int32_t count, razuvez::Atom receiver, ScriptAtom* result);

    // The wrapped object made by the engine: its constructor of that name
    // on the running sandbox's global (or on the global's object named
    // holder, when the global holds one) run with the arguments; the
    // object stays without one when the constructor gave no object.
    static void constructCoreObject(OwnedEventDispatcherObject* object, const char* constructorName,
                                    int32_t nativeClassId, const razuvez::Atom* arguments, int32_t count,
                                    const char* holder);

    // The native run on the engine's object, in the object's sandbox, with
    // the context word as its method index and the flags as its construct
    // mark; the native's result.
    static ScriptAtom invokeCoreMethod(CorePlayer& player, void (*native)(NativeCallInfo*), ScriptObject* coreObject,
                                       ScriptAtom* arguments, int32_t count, uint64_t contextWord, uint8_t flags);

    // An extra member of a status event's info: a name (null ends the
    // list) and a script value.
    struct StatusExtra {
        const char* name;
        razuvez::Atom value;
    };
    // A NetStatusEvent "netStatus" on the object; true when a listener
    // prevented its default. Its info is the engine's info object converted
    // (false, with no event, when that is no object), else a new object of
    // "code", "level", the extras, then "description" and "details" when
    // given. Whatever a listener throws, a plain value too, is reported by
    // the raise; an error while the info is built is reported as the
    // object's uncaught error and answers false.
    static bool dispatchNetStatus(OwnedEventDispatcherObject* object, const char* code, const char* level,
                                  const char* description, const char* details, const ScriptAtom* info,
                                  const StatusExtra* extras, bool cancelable);

private:
    static razuvez::Atom newStatusInfo(razuvez::Toplevel* toplevel, const char* code, const char* level,
                                       const char* description, const char* details, const StatusExtra* extras);
    static ScriptAtom invokeConverted(OwnedEventDispatcherObject* object, uint32_t method, const razuvez::Atom* arguments,
                                      int32_t count, ScriptAtom* converted, const ScriptAtom* last);
};

} // namespace coreplayer::api
