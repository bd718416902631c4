// TweenCore: a node of the time tree. Its times are in the units of its
// root; its parent renders it at its local time.

#include "game/tween/TweenCore.h"

#include <cmath>

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/tween/TweenCalls.h"
#include "vm/abc/Binding.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/BlockClasses.h"

namespace vyr::game::tween {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// Stands for a time that has no value yet. NaN is unequal to every number, itself included, so
// tests for it need isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// TweenCore's class slots.
enum CoreClassSlot : uint32_t { kCoreVersion, kClassInitted };

// Accepts SimpleTimeline and its subclasses. The object and null tests come first because
// atomObject is only meaningful for an atom that holds an object.
bool isSimpleTimeline(CompiledFrame& frame, Atom value)
{
    if (!razuvez::isObjectAtom(value) || razuvez::isNull(value))
        return false;
    const Atom timelineClass = razuvez::blockClass(frame, block::classes::com_glidekit_core_SimpleTimeline)->toAtom();
    auto* classObject = static_cast<razuvez::ClassClosure*>(razuvez::atomObject(timelineClass));
    return razuvez::atomObject(value)->traits()->isSubtypeOf(classObject->instanceTraits());
}

// Asks the parent through its dispatch table instead of reading kCachedTotalTime, so a timeline
// class can answer with its own raw time. setPaused uses it for both ends of a pause, so the two
// readings can be subtracted.
double parentRawTime(VmObject* parent) { return callVirtualNumber(parent, virtualIds().rawTimeGet); }

// ---- Construction ---------------------------------------------------------------

Atom construct(VmObject* self, double duration, Atom varsArgument, MethodEnv* env)
{
    CompiledFrame frame(env);
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    Slots node(self);
    // Six of these eight fields get their real value further down. kCachedStartTime and
    // kCachedPauseTime have no direct write in this constructor, so they stay NaN until the insert
    // or pause steps give them one.
    for (uint32_t slot : {kCachedStartTime, kCachedTime, kCachedTotalTime, kCachedDuration, kCachedTotalDuration,
                          kCachedTimeScale, kCachedPauseTime, kDelay})
        node.setNumber(slot, kNaN);
    // Lies below 0, so it differs from the time 0 at which the node begins.
    node.setNumber(kRawPrevTime, -1);

    // An absent bag becomes a fresh empty object, so the key lookups here and in later callbacks
    // have an object to read.
    Atom vars = razuvez::isNullOrUndefined(varsArgument) ? frame.newObject({}) : varsArgument;
    // A wrapper bag is replaced by the one in its vars key, one level deep. This precedes the
    // store into kVars, so complete later looks up its callbacks in the inner bag.
    if (truthyKey(frame, vars, "isGSVars"))
        vars = key(frame, vars, "vars");
    node.setAtom(kVars, vars);
    node.setNumber(kCachedDuration, duration);
    node.setNumber(kCachedTotalDuration, duration);
    // Only a truthy delay is converted, so an absent, null or zero key gives 0 and not the NaN
    // that converting undefined would give.
    node.setNumber(kDelay, truthyKey(frame, vars, "delay") ? frame.toNumber(key(frame, vars, "delay")) : 0);
    // A numeric 0 is falsy and therefore gives 1, like an absent key. setTotalTime divides by this
    // value.
    node.setNumber(kCachedTimeScale,
                   truthyKey(frame, vars, "timeScale") ? frame.toNumber(key(frame, vars, "timeScale")) : 1);
    // Loosely compared: an absent key is not false.
    const Atom immediate = key(frame, vars, "immediateRender");
    // With duration 0 and no delay the node starts active unless immediateRender is exactly false.
    // With duration 1, or with a delay of 2, it starts inactive whatever that key holds.
    node.setFlag(kActive, duration == 0 && node.number(kDelay) == 0 && immediate != razuvez::falseAtom);
    node.setNumber(kCachedTotalTime, 0);
    node.setNumber(kCachedTime, 0);
    node.setAtom(kData, key(frame, vars, "data"));

    VmObject* coreClass = razuvez::blockClass(frame, block::classes::com_glidekit_core_TweenCore);
    Slots coreStatics(coreClass);
    // The first node starts the library up. If the root frame already has a number while the flag
    // is still false, as for a node built inside initClass after that number is set, the
    // constructor returns early: the node is not inserted anywhere and its reversed and paused
    // keys are not read.
    if (!coreStatics.flag(kClassInitted)) {
        VmObject* tweenClass = basicTweenClass(frame);
        if (!std::isnan(Slots(tweenClass).number(kRootFrame)))
            return razuvez::undefinedAtom;
        // Must run before the root timelines are read below. The flag is set only once initClass
        // has returned.
        frame.callProperty(frame.publicName("initClass"), tweenClass->toAtom());
        coreStatics.setFlag(kClassInitted, true);
    }

    const Atom timelineKey = key(frame, vars, "timeline");
    VmObject* parent;
    // A timeline key that holds anything but a SimpleTimeline is ignored, and the node goes to one
    // of the two root timelines, chosen by useFrames.
    if (isSimpleTimeline(frame, timelineKey))
        parent = razuvez::atomObject(timelineKey);
    else
        parent = Slots(basicTweenClass(frame))
                     .object(truthyKey(frame, vars, "useFrames") ? kRootFramesTimeline : kRootTimeline);
    // The insertion point is the parent's present total time, so the node is placed at the
    // parent's now. insert takes that time as an atom, hence the boxing, while self goes as a
    // plain object pointer.
    callVirtual(parent, virtualIds().insert, self, frame.toAtom(Slots(parent).number(kCachedTotalTime)));

    // The flag is written directly because setReversed would go through setTotalTime and move the
    // start time that insert has just settled.
    if (truthyKey(frame, vars, "reversed"))
        node.setFlag(kCachedReversed, true);
    // Has to follow insert, since setPaused does not change the paused state of a node without a
    // parent.
    if (truthyKey(frame, vars, "paused"))
        TweenCore::setPaused(frame, self, true);
    return razuvez::undefinedAtom;
}

// Resets the class statics and looks up the dispatch ids that TweenCore itself declares. An
// override keeps the id of the method it overrides, so these ids serve subclasses too. The other
// ids are not filled here, and insert's must be set before a node is constructed, because
// construct calls it.
Atom classInit(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots statics(self);
    statics.setNumber(kCoreVersion, 1.693);
    statics.setFlag(kClassInitted, false);
    razuvez::Traits* traits = static_cast<razuvez::ClassClosure*>(self)->instanceTraits();
    razuvez::Toplevel* toplevel = frame.toplevel();
    VirtualIds& ids = virtualIds();
    ids.renderTime = razuvez::methodIdOf(toplevel->getBinding(traits, frame.publicName("renderTime")));
    ids.complete = razuvez::methodIdOf(toplevel->getBinding(traits, frame.publicName("complete")));
    ids.invalidate = razuvez::methodIdOf(toplevel->getBinding(traits, frame.publicName("invalidate")));
    ids.setEnabled = razuvez::methodIdOf(toplevel->getBinding(traits, frame.publicName("setEnabled")));
    // totalDuration is an accessor, so its getter's id is taken from the binding and not a method
    // id.
    ids.totalDurationGet = razuvez::getterIdOf(toplevel->getBinding(traits, frame.publicName("totalDuration")));
    return razuvez::undefinedAtom;
}

// ---- Play controls ----------------------------------------------------------------

void setReversed(CompiledFrame& frame, VmObject* self, bool reversed)
{
    Slots node(self);
    // Without a change of direction the start time already fits, so nothing is moved.
    if (reversed == node.flag(kCachedReversed))
        return;
    node.setFlag(kCachedReversed, reversed);
    // Passing the current time keeps the position and recomputes the start time for the new
    // direction, which is why the flag is set first. At time 4 of 10, scale 1 and parent time 20,
    // the start goes from 16 to 14 on turning backwards.
    TweenCore::setTotalTime(frame, self, node.number(kCachedTotalTime), true);
}

// Direction is settled first. On a paused node setReversed anchors the start to the pause time,
// and setPaused then shifts that start by the length of the pause.
Atom play(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    setReversed(frame, self, false);
    TweenCore::setPaused(frame, self, false);
    return razuvez::undefinedAtom;
}

Atom pause(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    TweenCore::setPaused(frame, self, true);
    return razuvez::undefinedAtom;
}

// Unlike play, keeps the current direction.
Atom resume(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    TweenCore::setPaused(frame, self, false);
    return razuvez::undefinedAtom;
}

Atom restart(VmObject* self, bool includeDelay, bool suppressEvents, MethodEnv* env)
{
    CompiledFrame frame(env);
    setReversed(frame, self, false);
    TweenCore::setPaused(frame, self, false);
    // Comes after the unpause so that the start is measured from the parent's current time and not
    // from the old pause time. With a delay of 2, scale 1 and parent time 10, including the delay
    // gives time -2 and a start of 12, so the node waits 2 units again.
    TweenCore::setTotalTime(frame, self, includeDelay ? -Slots(self).number(kDelay) : 0, suppressEvents);
    return razuvez::undefinedAtom;
}

Atom reverse(VmObject* self, bool forceResume, MethodEnv* env)
{
    CompiledFrame frame(env);
    setReversed(frame, self, true);
    // Without forceResume a paused node stays paused, but a disabled one is still enabled again.
    // The other branch needs no such step because setPaused(false) does it itself.
    if (forceResume)
        TweenCore::setPaused(frame, self, false);
    else if (Slots(self).flag(kGc))
        callVirtual(self, virtualIds().setEnabled, true, false);
    return razuvez::undefinedAtom;
}

// The base node has nothing to draw. The method exists so that renderTime has a dispatch id,
// through which setTotalTime and complete reach a subclass's override.
Atom renderNothing(VmObject*, double, bool, bool, MethodEnv*) { return razuvez::undefinedAtom; }

Atom complete(VmObject* self, bool skipRender, bool suppressEvents, MethodEnv* env)
{
    CompiledFrame frame(env);
    TweenCore::complete(frame, self, skipRender, suppressEvents);
    return razuvez::undefinedAtom;
}

Atom invalidateNothing(VmObject*, MethodEnv*) { return razuvez::undefinedAtom; }

bool setEnabled(VmObject* self, bool enabled, bool ignoreTimeline, MethodEnv* env)
{
    CompiledFrame frame(env);
    return TweenCore::setEnabled(frame, self, enabled, ignoreTimeline);
}

// Goes through the dispatch table so that a subclass's own setEnabled runs. With ignoreTimeline
// false, the base operation also takes the node out of its parent.
Atom kill(VmObject* self, MethodEnv*)
{
    callVirtual(self, virtualIds().setEnabled, false, false);
    return razuvez::undefinedAtom;
}

Atom setDirtyCache(VmObject* self, bool includeSelf, MethodEnv*)
{
    TweenCore::setDirtyCache(self, includeSelf);
    return razuvez::undefinedAtom;
}

Atom setTotalTime(VmObject* self, double time, bool suppressEvents, MethodEnv* env)
{
    CompiledFrame frame(env);
    TweenCore::setTotalTime(frame, self, time, suppressEvents);
    return razuvez::undefinedAtom;
}

// ---- Accessors ----------------------------------------------------------------------

double delayGet(VmObject* self, MethodEnv*) { return Slots(self).number(kDelay); }

// With a parent, a changed time or a disabled node goes through insert, so the parent can place it
// anew. The time handed over leaves the delay out, as in setEnabled: a start of 5 with a delay of
// 2 is passed as 3. Without a parent the time is simply stored.
void setStartTime(CompiledFrame& frame, VmObject* self, double time)
{
    Slots node(self);
    VmObject* parent = node.object(kTimeline);
    if (parent && (time != node.number(kCachedStartTime) || node.flag(kGc)))
        callVirtual(parent, virtualIds().insert, self, frame.toAtom(time - node.number(kDelay)));
    else
        node.setNumber(kCachedStartTime, time);
}

Atom delaySet(VmObject* self, double delay, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots node(self);
    // Shifts the start by the change in delay: start 5 with the delay going from 1 to 3 gives 7.
    // The old delay is still stored during this call, so insert receives 7 - 1 = 6.
    setStartTime(frame, self, node.number(kCachedStartTime) + (delay - node.number(kDelay)));
    node.setNumber(kDelay, delay);
    return razuvez::undefinedAtom;
}

double durationGet(VmObject* self, MethodEnv*) { return Slots(self).number(kCachedDuration); }

Atom durationSet(VmObject* self, double duration, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots node(self);
    // Taken before the old duration is overwritten. It rescales the position so that the node
    // stays at the same fraction: going from 4 to 8 at time 1 gives ratio 2 and time 2.
    const double ratio = duration / node.number(kCachedDuration);
    node.setNumber(kCachedDuration, duration);
    node.setNumber(kCachedTotalDuration, duration);
    // Ancestors may derive their own length from this node, so the whole chain is marked along
    // with the node.
    TweenCore::setDirtyCache(self, true);
    // Only a running node is repositioned. An inactive or paused one, or one given duration 0,
    // keeps its total time unchanged.
    if (node.flag(kActive) && duration != 0 && !node.flag(kCachedPaused))
        TweenCore::setTotalTime(frame, self, node.number(kCachedTotalTime) * ratio, true);
    return razuvez::undefinedAtom;
}

// Reached through the dispatch table by currentTotalDuration, so a subclass that computes its
// length replaces this plain read.
double totalDurationGet(VmObject* self, MethodEnv*) { return Slots(self).number(kCachedTotalDuration); }

double currentTimeGet(VmObject* self, MethodEnv*) { return Slots(self).number(kCachedTime); }
double totalTimeGet(VmObject* self, MethodEnv*) { return Slots(self).number(kCachedTotalTime); }

// Serves as the setter of both currentTime and totalTime. Events are not suppressed, unlike in the
// internal moves made by setReversed and durationSet.
Atom totalTimeSet(VmObject* self, double time, MethodEnv* env)
{
    CompiledFrame frame(env);
    TweenCore::setTotalTime(frame, self, time, false);
    return razuvez::undefinedAtom;
}

double startTimeGet(VmObject* self, MethodEnv*) { return Slots(self).number(kCachedStartTime); }

Atom startTimeSet(VmObject* self, double time, MethodEnv* env)
{
    CompiledFrame frame(env);
    setStartTime(frame, self, time);
    return razuvez::undefinedAtom;
}

bool reversedGet(VmObject* self, MethodEnv*) { return Slots(self).flag(kCachedReversed); }

Atom reversedSet(VmObject* self, bool reversed, MethodEnv* env)
{
    CompiledFrame frame(env);
    setReversed(frame, self, reversed);
    return razuvez::undefinedAtom;
}

bool pausedGet(VmObject* self, MethodEnv*) { return Slots(self).flag(kCachedPaused); }

Atom pausedSet(VmObject* self, bool paused, MethodEnv* env)
{
    CompiledFrame frame(env);
    TweenCore::setPaused(frame, self, paused);
    return razuvez::undefinedAtom;
}

// Pairs each script method with its native body. durationSet is bound twice, for duration and
// totalDuration, and totalTimeSet twice, for currentTime and totalTime, since the base class makes
// no difference between a node's own length or time and its total.
const GameBindings kTweenCoreBindings{
    {compiled<&classInit>(methods::com_glidekit_core_TweenCore_cinit)},
    {compiled<&construct>(methods::com_glidekit_core_TweenCore_iinit)},
    {compiled<&play>(methods::com_glidekit_core_TweenCore_play)},
    {compiled<&pause>(methods::com_glidekit_core_TweenCore_pause)},
    {compiled<&resume>(methods::com_glidekit_core_TweenCore_resume)},
    {compiled<&restart>(methods::com_glidekit_core_TweenCore_restart)},
    {compiled<&reverse>(methods::com_glidekit_core_TweenCore_reverse)},
    {compiled<&renderNothing>(methods::com_glidekit_core_TweenCore_renderTime)},
    {compiled<&complete>(methods::com_glidekit_core_TweenCore_complete)},
    {compiled<&invalidateNothing>(methods::com_glidekit_core_TweenCore_invalidate)},
    {compiled<&setEnabled>(methods::com_glidekit_core_TweenCore_setEnabled)},
    {compiled<&kill>(methods::com_glidekit_core_TweenCore_kill)},
    {compiled<&setDirtyCache>(methods::com_glidekit_core_TweenCore_protected_setDirtyCache)},
    {compiled<&setTotalTime>(methods::com_glidekit_core_TweenCore_protected_setTotalTime)},
    {compiled<&delayGet>(methods::com_glidekit_core_TweenCore_delay_get)},
    {compiled<&delaySet>(methods::com_glidekit_core_TweenCore_delay_set)},
    {compiled<&durationGet>(methods::com_glidekit_core_TweenCore_duration_get)},
    {compiled<&durationSet>(methods::com_glidekit_core_TweenCore_duration_set)},
    {compiled<&totalDurationGet>(methods::com_glidekit_core_TweenCore_totalDuration_get)},
    {compiled<&durationSet>(methods::com_glidekit_core_TweenCore_totalDuration_set)},
    {compiled<&currentTimeGet>(methods::com_glidekit_core_TweenCore_currentTime_get)},
    {compiled<&totalTimeSet>(methods::com_glidekit_core_TweenCore_currentTime_set)},
    {compiled<&totalTimeGet>(methods::com_glidekit_core_TweenCore_totalTime_get)},
    {compiled<&totalTimeSet>(methods::com_glidekit_core_TweenCore_totalTime_set)},
    {compiled<&startTimeGet>(methods::com_glidekit_core_TweenCore_startTime_get)},
    {compiled<&startTimeSet>(methods::com_glidekit_core_TweenCore_startTime_set)},
    {compiled<&reversedGet>(methods::com_glidekit_core_TweenCore_reversed_get)},
    {compiled<&reversedSet>(methods::com_glidekit_core_TweenCore_reversed_set)},
    {compiled<&pausedGet>(methods::com_glidekit_core_TweenCore_paused_get)},
    {compiled<&pausedSet>(methods::com_glidekit_core_TweenCore_paused_set)},
};

} // namespace

