#pragma once

// The record every native method of the older engine receives: who calls,
// the arguments, whether it constructs, the result slot (undefined on
// entry), the receiver, the method index (the called function's native
// data) and the called function object. Dispatchers never keep args.

#include <cstdint>

#include "player/core/player/ScriptAtom.h"

namespace coreplayer {

class CorePlayer;
class ScriptObject;
class ScriptPlayer;

struct NativeCallInfo {
    CorePlayer* player;
    ScriptPlayer* movie;
    int32_t argc;
    ScriptAtom* args;
    uint8_t isConstruct;
    ScriptAtom result;
    ScriptAtom thisValue;
    uint64_t methodIndex;
    uint64_t reserved;
    ScriptObject* function;
};

} // namespace coreplayer
