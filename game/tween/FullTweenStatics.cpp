// FullTween's static functions: tweens made in one call, staggered groups
// with one completion for the group, delayed calls, and the queries, kills,
// pauses and speed of every tween at once.

#include <cmath>

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/tween/FullTween.h"
#include "game/tween/ScriptValues.h"
#include "game/tween/TweenCore.h"
#include "vm/core/Toplevel.h"
#include "vm/exec/ScopeChain.h"

namespace vyr::game::tween {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// What a group's completion function closes over, in the one object it
// captures as its innermost scope.
constexpr char kOnCompleteProxy[] = "onCompleteProxy";
// Arguments of the last tween's own onComplete, handed to apply as they are.
constexpr char kOnCompleteParamsProxy[] = "onCompleteParamsProxy";
// The function the caller gave for the whole group.
constexpr char kOnCompleteAll[] = "onCompleteAll";
// Arguments for that function. The same four names are used to build the scope object and to read
// it, so they must stay in step.
constexpr char kOnCompleteAllParams[] = "onCompleteAllParams";

// Accepts either a plain bag or a wrapper object marked isGSVars that carries the bag in its vars
// property. A plain bag comes back as the same object, not a copy, and unwrapping it twice does no
// harm.
Atom unwrap(CompiledFrame& frame, Atom vars)
{
    return truthyKey(frame, vars, "isGSVars") ? key(frame, vars, "vars") : vars;
}

// Asks whether the key is there, not whether it is truthy, so an explicit false or 0 from the
// caller is respected.
bool hasOwnKey(CompiledFrame& frame, Atom vars, const char* name)
{
    return hasProperty(frame, vars, text(frame, name));
}

void setKey(CompiledFrame& frame, Atom vars, const char* name, Atom value)
{
    frame.setProperty(frame.publicName(name), vars, value);
}

// The bag of a tween that starts at its end values and goes back.
Atom asFromVars(CompiledFrame& frame, Atom vars)
{
    vars = unwrap(frame, vars);
    // Written into the caller's own bag, which keeps the key after the call.
    setKey(frame, vars, "runBackwards", razuvez::trueAtom);
    // The start values normally show at once. A caller that sets immediateRender to false keeps
    // that choice.
    if (!hasOwnKey(frame, vars, "immediateRender"))
        setKey(frame, vars, "immediateRender", razuvez::trueAtom);
    return vars;
}

// The to-bag of a tween whose start values come from the from-bag.
Atom asFromToVars(CompiledFrame& frame, Atom fromVars, Atom toVars)
{
    toVars = unwrap(frame, toVars);
    fromVars = unwrap(frame, fromVars);
    // FullTween's init applies startAt to the target before it records the start values, which is
    // how the from-bag takes effect.
    setKey(frame, toVars, "startAt", fromVars);
    // If the start values are to show at once, the main tween must render at once as well, because
    // it applies startAt when it initialises.
    if (truthyKey(frame, fromVars, "immediateRender"))
        setKey(frame, toVars, "immediateRender", razuvez::trueAtom);
    return toVars;
}

VmObject* to(VmObject*, Atom target, double duration, Atom vars, MethodEnv* env)
{
    CompiledFrame frame(env);
    return razuvez::atomObject(FullTween::newTween(frame, target, duration, vars));
}

VmObject* from(VmObject*, Atom target, double duration, Atom vars, MethodEnv* env)
{
    CompiledFrame frame(env);
    return razuvez::atomObject(FullTween::newTween(frame, target, duration, asFromVars(frame, vars)));
}

VmObject* fromTo(VmObject*, Atom target, double duration, Atom fromVars, Atom toVars, MethodEnv* env)
{
    CompiledFrame frame(env);
    return razuvez::atomObject(FullTween::newTween(frame, target, duration, asFromToVars(frame, fromVars, toVars)));
}

// ---- Groups ---------------------------------------------------------------------------------

Atom completeAllWrapper(Atom, const Atom*, int32_t, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The innermost scope is the object that newCompleteAllWrapper pushed, and it sits last in the
    // chain.
    const razuvez::ScopeChain* scopes = env->scope();
    const Atom captured = scopes->value(scopes->size() - 1);
    // The last tween's own onComplete was displaced by this function, so it is called from here,
    // before the group's completion. It may be missing.
    const Atom onComplete = key(frame, captured, kOnCompleteProxy);
    if (!razuvez::isNullOrUndefined(onComplete))
        frame.callProperty(frame.publicName("apply"), onComplete, razuvez::nullObjectAtom,
                           key(frame, captured, kOnCompleteParamsProxy));
    frame.callProperty(frame.publicName("apply"), key(frame, captured, kOnCompleteAll), razuvez::nullObjectAtom,
                       key(frame, captured, kOnCompleteAllParams));
    return razuvez::undefinedAtom;
}

Atom newCompleteAllWrapper(CompiledFrame& frame, Atom vars, Atom onCompleteAll, Atom onCompleteAllParams)
{
    // The scope is on the chain just while the function is created, which is when the function
    // captures it. Popping it afterwards keeps it out of whatever the frame does next.
    frame.pushScope(frame.newObject({{kOnCompleteProxy, key(frame, vars, "onComplete")},
                                     {kOnCompleteParamsProxy, key(frame, vars, "onCompleteParams")},
                                     {kOnCompleteAll, onCompleteAll},
                                     {kOnCompleteAllParams, onCompleteAllParams}}));
    const Atom wrapper = frame.newFunction(methods::com_glidekit_FullTween_closure_completeAllWrapper);
    frame.popScope();
    return wrapper;
}

// Makes one tween for each target and returns them in an array in target order. With a delay of
// 0.5 in vars and a stagger of 0.2, three targets get delays of 0.5, 0.7 and 0.9.
VmObject* makeGroup(CompiledFrame& frame, VmObject* targetList, double duration, Atom vars, double stagger,
                    VmObject* onCompleteAllFunction, VmObject* onCompleteAllArguments)
{
    if (!targetList)
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, 1009);
    const Atom targets = targetList->toAtom();
    const Atom onCompleteAll = atomOf(onCompleteAllFunction);
    const Atom onCompleteAllParams = atomOf(onCompleteAllArguments);
    // With an empty list the loop does not run: the result is an empty array and the group
    // completion is never called.
    const uint32_t count = lengthOf(frame, targets);
    const Atom group = newArray(frame);
    vars = unwrap(frame, vars);
    // The caller's delay is the base for the first tween and the staggers are added to it.
    double delay = hasOwnKey(frame, vars, "delay") ? frame.toNumber(key(frame, vars, "delay")) : 0;
    // Built once from the shared bag, so it remembers the onComplete the caller put there before
    // the last copy replaces that key.
    const Atom wrapper = razuvez::isNullOrUndefined(onCompleteAll)
                             ? razuvez::nullObjectAtom
                             : newCompleteAllWrapper(frame, vars, onCompleteAll, onCompleteAllParams);
    for (uint32_t i = 0; i < count; ++i) {
        // Every tween needs its own bag because the delay, and for the last one onComplete,
        // differ. The copy is shallow: an object such as startAt is shared by the whole group.
        const Atom copy = frame.newObject({});
        for (Atom name : keyList(vars))
            razuvez::atomObject(copy)->setByAtom(name, razuvez::atomObject(vars)->getByAtom(name));
        setKey(frame, copy, "delay", frame.toAtom(delay));
        // The group completion hangs on the last target. The durations are equal, so with a
        // stagger of 0 or more no other tween of the group is due to end later.
        if (i == count - 1 && !razuvez::isNull(wrapper))
            setKey(frame, copy, "onComplete", wrapper);
        razuvez::atomObject(group)->setByIndex(
            i, FullTween::newTween(frame, elementAt(targets, i), duration, copy));
        delay += stagger;
    }
    return razuvez::atomObject(group);
}