// True for TweenCore and its subclasses; null and non-object values give false before the traits
// are read.
bool isTweenCore(CompiledFrame& frame, Atom value)
{
    if (!razuvez::isObjectAtom(value) || razuvez::isNull(value))
        return false;
    const Atom coreClass = razuvez::blockClass(frame, block::classes::com_glidekit_core_TweenCore)->toAtom();
    auto* classObject = static_cast<razuvez::ClassClosure*>(razuvez::atomObject(coreClass));
    return razuvez::atomObject(value)->traits()->isSubtypeOf(classObject->instanceTraits());
}

// One instance shared by all callers. Its ids are 0 until the class initialisers fill them, so
// callVirtual must not be used with an id before then.
VirtualIds& virtualIds()
{
    static VirtualIds ids;
    return ids;
}

Atom key(CompiledFrame& frame, Atom vars, const char* name) { return frame.getProperty(frame.publicName(name), vars); }

// Follows script truth, so an absent key, null, 0 and an empty string all count as false.
bool truthyKey(CompiledFrame& frame, Atom vars, const char* name) { return frame.toBoolean(key(frame, vars, name)); }

void setKey(CompiledFrame& frame, Atom object, const char* name, Atom value)
{
    frame.setProperty(frame.publicName(name), object, value);
}

