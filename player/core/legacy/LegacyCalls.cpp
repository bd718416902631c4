/*
 * Calls functions of the older engine and looks up variables on its objects. A call finds its
 * arguments on the value stack, the first on top; callFunction settles the callee and its this,
 * then hands a script body to queueBody or runs a native at once through callNative, which swaps
 * the arguments for one result. Method lookups go through getVariable, which walks the prototype
 * chain and passes over holders or records that canAccessObject or visibleToRunningCode refuse.
 * Runaway recursion and overlong chains set the player's aborting flag, which callFunction tests
 * on entry and again after its lookups.
 */
#include "player/core/legacy/LegacyCalls.h"

#include <algorithm>
#include <vector>

#include "player/core/legacy/LegacyDeferredCall.h"
#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/legacy/PropertyEntry.h"
#include "player/core/legacy/ScriptFunction.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/DebuggerGate.h"
#include "player/core/player/PlayerRegistries.h"
#include "player/core/player/PlayerSeams.h"
#include "player/core/player/PlayerMovieContext.h"
#include "player/core/player/PlayerSecurityState.h"
#include "player/core/player/RootMovieInfo.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/ActionContext.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer {

namespace {

// Arguments copied to the machine stack; more go to the heap.
constexpr int32_t kStackArguments = 500;
// The byte size of a call's arguments must fit the engine's 32-bit sizes.
constexpr uint64_t kMaxArgumentBytes = 0x7fffffff;
// "constructor" is hidden and cleared on store, "__constructor__" hidden
// and seen from SWF 6.
constexpr uint32_t kConstructorFlags = ScriptVariable::kDontEnum | ScriptVariable::kClearedOnStore;
constexpr uint32_t kHiddenConstructorFlags = ScriptVariable::kDontEnum | ScriptVariable::kVisibleFrom6;
// Attribute bits that hide a variable from some versions.
constexpr uint32_t kVersionBits = 0x7580;
// With case-sensitive names only these bits are tested, so the cleared-on-store, from-6 and from-7
// marks hide nothing then.
constexpr uint32_t kCaseSensitiveVersionBits = ScriptVariable::kVisibleFrom8 | ScriptVariable::kVisibleFrom9
                                               | ScriptVariable::kVisibleFrom10;

ScriptObject* prototypeOf(ScriptObject* function)
{
    // Null when the function has no "prototype" or it holds something other than an object; the
    // new object then keeps the prototype it was made with.
    ScriptVariable* record = function->getVariableByName("prototype");
    return record ? record->value.asObject() : nullptr;
}

} // namespace

int32_t LegacyCalls::runningVersion(CorePlayer& player)
{
    // 0 stands for no running code, and the version tests below treat it as a case of its own.
    ActionContext* context = player.actionLists().contexts.current();
    return context ? context->swfVersion() : 0;
}

bool LegacyCalls::legacyRulesRun(CorePlayer& player)
{
    ActionContext* context = player.actionLists().contexts.current();
    return context && context->legacyRules();
}

bool LegacyCalls::caseSensitiveNames(CorePlayer& player)
{
    return player.rootMovie() && player.rootMovie()->namesUndefinedAsText();
}

int32_t LegacyCalls::depthLimit(CorePlayer& player)
{
    return player.isWorkerPlayer() ? kSecondaryDepthLimit : kPrimordialDepthLimit;
}

void LegacyCalls::dropAndPushUndefined(CorePlayer& player, int32_t count)
{
    // The count is clamped because it may exceed what the stack holds: asked to drop 3 with 2
    // present, it releases 2 and pushes one undefined, so the caller still finds a result to pop.
    ScriptValueStack& stack = player.actionLists().contexts.values();
    stack.release(std::clamp(count, 0, stack.used()));
    stack.push(ScriptAtom::undefined());
}

void LegacyCalls::abortWithWarning(CorePlayer& player, int32_t warning)
{
    // The debugger hears of the warning before the abort is set.
    if (LegacyDebuggerHook* hook = player.legacy().debuggerHook())
        hook->warning(warning);
    player.setAborting(true);
}

bool LegacyCalls::callMethodByName(CorePlayer& player, ScriptObject* thisObject, const char* name, int32_t count)
{
    return callFunction(player, thisObject, player.internAtom(name), count, false, nullptr);
}