VmObject* allTo(VmObject*, VmObject* targets, double duration, Atom vars, double stagger, VmObject* onCompleteAll,
                VmObject* onCompleteAllParams, MethodEnv* env)
{
    CompiledFrame frame(env);
    return makeGroup(frame, targets, duration, vars, stagger, onCompleteAll, onCompleteAllParams);
}

VmObject* allFrom(VmObject*, VmObject* targets, double duration, Atom vars, double stagger,
                  VmObject* onCompleteAll, VmObject* onCompleteAllParams, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The from settings go into the bag before makeGroup copies it, so they reach each tween of
    // the group.
    return makeGroup(frame, targets, duration, asFromVars(frame, vars), stagger, onCompleteAll, onCompleteAllParams);
}

VmObject* allFromTo(VmObject*, VmObject* targets, double duration, Atom fromVars, Atom toVars, double stagger,
                    VmObject* onCompleteAll, VmObject* onCompleteAllParams, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The from-bag becomes startAt in the shared to-bag, and the copies all point to that one
    // object.
    return makeGroup(frame, targets, duration, asFromToVars(frame, fromVars, toVars), stagger, onCompleteAll,
                     onCompleteAllParams);
}

// A delayed call is a tween of duration 0 that waits out its delay and then completes. Its target
// is the function itself, which is how isDelayedCall recognises it and how it can be found or
// killed by that function.
VmObject* delayedCall(VmObject*, double delay, VmObject* function, VmObject* params, bool useFrames, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom onComplete = atomOf(function);
    const Atom onCompleteParams = atomOf(params);
    // immediateRender is false because a tween of duration 0 must not render, and so finish, while
    // it is being constructed.
    const Atom vars = frame.newObject({{"delay", frame.toAtom(delay)},
                                       {"onComplete", onComplete},
                                       {"onCompleteParams", onCompleteParams},
                                       {"immediateRender", razuvez::falseAtom},
                                       {"useFrames", frame.toAtom(useFrames)},
                                       {"overwrite", razuvez::intAtom(0)}});
    return razuvez::atomObject(FullTween::newTween(frame, onComplete, 0, vars));
}