// A null bag makes the walk's first index 0, which ends the loop at once, so callers need not test
// the value beforehand.
KeyWalk keysOf(Atom object)
{
    const bool isObject = razuvez::isObjectAtom(object) && !razuvez::isNull(object);
    return KeyWalk(isObject ? razuvez::atomObject(object) : nullptr);
}

void callKey(CompiledFrame& frame, Atom vars, const char* function, const char* params)
{
    // The key must hold a function; complete checks that it is truthy before coming here.
    const Atom callee = key(frame, vars, function);
    const Atom arguments = key(frame, vars, params);
    // An absent params key is passed to apply as null, which calls the function with no arguments.
    frame.callProperty(frame.publicName("apply"), callee, razuvez::nullObjectAtom,
                       razuvez::isNullOrUndefined(arguments) ? razuvez::nullObjectAtom : arguments);
}

VmObject* basicTweenClass(CompiledFrame& frame)
{
    return razuvez::blockClass(frame, block::classes::com_glidekit_BasicTween);
}

int32_t startingOverwriteMode(CompiledFrame& frame)
{
    constexpr int32_t kAutoOverwrite = 2;
    const Atom manager = razuvez::blockClass(frame, block::classes::com_glidekit_OverwriteManager)->toAtom();
    if (truthyKey(frame, manager, "enabled"))
        return frame.toInt32(key(frame, manager, "mode"));
    return frame.toInt32(frame.callProperty(frame.publicName("init"), manager, razuvez::intAtom(kAutoOverwrite)));
}

