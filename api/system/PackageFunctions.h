#pragma once

// The natives of the functions the API library defines outside any class:
// the player clock, trace output, multi-byte URL escaping, secure random
// bytes and the debugging, authoring and profiling hooks.

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {
class ByteArrayObject;
class MethodEnv;
class String;
class VmObject;
} // namespace razuvez

namespace coreplayer::api {

class PackageFunctions {
public:
    // The only issue number watson answers.
    static constexpr int32_t kWatsonIssue = 3109405;
    static constexpr uint32_t kMostRandomBytes = 1024;

    // Milliseconds since the caller's toplevel started, wrapped to an int.
    static int32_t getTimer(razuvez::VmObject* global, razuvez::MethodEnv* env);
    // The arguments as strings, one space apart, as one line of trace output.
    static void trace(razuvez::VmObject* global, const razuvez::Atom* arguments, int32_t count,
                      razuvez::MethodEnv* env);
    static bool watson(razuvez::VmObject* global, int32_t issue, razuvez::MethodEnv* env);
    // Null reads as "null".
    static razuvez::String* escapeMultiByte(razuvez::VmObject* global, razuvez::String* value,
                                            razuvez::MethodEnv* env);
    static razuvez::String* unescapeMultiByte(razuvez::VmObject* global, razuvez::String* value,
                                              razuvez::MethodEnv* env);
    // Null for 0; Error 2004 above kMostRandomBytes or when the source has no
    // buffer, 3699 when its generator fails.
    static razuvez::ByteArrayObject* generateRandomBytes(razuvez::VmObject* global, uint32_t length,
                                                         razuvez::MethodEnv* env);
    static void enterDebugger(razuvez::VmObject* global, razuvez::MethodEnv* env);
    // The authoring tool's commands: IllegalOperationError 2013 here.
    static razuvez::String* authoringExecute(razuvez::VmObject* global, razuvez::String* command,
                                             razuvez::MethodEnv* env);
    static void authoringEndCommand(razuvez::VmObject* global, bool ok, razuvez::String* result,
                                    razuvez::MethodEnv* env);
    // The definition of the qualified name in the calling code's domain;
    // null outside script.
    static razuvez::Atom getDefinitionByName(razuvez::VmObject* global, razuvez::String* name,
                                             razuvez::MethodEnv* env);
    // The alias registered for the value's class, else, for a class, for
    // the class of its instances; null for none, the empty alias included.
    static razuvez::String* getAliasName(razuvez::VmObject* global, razuvez::Atom value, razuvez::MethodEnv* env);
    static void profile(razuvez::VmObject* global, bool on, razuvez::MethodEnv* env);
    // Every display list outlines its redraws in the colour, made opaque;
    // turning the outlines off redraws every stage.
    static void showRedrawRegions(razuvez::VmObject* global, bool on, uint32_t color, razuvez::MethodEnv* env);
};

} // namespace coreplayer::api