// ---- Queries --------------------------------------------------------------------------------

// The live tweens of one list, newest first, appended to the result.
void appendLive(CompiledFrame& frame, Atom result, Atom tweens)
{
    // A tween marked kGc can still be in its list, so the flag decides and not membership.
    for (int32_t i = int32_t(lengthOf(frame, tweens)) - 1; i >= 0; --i) {
        const Atom tween = elementAt(tweens, uint32_t(i));
        if (!Slots(razuvez::atomObject(tween)).flag(kGc))
            push(frame, result, tween);
    }
}

// Keyed by target. A value is the array of that target's tweens.
VmObject* masterList(CompiledFrame& frame) { return Slots(basicTweenClass(frame)).object(kMasterList); }

Atom tweensOf(CompiledFrame& frame, Atom target)
{
    const Atom result = newArray(frame);
    // A target without tweens has no array here, and the result stays empty. Callers get a fresh
    // array and can kill tweens without disturbing the master list under their loop.
    const Atom tweens = masterList(frame)->getByAtom(target);
    if (isArray(frame, tweens))
        appendLive(frame, result, tweens);
    return result;
}

VmObject* getTweensOf(VmObject*, Atom target, MethodEnv* env)
{
    CompiledFrame frame(env);
    return razuvez::atomObject(tweensOf(frame, target));
}

bool isTweening(VmObject*, Atom target, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom tweens = tweensOf(frame, target);
    for (int32_t i = int32_t(lengthOf(frame, tweens)) - 1; i >= 0; --i) {
        Slots tween(razuvez::atomObject(elementAt(tweens, uint32_t(i))));
        // An active tween settles the answer. The test below covers one that has not been rendered
        // yet.
        if (tween.flag(kActive))
            return true;
        // A tween placed exactly at its parent's current time is about to start although it is not
        // marked active. It counts if the parent itself is running.
        VmObject* parent = tween.object(kTimeline);
        if (parent && tween.number(kCachedStartTime) == Slots(parent).number(kCachedTime)
            && Slots(parent).flag(kActive))
            return true;
    }
    return false;
}

Atom allTweens(CompiledFrame& frame)
{
    // A snapshot: killing or completing tweens while walking it does not change it.
    const Atom result = newArray(frame);
    VmObject* list = masterList(frame);
    // Walks the entries of the table by index. nextIndex starts from 0 and gives 0 again when
    // there are no more.
    for (int32_t index = list->nextIndex(0); index > 0; index = list->nextIndex(index)) {
        const Atom tweens = list->valueAtIndex(index);
        if (isArray(frame, tweens))
            appendLive(frame, result, tweens);
    }
    return result;
}

VmObject* getAllTweens(VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    return razuvez::atomObject(allTweens(frame));
}

// ---- Kills and pauses -------------------------------------------------------------------------