bool TweenCore::setEnabled(CompiledFrame& frame, VmObject* self, bool enabled, bool ignoreTimeline)
{
    Slots node(self);
    // The flag is the opposite of enabled and is written before the parent is called, so insert
    // and remove see the new state.
    node.setFlag(kGc, !enabled);
    VmObject* parent = node.object(kTimeline);
    if (enabled) {
        const double total = node.number(kCachedTotalTime);
        // Active means unpaused and strictly between the ends: with a total of 5, time 3 is active
        // while 0 and 5 are not. The cached duration is used even if it is dirty.
        node.setFlag(kActive, !node.flag(kCachedPaused) && total > 0 && total < node.number(kCachedTotalDuration));
        // Only a node that is out of its timeline is put back, which avoids a second insertion.
        // Subtracting the delay returns it to the start time it had.
        if (!ignoreTimeline && node.flag(kCachedOrphan) && parent)
            callVirtual(parent, virtualIds().insert, self,
                        frame.toAtom(node.number(kCachedStartTime) - node.number(kDelay)));
    } else {
        node.setFlag(kActive, false);
        // An orphan is already out of its timeline, so there is nothing to remove.
        if (!ignoreTimeline && !node.flag(kCachedOrphan) && parent)
            callVirtual(parent, virtualIds().remove, self, true);
    }
    // The base operation has no result of its own to report, whichever way it went.
    return false;
}

