#include "player/core/legacy/ObjectNatives.h"

#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerNames.h"

namespace coreplayer {

namespace {

// A text or name argument as the interned name of its text.
ScriptAtom nameArgument(CorePlayer& player, ScriptAtom value)
{
    return value.isText() ? player.names().nameAtomOf(value.seen()) : ScriptAtom::undefined();
}

void watch(NativeCallInfo* call, ScriptObject* self)
{
    call->result = ScriptAtom::fromBool(false);
    if (call->argc < 2)
        return;
    const ScriptAtom data = call->argc > 2 ? call->args[2] : ScriptAtom::undefined();
    call->result = ScriptAtom::fromBool(self->watch(nameArgument(*call->player, call->args[0]), call->args[1], data) == 1);
}

void unwatch(NativeCallInfo* call, ScriptObject* self)
{
    call->result = ScriptAtom::fromBool(call->argc >= 1 && self->unwatch(nameArgument(*call->player, call->args[0])) == 1);
}

void addProperty(NativeCallInfo* call, ScriptObject* self)
{
    call->result = ScriptAtom::fromBool(false);
    if (call->argc < 3)
        return;
    const ScriptAtom name = nameArgument(*call->player, call->args[0]);
    call->result = ScriptAtom::fromBool(self->addProperty(name, call->args[1], call->args[2], 0) == 1);
}

// With new the fresh object is the answer; called, an object argument
// answers itself and anything else makes a new Object.
void construct(NativeCallInfo* call)
{
    if (call->isConstruct && call->thisValue.toObject()) {
        call->result = call->thisValue;
        return;
    }
    if (call->argc > 0 && call->args[0].toObject()) {
        call->result = call->args[0];
        return;
    }
    call->result = ScriptAtom::newObject(*call->player);
}

} // namespace

void ObjectNatives::dispatch(NativeCallInfo* call)
{
    if (call->methodIndex == kConstructor) {
        construct(call);
        return;
    }
    ScriptObject* self = call->thisValue.toObject();
    if (!self)
        return;
    switch (call->methodIndex) {
    case kWatch:
        watch(call, self);
        break;
    case kUnwatch:
        unwatch(call, self);
        break;
    case kAddProperty:
        addProperty(call, self);
        break;
    default:
        break;
    }
}

} // namespace coreplayer