bool LegacyCalls::callFunction(CorePlayer& player, ScriptObject* thisObject, ScriptAtom name, int32_t count,
                               bool construct, ScriptObject* function, ScriptThread* scope)
{
    // True comes back only when a script body was queued and has yet to run. A native has already
    // left its result on the stack when this returns false, so false alone does not mean failure.
    if (player.life().aborting)
        return false;
    ScriptValueStack& stack = player.actionLists().contexts.values();
    // The count comes from script: it is checked before anything is taken
    // from the stack or copied.
    const int64_t taken = std::min<int64_t>(count, stack.used());
    // Only a negative count makes taken negative, as a count above the stack's height was cut down
    // to it.
    if (taken < 0 || uint64_t(taken) * sizeof(ScriptAtom) > kMaxArgumentBytes) {
        player.setAborting(true);
        return false;
    }
    const int32_t arguments = int32_t(taken);
    if (player.seams().debuggerGate && deferWhileHeld(player, thisObject, name, arguments, construct, function))
        return false;

    ScriptAtom thisValue = ScriptAtom::undefined();
    ScriptObject* callee = nullptr;
    // The object the method was found on: a body's super starts above it.
    ScriptObject* foundIn = nullptr;
    // The callee comes from one of four places, in this order: the function passed in, a method
    // named on thisObject, a variable path read from scope, or, with neither function nor name,
    // thisObject itself with this undefined.
    if (function) {
        callee = function;
        thisValue = thisObject ? thisObject->toAtom() : ScriptAtom::undefined();
    } else if (name.isNonEmptyName() && thisObject) {
        thisValue = thisObject->toAtom();
        ScriptAtom found = ScriptAtom::undefined();
        // A construct call records no holder: its this will be a new object, on whose chain the
        // place where the constructor was found means nothing.
        if (getVariable(player, thisObject, name, found, kUseResolve, construct ? nullptr : &foundIn))
            callee = found.asObject();
    } else if (name.isNonEmptyName()) {
        // A name alone is a variable path; the object it was read on is this.
        ScriptAtom found = ScriptAtom::undefined();
        ScriptObject* holder = nullptr;
        if (player.getPathVariable(scope, name, found, &holder)) {
            callee = found.asObject();
            thisValue = holder ? holder->toAtom() : ScriptAtom::undefined();
        }
    } else {
        callee = thisObject;
    }

    // Script contexts and the legacy state's call depth are each held to the same limit. A call
    // arriving with either already at the limit is refused, its arguments give way to undefined,
    // and the script is aborted.
    const int32_t limit = depthLimit(player);
    if (player.actionLists().contexts.depth() >= limit || player.legacy().callDepth() >= limit) {
        abortWithWarning(player, kRecursionWarning);
        dropAndPushUndefined(player, arguments);
        return false;
    }
    // super(...) calls the constructor above the reference's start on the
    // object under it.
    bool superCall = false;
    if (callee && !player.life().aborting && callee->isSuperReference()) {
        ScriptAtom constructor = ScriptAtom::undefined();
        ScriptObject* target = callee->innermostSuperTarget();
        // The holder found for super itself is discarded. The lookup sets foundIn to the object
        // that carries "__constructor__", so a further super in that constructor's body starts
        // above it and does not call the same constructor again.
        foundIn = nullptr;
        if (target && getVariable(player, callee, player.internAtom("__constructor__"), constructor, 0, &foundIn)) {
            thisValue = target->toAtom();
            callee = constructor.asObject();
            superCall = true;
        } else {
            callee = nullptr;
        }
    }
    // The aborting flag is tested again because the lookups above can set it, for instance on a
    // prototype chain that is too long.
    if (!callee || player.life().aborting || !callee->isFunction()) {
        dropAndPushUndefined(player, arguments);
        return false;
    }

    ScriptAtom made = ScriptAtom::undefined();
    // A new object is made only when the callee was looked up. A caller that passes the function
    // itself also supplies the object to construct, as thisObject.
    if (construct && !function) {
        made.setNewObject(player);
        ScriptObject* object = made.asObject();
        // The prototype is set before the constructor runs, so its code can already use inherited
        // methods.
        if (ScriptObject* prototype = prototypeOf(callee))
            object->setPrototype(prototype->toAtom(), 0);
        if (!caseSensitiveNames(player))
            object->setVariable(player.internAtom("constructor"), callee->toAtom(), kConstructorFlags);
        object->setVariable(player.internAtom("__constructor__"), callee->toAtom(), kHiddenConstructorFlags);
        thisValue = object->toAtom();
    }
    // Natives and bodies see the object under a super reference as this.
    if (ScriptObject* reference = thisValue.asObject(); reference && reference->isSuperReference()) {
        ScriptObject* target = reference->innermostSuperTarget();
        thisValue = target ? target->toAtom() : ScriptAtom::undefined();
    }
    if (ScriptFunction* body = callee->asScriptFunction()) {
        const Call call{body, thisValue, foundIn, scope, arguments, construct, superCall};
        // A constructed object is pushed by queueBody when it queues the body, so clearing made
        // afterwards does not take away the stack's own entry.
        const bool queued = queueBody(player, call);
        made.clear();
        return queued;
    }
    // A native reached through super(...) runs as a constructor too, though the script did not
    // write new.
    callNative(player, callee, thisValue, arguments, construct || superCall);
    made.clear();
    return false;
}

