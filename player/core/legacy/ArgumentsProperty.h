#pragma once

// The native behind "arguments" of an activation object: method 0 reads
// it, making the arguments array of the running context's argument slots
// on the first read and keeping it in the variable; method 1 stores the
// value given, which later reads answer.

#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

class ActionContext;
class CorePlayer;
class ScriptObject;
struct NativeCallInfo;

void argumentsPropertyNative(NativeCallInfo* call);

// A new arguments array of the context's argument slots, its "callee" the
// function given (undefined without one).
ScriptAtom argumentsOfContext(CorePlayer& player, ActionContext* context, ScriptObject* callee);

} // namespace coreplayer
