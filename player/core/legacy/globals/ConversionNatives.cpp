#include "player/core/legacy/globals/ConversionNatives.h"

#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NumberNatives.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptValueText.h"
#include "player/core/player/CorePlayer.h"
#include "player/swf/ScriptValueStack.h"

namespace coreplayer {

namespace {

// The global class that wraps a primitive of the value's kind; null for
// values that are their own object or none.
const char* wrappingClass(ScriptAtom value)
{
    value = value.seen();
    if (value.isText())
        return "String";
    if (value.valueKind() == ScriptAtom::kBooleanKind)
        return "Boolean";
    if (value.isNumeric())
        return "Number";
    return nullptr;
}

// A new object of the global class with the value as its one argument;
// undefined when the global has no such class.
ScriptAtom wrapped(CorePlayer& player, ScriptAtom value, const char* className)
{
    ScriptObject* global = LegacyGlobalObject::current(player);
    if (!global)
        return ScriptAtom::undefined();
    ScriptValueStack& stack = player.actionLists().contexts.values();
    stack.push(value);
    LegacyCalls::callFunction(player, global, player.internAtom(className), 1, true, nullptr);
    return stack.pop();
}

} // namespace

void ConversionNatives::dispatch(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    if (call->methodIndex == kRadixText) {
        call->result = NumberNatives::textByRadix(player, LegacyConversions::valueToNumber(player, call->thisValue), *call);
        return;
    }
    if (call->argc != 1)
        return;
    const ScriptAtom value = call->args[0];
    switch (call->methodIndex) {
    case kString:
        call->result = ScriptAtom::fromString(valueText(player, value));
        break;
    case kNumber:
        call->result = ScriptAtom::fromDouble(player, LegacyConversions::valueToNumber(player, value));
        break;
    case kBoolean:
        call->result = ScriptAtom::fromBool(LegacyConversions::valueToBoolean(player, value));
        break;
    case kObject:
        if (const char* className = wrappingClass(value))
            call->result = wrapped(player, value, className);
        else
            call->result = value;
        break;
    default:
        break;
    }
}

} // namespace coreplayer
