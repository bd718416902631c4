#include "player/core/legacy/ObjectNatives.h"

#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptValueText.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerNames.h"
#include "player/swf/ScriptValueStack.h"
#include "vm/gc/GC.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

// Listeners are read from the live list before SWF 7 and from a copy after.
constexpr int32_t kSnapshotFrom = 7;

bool present(const NativeCallInfo& call, int32_t index)
{
    return call.argc > index;
}

// A text or name argument as the interned name of its text.
ScriptAtom nameArgument(CorePlayer& player, ScriptAtom value)
{
    return value.isText() ? player.names().nameAtomOf(value.seen()) : ScriptAtom::undefined();
}

// ---- Arguments converted before dispatch ----------------------------------------------

void toStringValue(NativeCallInfo& call, int32_t index)
{
    if (present(call, index) && !call.args[index].seen().isText())
        call.args[index].assign(ScriptAtom::fromString(valueText(*call.player, call.args[index])));
}

void objectToText(NativeCallInfo& call, int32_t index)
{
    if (present(call, index) && call.args[index].seen().asObject())
        call.args[index].assign(ScriptAtom::fromString(valueText(*call.player, call.args[index])));
}

void convertArguments(NativeCallInfo& call)
{
    switch (call.methodIndex) {
    case ObjectNatives::kWatch:
    case ObjectNatives::kAddProperty:
    case ObjectNatives::kUnwatch:
    case ObjectNatives::kBroadcastMessage:
        toStringValue(call, 0);
        break;
    case ObjectNatives::kHasOwnProperty:
    case ObjectNatives::kIsPropertyEnumerable:
        objectToText(call, 0);
        break;
    default:
        break;
    }
}

// ---- Variables and accessors -----------------------------------------------------------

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

// The object's own variable of the name, by the running code's case rule.
ScriptVariable* ownVariable(NativeCallInfo* call, ScriptObject* self)
{
    if (!present(*call, 0))
        return nullptr;
    CorePlayer& player = *call->player;
    const ScriptAtom name = nameArgument(player, ScriptAtom::fromString(valueText(player, call->args[0])));
    return name.isNonEmptyName() ? self->findVariableByMovie(name) : nullptr;
}

// A variable stored by script is its own; one the class put there and
// script has not written since still carries the cleared-on-store bit.
void hasOwnProperty(NativeCallInfo* call, ScriptObject* self)
{
    ScriptVariable* record = ownVariable(call, self);
    call->result = ScriptAtom::fromBool(record && !(record->flags() & ScriptVariable::kClearedOnStore));
}

void isPropertyEnumerable(NativeCallInfo* call, ScriptObject* self)
{
    ScriptVariable* record = ownVariable(call, self);
    call->result = ScriptAtom::fromBool(record && !(record->flags() & ScriptVariable::kDontEnum));
}

// Whether self lies on the argument's prototype chain, within the steps a
// lookup takes.
void isPrototypeOf(NativeCallInfo* call, ScriptObject* self)
{
    call->result = ScriptAtom::fromBool(false);
    ScriptObject* object = present(*call, 0) ? call->args[0].toObject() : nullptr;
    int32_t steps = 0;
    for (ScriptObject* link = object ? object->getPrototype() : nullptr; link && steps < LegacyCalls::kMaxLookupSteps;
         link = link->getPrototype(), ++steps) {
        if (link == self) {
            call->result = ScriptAtom::fromBool(true);
            return;
        }
    }
}

// ---- The constructor -------------------------------------------------------------------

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

// ---- Calling, applying and broadcasting ---------------------------------------------------

ScriptValueStack& valueStack(CorePlayer& player)
{
    return player.actionLists().contexts.values();
}

// The function self on the first argument, or on the global object when
// that is none, with count arguments already on the value stack; the call's
// value into the result.
void invoke(NativeCallInfo* call, ScriptObject* function, int32_t count)
{
    CorePlayer& player = *call->player;
    ScriptObject* target = present(*call, 0) ? call->args[0].toObject() : nullptr;
    if (!target)
        target = LegacyGlobalObject::current(player);
    if (target && !LegacyCalls::canAccessObject(player, target, 1)) {
        valueStack(player).release(count);
        return;
    }
    LegacyCalls::callFunction(player, target, ScriptAtom::undefined(), count, false, function);
    call->result = valueStack(player).pop();
}

void callWith(NativeCallInfo* call, ScriptObject* function)
{
    ScriptValueStack& stack = valueStack(*call->player);
    int32_t count = 0;
    for (int32_t i = call->argc - 1; i >= 1; --i, ++count)
        stack.push(call->args[i]);
    invoke(call, function, count);
}