void TweenCore::complete(CompiledFrame& frame, VmObject* self, bool skipRender, bool suppressEvents)
{
    Slots node(self);
    // With skipRender false this only renders the node at its end and returns. The steps below,
    // callbacks included, run on a call with skipRender true.
    if (!skipRender) {
        callVirtual(self, virtualIds().renderTime, currentTotalDuration(self), suppressEvents, false);
        return;
    }
    VmObject* parent = node.object(kTimeline);
    // A parent that drops finished children gets the node disabled, and so removed. Otherwise the
    // node just goes inactive and keeps its place, so it can be played again.
    if (parent && Slots(parent).flag(kAutoRemoveChildren))
        callVirtual(self, virtualIds().setEnabled, false, false);
    else
        node.setFlag(kActive, false);
    // Placed after the state changes, so suppressing events skips only the callbacks.
    if (suppressEvents)
        return;
    const Atom vars = node.atom(kVars);
    const bool reversed = node.flag(kCachedReversed);
    // Each callback belongs to one direction and one end: onComplete needs forward play at or past
    // the total duration, onReverseComplete needs reversed play at exactly 0. For a zero-length
    // node both ends are 0, and the direction alone decides.
    if (truthyKey(frame, vars, "onComplete") && node.number(kCachedTotalTime) >= node.number(kCachedTotalDuration)
        && !reversed)
        callKey(frame, vars, "onComplete", "onCompleteParams");
    else if (reversed && node.number(kCachedTotalTime) == 0 && truthyKey(frame, vars, "onReverseComplete"))
        callKey(frame, vars, "onReverseComplete", "onReverseCompleteParams");
}