// While the debugger holds the player, a call from a thread other than the
// gate's is kept for later; the caller reads undefined now.
bool LegacyCalls::deferWhileHeld(CorePlayer& player, ScriptObject* thisObject, ScriptAtom name, int32_t count,
                                 bool construct, ScriptObject* function)
{
    DebuggerGate* gate = player.seams().debuggerGate;
    if (!gate || !gate->active() || !gate->holdsCallsOfThisThread())
        return false;
    // Beyond the limit the call is dropped for good, not kept. Both outcomes return true, which
    // tells callFunction to go no further, and both leave undefined on top for the caller.
    if (player.registries().deferredActions.count() >= LegacyDeferredCall::kMaxDeferredActions) {
        dropAndPushUndefined(player, count);
        return true;
    }
    player.queueDeferredAction(new LegacyDeferredCall(player, thisObject, name, count, construct, function));
    player.actionLists().contexts.values().push(ScriptAtom::undefined());
    return true;
}

// The arguments stay on the value stack, which the collector scans, until
// the native returns; the native sees them first argument first.
void LegacyCalls::callNative(CorePlayer& player, ScriptObject* function, ScriptAtom thisValue, int32_t count,
                             bool construct)
{
    ScriptValueStack& stack = player.actionLists().contexts.values();
    ScriptAtom local[kStackArguments];
    std::vector<ScriptAtom> spilled;
    ScriptAtom* arguments = local;
    // 500 arguments still fit the local array; 501 move all of them to the vector.
    if (count > kStackArguments) {
        spilled.resize(size_t(count));
        arguments = spilled.data();
    }
    for (int32_t i = 0; i < count; ++i)
        arguments[i] = stack.fromTop(i);

    LegacyPlayerState& state = player.legacy();
    state.enterCall();
    ScriptAtom constructed = ScriptAtom::undefined();
    // The arguments are released only after the native returns and before its result is pushed.
    // With 2 arguments, two slots go and one value takes their place; a constructor leaves the
    // object reported through constructed instead of its return value.
    const ScriptAtom result = function->call(thisValue, arguments, count, construct, &constructed);
    state.leaveCall();
    stack.release(count);
    stack.push(construct ? constructed : result);
}

bool LegacyCalls::visibleToRunningCode(CorePlayer& player, uint32_t attributes)
{
    const bool caseSensitive = caseSensitiveNames(player);
    const uint32_t tested = attributes & (caseSensitive ? kCaseSensitiveVersionBits : kVersionBits);
    if (!tested)
        return true;
    const int32_t version = runningVersion(player);
    // Without running code every "from version" test passes.
    const auto from = [version](int32_t first) { return version == 0 || version >= first; };
    // This bit works against the others: it shows the variable only to running code of versions 1
    // to 5. Version 5 sees it but not a from-6 variable, version 7 the reverse, and with no
    // running code it is hidden while the from tests pass.
    if ((tested & ScriptVariable::kClearedOnStore) && !(version != 0 && version < 6))
        return false;
    if ((tested & ScriptVariable::kVisibleFrom6) && !from(6))
        return false;
    if ((tested & ScriptVariable::kVisibleFrom7) && !from(7))
        return false;
    if ((tested & ScriptVariable::kVisibleFrom8) && !from(8))
        return false;
    if ((tested & ScriptVariable::kVisibleFrom9) && !from(9))
        return false;
    return !((tested & ScriptVariable::kVisibleFrom10) && !from(10));
}

