/*
 * Builds the script-visible array of a call's arguments and serves reads and writes of the
 * arguments property on an activation object. The array is made by the first read that finds the
 * stored value undefined and is then stored in the activation, so later reads return that array
 * until script overwrites it.
 */
#include "player/core/legacy/ArgumentsProperty.h"

#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/swf/ActionContext.h"

namespace coreplayer {

namespace {

constexpr uint64_t kReadArguments = 0;
// The player's fixed name "arguments" (PlayerNames).
constexpr int32_t kArgumentsName = 19;

} // namespace

ScriptAtom argumentsOfContext(CorePlayer& player, ActionContext* context, ScriptObject* callee)
{
    ActionContextChain& chain = player.actionLists().contexts;
    // No context or a negative index gives a count of 0 and an empty array. With first 4 and count
    // 2, entries 4 and 5 are pushed in that order.
    const int32_t first = context ? context->argumentIndex() : -1;
    const int32_t count = first >= 0 ? context->argumentCount() : 0;
    const ScriptAtom array = player.makeArguments(callee, nullptr, 0);
    ScriptObject* arguments = array.asObject();
    for (int32_t i = 0; arguments && i < count; ++i)
        arguments->push(chain.arguments().at(first + i), 0);
    return array;
}

void argumentsPropertyNative(NativeCallInfo* call)
{
    ScriptObject* activation = call->thisValue.toObject();
    if (!activation)
        return;
    CorePlayer& player = *call->player;
    const ScriptAtom name = player.names().nameAtom(kArgumentsName);
    ScriptVariable* record = activation->findVariableByMovie(name);
    if (!record)
        return;
    // A method index other than 0 is a write; without an argument it leaves the stored value
    // alone.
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
    const ScriptAtom made = argumentsOfContext(player, player.actionLists().contexts.current(), nullptr);
    // Making the array may have moved the activation's table.
    if (ScriptVariable* again = activation->findVariableByMovie(name))
        activation->storeValue(again, made);
    call->result = made;
}

} // namespace coreplayer