bool isDelayedCall(CompiledFrame& frame, Slots& tween)
{
    // delayedCall uses one function as both target and onComplete, and the comparison looks for
    // that pair.
    return looselyEqual(frame, tween.atom(kTarget), key(frame, tween.atom(kVars), "onComplete"));
}

// Both flags false select everything, as both true do.
bool selected(bool isDelayedCallTween, bool tweens, bool delayedCalls)
{
    // With tweens true and delayedCalls false, an ordinary tween passes the first test, while a
    // delayed call fails both: true is not equal to false, and true does not differ from true.
    return isDelayedCallTween == delayedCalls || isDelayedCallTween != tweens;
}

// Completing renders the end values and lets the events out, since skipRender and suppressEvents
// are both false. Otherwise the tween is just disabled where it stands.
void finishOrDisable(VmObject* tween, bool complete)
{
    if (complete)
        callVirtual(tween, virtualIds().complete, false, false);
    else
        callVirtual(tween, virtualIds().setEnabled, false, false);
}

Atom killAll(VmObject*, bool complete, bool tweens, bool delayedCalls, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Works on the snapshot, as completing a tween runs script code that may make or kill others.
    const Atom all = allTweens(frame);
    for (int32_t i = int32_t(lengthOf(frame, all)) - 1; i >= 0; --i) {
        VmObject* tween = razuvez::atomObject(elementAt(all, uint32_t(i)));
        Slots fields(tween);
        if (selected(isDelayedCall(frame, fields), tweens, delayedCalls))
            finishOrDisable(tween, complete);
    }
    return razuvez::undefinedAtom;
}

// Ends the tweens whose target sits inside the container at any depth.
Atom killChildTweensOf(VmObject*, VmObject* container, bool complete, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom parent = atomOf(container);
    const Atom all = allTweens(frame);
    const Atom displayObjectClass = frame.getLex(frame.packageName("zephyl.display", "DisplayObject"));
    for (int32_t i = int32_t(lengthOf(frame, all)) - 1; i >= 0; --i) {
        VmObject* tween = razuvez::atomObject(elementAt(all, uint32_t(i)));
        const Atom target = Slots(tween).atom(kTarget);
        // Other targets have no chain of display parents to climb.
        if (!isInstanceOf(frame, target, displayObjectClass))
            continue;
        // Starts at the target's parent, so a tween of the container itself is left alone. The
        // climb ends where parent no longer gives an object.
        for (Atom ancestor = key(frame, target, "parent"); isObject(ancestor); ancestor = key(frame, ancestor, "parent")) {
            if (ancestor == parent)
                finishOrDisable(tween, complete);
        }
    }
    return razuvez::undefinedAtom;
}

// Shared by pauseAll and resumeAll, which differ just in the pause flag. The other two flags
// choose as in killAll.
void changePause(CompiledFrame& frame, bool pause, bool tweens, bool delayedCalls)
{
    const Atom all = allTweens(frame);
    for (int32_t i = int32_t(lengthOf(frame, all)) - 1; i >= 0; --i) {
        VmObject* tween = razuvez::atomObject(elementAt(all, uint32_t(i)));
        Slots fields(tween);
        if (selected(isDelayedCall(frame, fields), tweens, delayedCalls))
            TweenCore::setPaused(frame, tween, pause);
    }
}

Atom changePauseMethod(VmObject*, bool pause, bool tweens, bool delayedCalls, MethodEnv* env)
{
    CompiledFrame frame(env);
    changePause(frame, pause, tweens, delayedCalls);
    return razuvez::undefinedAtom;
}

Atom pauseAll(VmObject*, bool tweens, bool delayedCalls, MethodEnv* env)
{
    CompiledFrame frame(env);
    changePause(frame, true, tweens, delayedCalls);
    return razuvez::undefinedAtom;
}

Atom resumeAll(VmObject*, bool tweens, bool delayedCalls, MethodEnv* env)
{
    CompiledFrame frame(env);
    changePause(frame, false, tweens, delayedCalls);
    return razuvez::undefinedAtom;
}

// ---- The speed of both roots ----------------------------------------------------------------