// SWF 7 code may re-enter a getter up to 64 deep; older code not at all,
// and a blocked entry reads the stored value.
ScriptAtom LegacyCalls::runGetter(CorePlayer& player, ScriptObject* holder, ScriptObject* self, ScriptAtom name)
{
    // The entry and the stored value are both read from the holder, while the getter runs with
    // self as this, so an inherited getter works on the object that was asked.
    PropertyEntry* entry = holder->findPropertyEntry(name);
    ScriptObject* getter = entry ? entry->getter.asObject() : nullptr;
    ScriptVariable* record = holder->findVariableByMovie(name);
    const ScriptAtom stored = record ? record->value.seen() : ScriptAtom::undefined();
    if (!getter)
        return stored;
    // The choice is made once and kept, so that whichever of depth or busy was raised before the
    // getter is the one lowered after it.
    const bool counted = runningVersion(player) >= 7;
    if (counted ? entry->depth >= kMaxGetterDepth : entry->busy != 0)
        return stored;
    if (counted)
        ++entry->depth;
    else
        entry->busy = 1;
    const ScriptAtom result = getter->call(self->toAtom(), nullptr, 0, false);
    if (counted)
        --entry->depth;
    else
        entry->busy = 0;
    return result;
}

bool LegacyCalls::getVariable(CorePlayer& player, ScriptObject* object, ScriptAtom name, ScriptAtom& out,
                              uint32_t flags, ScriptObject** foundIn)
{
    // On false, out may be used only as the caller set it: no failing path writes to it.
    if (!object || !name.isNonEmptyName())
        return false;
    // A super reference reads above its start, getters running on the
    // object under it.
    ScriptObject* self = object;
    if (object->isSuperReference()) {
        self = object->innermostSuperTarget();
        object = object->superLookupStart();
        if (!self || !object)
            return false;
    }
    int32_t steps = 0;
    for (ScriptObject* holder = object; holder; holder = holder->proto()) {
        // A chain that loops back on itself ends here. The script is aborted and the resolve
        // handler is not tried.
        if (++steps > kMaxLookupSteps) {
            abortWithWarning(player, kPrototypeChainWarning);
            return false;
        }
        // A holder the running code may not access, or a record hidden from its version, does not
        // end the search: the walk goes on and may find the name further up.
        ScriptVariable* record = canAccessObject(player, holder, 0) ? holder->findVariableByMovie(name) : nullptr;
        if (record && visibleToRunningCode(player, record->flags())) {
            if (!holder->bindToFieldPath(record, name))
                return false;
            // Set before a getter runs, and left alone when the value comes from the resolve
            // handler, which has no holder.
            if (foundIn)
                *foundIn = holder;
            out = record->flags() & ScriptVariable::kHasAccessor ? runGetter(player, holder, self, name)
                                                                  : record->value.seen();
            return true;
        }
        // Under the legacy rules only the first object is searched; the resolve handler below can
        // still answer.
        if (legacyRulesRun(player))
            break;
    }
    if (!(flags & kUseResolve))
        return false;
    // After a super reference the handler is sought from the lookup's start, yet runs on the
    // object underneath. It gets the name as its one argument, and whatever it returns counts as
    // found, undefined included.
    ScriptVariable* resolve = object->findResolve();
    ScriptObject* handler = resolve ? resolve->value.asObject() : nullptr;
    if (!handler || !handler->isFunction())
        return false;
    out = handler->call(self->toAtom(), &name, 1, false);
    return true;
}

bool LegacyCalls::canAccessObject(CorePlayer& player, ScriptObject* object, int32_t flags)
{
    const SecurityContext* current = player.security().currentContext;
    const SecurityContext* owner = object ? object->securityContext() : nullptr;
    // Two distinct contexts count as the same sandbox when they share an effective record.
    if (current && owner && (owner == current || owner->effectiveRecord() == current->effectiveRecord()))
        return true;
    // Flags of 2 let the access through whatever the sandboxes; getVariable passes 0 and so goes
    // through the tests below.
    if (flags == 2 || !object)
        return true;
    // Code older than SWF 6 shares its clips with content of its own age.
    ScriptThread* clip = object->scriptThread();
    const int32_t version = runningVersion(player);
    if (clip && version > 0 && version < 6 && (!clip->movie() || clip->movie()->swfVersion() < 6))
        return true;
    // A plain lookup may use the root timeline of the movie whose code
    // runs; another movie's root stays behind its sandbox.
    const PlayerMovieContext& running = player.movieContext();
    if (flags == 0 && clip && clip == clip->movie()
        && (clip == running.currentMovie || clip == running.codeMovie))
        return true;
    // With no current context, or an object that has none, there is nothing to compare and access
    // is granted. Otherwise the current context decides.
    if (!current)
        return true;
    return !owner || current->canAccess(owner, true);
}

} // namespace coreplayer
