#include "player/core/legacy/ArgumentsProperty.h"

#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/swf/ActionContext.h"

namespace coreplayer {

namespace {

constexpr uint64_t kReadArguments = 0;

// The running context's arguments as an array: its slots pushed on the
// value stack, the first on top, for the player's maker of arguments.
ScriptAtom argumentsOfRunningContext(CorePlayer& player)
{
    ActionContextChain& chain = player.actionLists().contexts;
    ActionContext* context = chain.current();
    const int32_t first = context ? context->argumentIndex() : -1;
    const int32_t count = first >= 0 ? context->argumentCount() : 0;
    ScriptValueStack& values = chain.values();
    for (int32_t i = count - 1; i >= 0; --i)
        values.push(chain.arguments().at(first + i));
    const ScriptAtom array = player.makeArguments(nullptr, nullptr, count);
    values.release(count);
    return array;
}

} // namespace

void argumentsPropertyNative(NativeCallInfo* call)
{
    ScriptObject* activation = call->thisValue.toObject();
    if (!activation)
        return;
    CorePlayer& player = *call->player;
    ScriptVariable* record = activation->findVariableByMovie(player.internAtom("arguments"));
    if (!record)
        return;
    if (call->methodIndex != kReadArguments) {
        if (call->argc > 0)
            activation->storeValue(record, call->args[0]);
        return;
    }
    const ScriptAtom held = record->value.seen();
    if (!held.isUndefined()) {
        call->result = held;
        return;
    }
    const ScriptAtom made = argumentsOfRunningContext(player);
    // Making the array may have moved the activation's table.
    if (ScriptVariable* again = activation->findVariableByMovie(player.internAtom("arguments")))
        activation->storeValue(again, made);
    call->result = made;
}

} // namespace coreplayer