// Moves the node by shifting its start time so that the parent's present time corresponds to the
// requested one, then renders if the time differs. A node without a parent is left untouched, as
// there is no clock to measure against.
void TweenCore::setTotalTime(CompiledFrame& frame, VmObject* self, double time, bool suppressEvents)
{
    Slots node(self);
    VmObject* parent = node.object(kTimeline);
    if (!parent)
        return;
    // For a paused node the parent's clock counts as stopped at the pause time; setPaused adds the
    // elapsed pause to the start on resuming.
    const double parentTime =
        node.flag(kCachedPaused) ? node.number(kCachedPauseTime) : Slots(parent).number(kCachedTotalTime);
    // Reversed play counts the distance from the end. With parent time 20, total 10, time 4 and
    // scale 2, the start is 20 - 6 / 2 = 17 reversed and 20 - 4 / 2 = 18 forward.
    if (node.flag(kCachedReversed)) {
        const double duration = currentTotalDuration(self);
        node.setNumber(kCachedStartTime, parentTime - (duration - time) / node.number(kCachedTimeScale));
    } else {
        node.setNumber(kCachedStartTime, parentTime - time / node.number(kCachedTimeScale));
    }
    // setDirtyCache marks every ancestor up to the root, so a parent that is already dirty is
    // taken to mean that the walk can be spared.
    if (!Slots(parent).flag(kCacheIsDirty))
        setDirtyCache(self, false);
    // Setting the same time again still moves the start above but does not render.
    if (node.number(kCachedTotalTime) != time)
        callVirtual(self, virtualIds().renderTime, time, suppressEvents, false);
}

