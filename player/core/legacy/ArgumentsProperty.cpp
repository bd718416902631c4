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

// The running context's arguments as an array, read from the chain's
// argument slots.
ScriptAtom argumentsOfRunningContext(CorePlayer& player)
{
    ActionContextChain& chain = player.actionLists().contexts;
    ActionContext* context = chain.current();
    const int32_t first = context ? context->argumentIndex() : -1;
    const int32_t count = first >= 0 ? context->argumentCount() : 0;
    const ScriptAtom array = player.makeArguments(nullptr, nullptr, 0);
    ScriptObject* arguments = array.asObject();
    for (int32_t i = 0; arguments && i < count; ++i)
        arguments->push(chain.arguments().at(first + i), 0);
    return array;
}

} // namespace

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
    if (ScriptVariable* again = activation->findVariableByMovie(name))
        activation->storeValue(again, made);
    call->result = made;
}

} // namespace coreplayer