double globalTimeScaleGet(VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    // globalTimeScaleSet gives both roots the same speed, so reading one is enough. Before the
    // roots exist the speed is 1.
    VmObject* root = Slots(basicTweenClass(frame)).object(kRootTimeline);
    return root ? Slots(root).number(kCachedTimeScale) : 1;
}

// The root keeps its position at `now` and runs at the new speed from there.
void rescaleRoot(VmObject* root, double now, double scale)
{
    // Uses the old speed still stored in the root. With now 10, a start time of 4, speed 1 and a
    // new scale of 2, the start becomes 10 - 6 * 1 / 2 = 7. The position was (10 - 4) * 1 = 6 and
    // is now (10 - 7) * 2 = 6.
    Slots node(root);
    node.setNumber(kCachedStartTime,
                   now - (now - node.number(kCachedStartTime)) * node.number(kCachedTimeScale) / scale);
}

Atom globalTimeScaleSet(VmObject*, double scale, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The scale is a divisor in rescaleRoot, so 0 is replaced by a speed so low that the tweens
    // almost stand still.
    if (scale == 0)
        scale = 0.0001;
    VmObject* tweenClass = basicTweenClass(frame);
    // The roots appear with the first tween, so an empty one of duration 0 is made to bring them
    // into being.
    if (!Slots(tweenClass).object(kRootTimeline))
        frame.callProperty(frame.publicName("to"), tweenClass->toAtom(), frame.newObject({}), razuvez::intAtom(0),
                           frame.newObject({}));
    Slots statics(tweenClass);
    const Atom getTimer = frame.getLex(frame.packageName("zephyl.utils", "getTimer"));
    // getTimer counts milliseconds, while the root timeline runs in seconds.
    const double now = frame.toNumber(frame.call(getTimer, razuvez::nullObjectAtom)) * 0.001;
    VmObject* seconds = statics.object(kRootTimeline);
    VmObject* frames = statics.object(kRootFramesTimeline);
    // Each root is moved by its own clock: seconds for the first, the frame counter for the
    // second.
    rescaleRoot(seconds, now, scale);
    rescaleRoot(frames, statics.number(kRootFrame), scale);
    // Stored last, because rescaleRoot needs the previous speed to work out the position.
    Slots(seconds).setNumber(kCachedTimeScale, scale);
    Slots(frames).setNumber(kCachedTimeScale, scale);
    return razuvez::undefinedAtom;
}

// Besides the static methods this holds the completion wrapper, whose method index
// newCompleteAllWrapper uses to create its function.
const GameBindings kFullTweenStaticBindings{
    {compiled<&to>(methods::com_glidekit_FullTween_static_to)},
    {compiled<&from>(methods::com_glidekit_FullTween_static_from)},
    {compiled<&fromTo>(methods::com_glidekit_FullTween_static_fromTo)},
    {compiled<&allTo>(methods::com_glidekit_FullTween_static_allTo)},
    {compiled<&allFrom>(methods::com_glidekit_FullTween_static_allFrom)},
    {compiled<&allFromTo>(methods::com_glidekit_FullTween_static_allFromTo)},
    {compiled<&delayedCall>(methods::com_glidekit_FullTween_static_delayedCall)},
    {compiled<&getTweensOf>(methods::com_glidekit_FullTween_static_getTweensOf)},
    {compiled<&isTweening>(methods::com_glidekit_FullTween_static_isTweening)},
    {compiled<&getAllTweens>(methods::com_glidekit_FullTween_static_getAllTweens)},
    {compiled<&killAll>(methods::com_glidekit_FullTween_static_killAll)},
    {compiled<&killChildTweensOf>(methods::com_glidekit_FullTween_static_killChildTweensOf)},
    {compiled<&pauseAll>(methods::com_glidekit_FullTween_static_pauseAll)},
    {compiled<&resumeAll>(methods::com_glidekit_FullTween_static_resumeAll)},
    {compiled<&changePauseMethod>(methods::com_glidekit_FullTween_static_private_changePause)},
    {compiled<&globalTimeScaleGet>(methods::com_glidekit_FullTween_static_globalTimeScale_get)},
    {compiled<&globalTimeScaleSet>(methods::com_glidekit_FullTween_static_globalTimeScale_set)},
    {compiled<&completeAllWrapper>(methods::com_glidekit_FullTween_closure_completeAllWrapper)},
};

} // namespace

} // namespace vyr::game::tween
