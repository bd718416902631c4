// The call of a function the movie's own actions defined: its body runs
// in a context of its own, queued on that context's list for the action
// executor, with the arguments, registers and activation object its
// header asks for.

#include <algorithm>

#include "player/core/legacy/ArgumentsProperty.h"
#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/ScopeLink.h"
#include "player/core/legacy/ScriptClipObject.h"
#include "player/core/legacy/ScriptFunction.h"
#include "player/core/player/CorePlayer.h"
#include "player/swf/ActionContext.h"
#include "player/swf/ActionList.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"
#include "player/swf/SwfDataBlock.h"

namespace coreplayer {

namespace {

constexpr int32_t kFirstVersionWithCapturedTargets = 6;

// The clip nearest the front of a scope list.
ScriptThread* clipOfScope(ScopeLink* scope)
{
    for (ScopeLink* link = scope; link; link = link->next()) {
        ScriptObject* holder = link->holder();
        if (holder && !holder->isFinalized() && holder->scriptThread())
            return holder->scriptThread();
    }
    return nullptr;
}

// How many prototype steps lie from self up to holder; 0 when holder is
// not on self's chain.
int32_t levelsBetween(ScriptObject* self, ScriptObject* holder)
{
    int32_t levels = 0;
    for (ScriptObject* object = self; object && levels <= LegacyCalls::kMaxLookupSteps; object = object->proto()) {
        if (object == holder)
            return levels;
        ++levels;
    }
    return 0;
}

ScriptAtom clipNamed(CorePlayer& player, ScriptThread* clip, const char* path)
{
    ScriptThread* named = clip ? player.findTarget(clip->displayNode(), path) : nullptr;
    return named ? ScriptAtom::fromScriptThread(player, *named) : ScriptAtom::undefined();
}

} // namespace

bool LegacyCalls::queueBody(CorePlayer& player, const Call& call)
{
    ScriptFunction& function = *call.function;
    ScriptFunction::Header header;
    ScriptPlayer* movie = function.movie();
    TagDispatchHost* host = movie ? movie->tagHost() : nullptr;
    if (!host && call.movie && call.movie->movie())
        host = call.movie->movie()->tagHost();
    if (!host || !function.header(header)) {
        dropAndPushUndefined(player, call.count);
        return false;
    }
    const int32_t version = movie ? movie->swfVersion() : player.currentSwfVersion();
    ActionContextChain& chain = player.actionLists().contexts;
    ScriptValueStack& stack = chain.values();
    auto* context = new (player.gc(), ActionContext::kAllocFlags) ActionContext(chain, call.count);
    context->setActionList(ActionList::create(player.gc()), true);
    context->setSwfVersion(uint8_t(version));
    chain.push(context);

    // Code of SWF 6 on resolves along the scope it was defined in; older
    // code along its target clip and the global object.
    ScriptObject* activation = ScriptObject::create(player, 0);
    activation->setActivation(true);
    ScopeLink* captured = function.capturedScope();
    ScriptThread* target = nullptr;
    ScopeLink* scope = nullptr;
    if (version >= kFirstVersionWithCapturedTargets) {
        target = clipOfScope(captured);
        if (!target)
            target = call.movie;
        scope = ScopeLink::prepend(activation, captured, nullptr, 0);
    } else {
        target = call.thisValue.scriptThread();
        if (!target)
            target = call.movie;
        if (!target)
            target = clipOfScope(captured);
        ScopeLink* tail = nullptr;
        if (ScriptObject* global = LegacyGlobalObject::current(player))
            tail = ScopeLink::prepend(global, nullptr, nullptr, 0);
        if (target)
            tail = ScopeLink::prepend(ScriptClipObject::forThread(player, *target), tail, nullptr, 0);
        scope = ScopeLink::prepend(activation, tail, nullptr, 0);
    }
    context->setScope(scope);
    context->setTarget(target);

    if (header.registerCount)
        context->takeRegisters(header.registerCount);
    ScriptValueStack& registers = chain.registers();
    const uint16_t flags = header.flags;
    const ScriptAtom thisValue = call.thisValue;
    if (!(flags & (ScriptFunction::kSuppressThis | ScriptFunction::kPreloadThis)))
        activation->setVariable(player.internAtom("this"), thisValue, 0);
    if (!(flags & (ScriptFunction::kPreloadArguments | ScriptFunction::kSuppressArguments)))
        activation->addArgumentsProperty();

    // The first argument lies on top.
    ScriptValueStack& slots = chain.arguments();
    const int32_t first = context->argumentIndex();
    for (int32_t i = 0; i < call.count; ++i)
        slots.at(first + i) = stack.pop();
    for (size_t i = 0; i < header.parameters.size(); ++i) {
        const ScriptFunction::Parameter& parameter = header.parameters[i];
        const ScriptAtom value = int32_t(i) < call.count ? slots.at(first + int32_t(i)) : ScriptAtom::undefined();
        // A register the header did not ask for is no place to write: the
        // parameter is a variable then.
        if (parameter.reg && parameter.reg < header.registerCount)
            registers.at(context->registerIndex() + parameter.reg) = value;
        else
            activation->setVariable(player.internAtom(parameter.name), value, 0);
    }

    // super of a method starts above the object the method was found on.
    ScriptObject* super = nullptr;
    ScriptObject* self = thisValue.toObject(true);
    if (version >= kFirstVersionWithCapturedTargets && self && !(flags & ScriptFunction::kSuppressSuper)) {
        super = ScriptObject::makeSuperReference(player, self);
        for (int32_t level = levelsBetween(self, call.foundIn); level > 0; --level)
            super = ScriptObject::makeSuperReference(player, super);
        if (!(flags & ScriptFunction::kPreloadSuper))
            activation->setVariable(player.internAtom("super"), super->toAtom(), 0);
    }

    int32_t next = 1;
    const auto preload = [&](uint16_t bit) { return (flags & bit) && next < header.registerCount; };
    const auto store = [&](ScriptAtom value) { registers.at(context->registerIndex() + next++) = value; };
    if (preload(ScriptFunction::kPreloadThis))
        store(thisValue);
    if (preload(ScriptFunction::kPreloadArguments)) {
        const ScriptAtom arguments = argumentsOfContext(player, context, &function);
        context->holdRegisterValue(arguments);
        store(arguments);
    }
    if (preload(ScriptFunction::kPreloadSuper)) {
        if (super)
            context->holdRegisterValue(super->toAtom());
        store(super ? super->toAtom() : ScriptAtom::undefined());
    }
    if (preload(ScriptFunction::kPreloadRoot))
        store(clipNamed(player, target, "_root"));
    if (preload(ScriptFunction::kPreloadParent))
        store(clipNamed(player, target, "_parent"));
    if (preload(ScriptFunction::kPreloadGlobal)) {
        ScriptObject* global = LegacyGlobalObject::current(player);
        store(global ? global->toAtom() : ScriptAtom::undefined());
    }

    ActionList::Queued body;
    body.actions = function.data()->data + header.bodyPosition;
    body.filePosition = header.bodyPosition;
    body.target = target;
    body.context = function.securityContext();
    body.length = std::min<int32_t>(function.storedLength(), header.codeSize);
    context->actionList()->queueActions(*host, body);
    if (!context->actionList()->head()) {
        // Refused without a security context: nothing will return a value.
        chain.pop(false);
        stack.push(ScriptAtom::undefined());
        return false;
    }
    context->setCalledMark(call.construct ? ActionContext::kConstructed : ActionContext::kCalled);
    if (call.construct)
        stack.push(thisValue);
    return true;
}

} // namespace coreplayer