void TweenCore::setDirtyCache(VmObject* self, bool includeSelf)
{
    // Follows the parent links until a node has none. With includeSelf false the walk begins at
    // the parent, and a node without one marks nothing.
    for (VmObject* node = includeSelf ? self : Slots(self).object(kTimeline); node;
         node = Slots(node).object(kTimeline))
        Slots(node).setFlag(kCacheIsDirty, true);
}

void TweenCore::setPaused(CompiledFrame& frame, VmObject* self, bool paused)
{
    Slots node(self);
    VmObject* parent = node.object(kTimeline);
    // Repeating the current state must not get in here: a second pause would overwrite the pause
    // time, and a second resume would work with NaN.
    if (paused != node.flag(kCachedPaused) && parent) {
        if (paused) {
            node.setNumber(kCachedPauseTime, parentRawTime(parent));
        } else {
            // Shifts the start by the length of the pause, so the node goes on where it stopped.
            // Start 5, paused at 12 and resumed at 20, gives 5 + 20 - 12 = 13. The pause time is
            // cleared only after this use.
            node.setNumber(kCachedStartTime,
                           node.number(kCachedStartTime) + parentRawTime(parent) - node.number(kCachedPauseTime));
            node.setNumber(kCachedPauseTime, kNaN);
            // The node now occupies a later stretch of its parent, so ancestors' cached lengths
            // may no longer hold.
            setDirtyCache(self, false);
        }
        node.setFlag(kCachedPaused, paused);
        const double total = node.number(kCachedTotalTime);
        node.setFlag(kActive, !paused && total > 0 && total < node.number(kCachedTotalDuration));
    }
    // Stands outside the block above so that a disabled node is enabled even when it was not
    // paused. The paused flag is already cleared by now, which the active test in setEnabled
    // relies on.
    if (!paused && node.flag(kGc))
        callVirtual(self, virtualIds().setEnabled, true, false);
}

// The dirty flag is not cleared here. The base getter returns the cached value, so a class that
// does not override it gets the same answer on either path.
double TweenCore::currentTotalDuration(VmObject* self)
{
    Slots node(self);
    return node.flag(kCacheIsDirty) ? callVirtualNumber(self, virtualIds().totalDurationGet)
                                    : node.number(kCachedTotalDuration);
}

} // namespace vyr::game::tween