void applyWith(NativeCallInfo* call, ScriptObject* function)
{
    ScriptValueStack& stack = valueStack(*call->player);
    ScriptObject* list = present(*call, 1) ? call->args[1].toObject() : nullptr;
    const int32_t length = list ? list->getLength() : 0;
    for (int32_t i = length - 1; i >= 0; --i)
        stack.push(list->getAt(i));
    invoke(call, function, length);
}

// One listener's method of the event's name, with the extra arguments.
bool callListener(NativeCallInfo* call, ScriptAtom listener, ScriptAtom event)
{
    CorePlayer& player = *call->player;
    ScriptObject* object = listener.toObject();
    if (!object)
        return false;
    ScriptValueStack& stack = valueStack(player);
    for (int32_t i = call->argc - 1; i >= 1; --i)
        stack.push(call->args[i]);
    LegacyCalls::callFunction(player, object, event, call->argc - 1, false, nullptr);
    player.debuggerSafePoint(CorePlayer::kSafePointAfterOlderEngineCall);
    stack.pop();
    return true;
}

// A class for a clip symbol: a function registers it, undefined or null
// removes the symbol's class, anything else is refused.
void registerClassForSymbol(NativeCallInfo* call)
{
    const ScriptAtom classValue = call->argc >= 2 ? call->args[1].seen() : ScriptAtom::undefined();
    ScriptObject* classObject = classValue.isEmpty() ? nullptr : classValue.asObject();
    if (call->argc < 2 || (!classValue.isEmpty() && !(classObject && classObject->isFunction()))) {
        call->result = ScriptAtom::fromBool(false);
        return;
    }
    CorePlayer& player = *call->player;
    char* name = LegacyConversions::valueToCString(player, call->args[0]);
    call->result = ScriptAtom::fromBool(name && player.registerClass(name, classObject));
    TVgc::systemFree(name);
}

// From SWF 7 the listeners are copied first, onto the collector's scratch
// stack, which keeps them alive: a listener removed meanwhile still hears
// this round, and one added hears the next.
void broadcastMessage(NativeCallInfo* call, ScriptObject* self)
{
    CorePlayer& player = *call->player;
    if (!present(*call, 0))
        return;
    const ScriptAtom event = nameArgument(player, call->args[0]);
    ScriptAtom found = ScriptAtom::undefined();
    if (!event.isNonEmptyName()
        || !LegacyCalls::getVariable(player, self, player.internAtom("_listeners"), found, 0))
        return;
    ScriptObject* listeners = found.toObject();
    if (!listeners)
        return;
    const int32_t count = listeners->getLength();
    bool called = false;
    if (player.currentSwfVersion() < kSnapshotFrom || count <= 0) {
        for (int32_t i = 0; i < count; ++i)
            called |= callListener(call, listeners->getAt(i), event);
    } else {
        TVgc::ScratchMark mark;
        auto* copies = static_cast<ScriptAtom*>(player.gc()->stackAllocPush(size_t(count) * sizeof(ScriptAtom), mark));
        for (int32_t i = 0; i < count; ++i)
            copies[i] = listeners->getAt(i);
        for (int32_t i = 0; i < count; ++i)
            called |= callListener(call, copies[i], event);
        player.gc()->stackAllocPop(mark);
    }
    if (called)
        call->result = ScriptAtom::fromBool(true);
}

} // namespace

void ObjectNatives::dispatch(NativeCallInfo* call)
{
    if (call->methodIndex == kConstructor) {
        construct(call);
        return;
    }
    convertArguments(*call);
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
    case kValueOf:
        call->result = call->thisValue;
        break;
    case kToString:
        call->result = ScriptAtom::fromUtf8(*call->player, self->isFunction() ? "[type Function]" : "[object Object]",
                                            call->player->currentSwfVersion());
        break;
    case kHasOwnProperty:
        hasOwnProperty(call, self);
        break;
    case kIsPrototypeOf:
        isPrototypeOf(call, self);
        break;
    case kIsPropertyEnumerable:
        isPropertyEnumerable(call, self);
        break;
    case kCall:
        if (self->isFunction())
            callWith(call, self);
        break;
    case kApply:
        if (self->isFunction())
            applyWith(call, self);
        break;
    case kRegisterClass:
        registerClassForSymbol(call);
        break;
    case kBroadcastMessage:
        broadcastMessage(call, self);
        break;
    default:
        break;
    }
}

} // namespace coreplayer
