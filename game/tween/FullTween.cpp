// FullTween: a BasicTween that repeats its cycle, plays every other cycle
// backwards on request, tells listeners of its events through a dispatcher
// it makes only when one is wanted, and changes its ends in flight.

#include "game/tween/FullTween.h"

#include <cmath>

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/tween/BasicTimeline.h"
#include "game/tween/BasicTween.h"
#include "game/tween/ScriptValues.h"
#include "game/tween/TweenCalls.h"
#include "game/tween/TweenCore.h"
#include "vm/core/Toplevel.h"
#include "vm/exec/BlockClasses.h"

namespace vyr::game::tween {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// The total duration of a tween that repeats without end.
constexpr double kEndless = 999999999999;
// Error id of the script TypeError that killProperties raises for a null list.
constexpr int32_t kNullReference = 1009;

// The plug-ins the class activates, in this order.
constexpr const char* kStandardPlugins[] = {
    "AutoAlphaPlugin",      "EndArrayPlugin",          "FramePlugin",          "RemoveTintPlugin",
    "TintPlugin",           "VisiblePlugin",           "VolumePlugin",         "BevelFilterPlugin",
    "BezierPlugin",         "BezierThroughPlugin",     "BlurFilterPlugin",     "ColorMatrixFilterPlugin",
    "ColorTransformPlugin", "DropShadowFilterPlugin",  "FrameLabelPlugin",     "GlowFilterPlugin",
    "HexColorsPlugin",      "RoundPropsPlugin",        "ShortRotationPlugin",
};

// Listener keys in the order the dispatcher registers them, with their events.
struct ListenerKey {
    // Name looked up in the tween's vars bag, where its value should be a function.
    const char* key;
    // Event type the function is registered under. The onUpdateListener key goes with the type
    // "change", so the two names do not always match.
    const char* event;
};
// initDispatcher and hasListenerKey both walk this table, so a new listener key needs just one
// more row here.
constexpr ListenerKey kListenerKeys[] = {
    {"onInitListener", "init"},     {"onStartListener", "start"},   {"onUpdateListener", "change"},
    {"onCompleteListener", "complete"}, {"onRepeatListener", "repeat"}, {"onReverseCompleteListener", "reverseComplete"},
};

// Reads a slot of BasicTween's class object, not of the tween or of FullTween's own class.
Atom tweenStatic(CompiledFrame& frame, uint32_t slot) { return Slots(basicTweenClass(frame)).atom(slot); }

// ---- Events ----------------------------------------------------------------------------

void dispatch(CompiledFrame& frame, VmObject* self, const char* type)
{
    // Without a dispatcher there is nobody to tell, so callers may dispatch without checking first
    // and no event object is built.
    const Atom dispatcher = Slots(self).atom(kDispatcher);
    if (!isObject(dispatcher))
        return;
    // The event is constructed with its type alone. The dispatcher handles the delivery.
    const Atom eventClass = razuvez::blockClass(frame, block::classes::com_glidekit_events_TweenEvent)->toAtom();
    frame.callProperty(frame.publicName("dispatchEvent"), dispatcher, frame.construct(eventClass, text(frame, type)));
}

// Makes the dispatcher if there is none yet, then registers the functions found in vars. It may
// run again on the same tween, as from invalidate: the existing dispatcher is kept, along with
// what scripts have added to it, and just the vars listeners are added again.
void initDispatcher(CompiledFrame& frame, VmObject* self)
{
    Slots tween(self);
    if (!isObject(tween.atom(kDispatcher))) {
        const Atom dispatcherClass = frame.getLex(frame.packageName("zephyl.events", "EventDispatcher"));
        // The tween itself is the constructor argument, so the dispatcher acts on the tween's
        // behalf instead of standing for itself.
        tween.setAtom(kDispatcher, frame.construct(dispatcherClass, self->toAtom()));
    }
    const Atom vars = tween.atom(kVars);
    for (const ListenerKey& listener : kListenerKeys) {
        // The value must really be a function. A truthy value of another kind passes
        // hasListenerKey and so gets a dispatcher made, but it is skipped here.
        const Atom function = key(frame, vars, listener.key);
        if (!isFunction(frame, function))
            continue;
        // The last three arguments are no capture, priority 0 and a weak reference. The vars bag
        // keeps its own reference to the function, so the weak one does not leave the function
        // without a holder while the bag has it.
        frame.callProperty(frame.publicName("addEventListener"), tween.atom(kDispatcher), text(frame, listener.event),
                           function, razuvez::falseAtom, razuvez::intAtom(0), razuvez::trueAtom);
        // The string_view compares the characters; comparing the two pointers would not be
        // reliable. The flag lets renderTime skip building a change event on each render when
        // nobody asked for it.
        if (std::string_view(listener.event) == "change")
            tween.setFlag(kHasUpdateListener, true);
    }
}

// Decides whether the constructor needs a dispatcher at all. A key that is present but null, false
// or 0 counts as absent.
bool hasListenerKey(CompiledFrame& frame, Atom vars)
{
    // One hit is enough, because initDispatcher then walks the whole table itself.
    for (const ListenerKey& listener : kListenerKeys) {
        if (truthyKey(frame, vars, listener.key))
            return true;
    }
    return false;
}

// ---- Class and construction ----------------------------------------------------------------

Atom classInit(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots statics(self);
    statics.setNumber(kFullVersion, 11.698);
    statics.setInteger(kFullOverwriteMode, startingOverwriteMode(frame));
    // Both statics receive the same function object. It serves for delayed calls too, because
    // delayedCall makes a tween whose target is the function to be called, so killing the tweens
    // of that function cancels the call.
    const Atom killTweensOf = frame.getProperty(frame.publicName("killTweensOf"), basicTweenClass(frame)->toAtom());
    statics.setAtom(kFullKillTweensOf, killTweensOf);
    statics.setAtom(kFullKillDelayedCallsTo, killTweensOf);
    // The classes are collected into one array, in the order of kStandardPlugins, and handed to
    // TweenPlugin's activate in a single call.
    const Atom plugins = newArray(frame);
    for (const char* name : kStandardPlugins)
        push(frame, plugins, frame.getLex(frame.packageName("com.glidekit.plugins", name)));
    frame.callProperty(frame.publicName("activate"),
                       razuvez::blockClass(frame, block::classes::com_glidekit_plugins_TweenPlugin)->toAtom(), plugins);
    return razuvez::undefinedAtom;
}

// Runs the base constructor first and then reads the options that BasicTween does not know: yoyo,
// repeat, repeatDelay and the listeners. Whatever the base constructor renders therefore happens
// with no repeats and no dispatcher, and the steps at the end make up for that.
Atom construct(VmObject* self, Atom target, double duration, Atom varsArgument, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots tween(self);
    // An immediate render of the base constructor already runs this class's
    // render, which must find the fields at their initial values.
    tween.setNumber(kRepeatDelay, 0);
    // From here on the tween's slots are filled. The options below are read back from the kVars
    // slot and not from varsArgument.
    coreplayer::api::constructSuper(env, self->toAtom(), {target, frame.toAtom(duration), varsArgument});
    const Atom vars = tween.atom(kVars);
    tween.setFlag(kYoyo, truthyKey(frame, vars, "yoyo"));
    // Going through an unsigned conversion keeps negative counts: -1 becomes 4294967295 and turns
    // back into -1, which means repeating without end. A missing key converts to NaN and then to
    // 0, and 2.9 becomes 2.
    tween.setInteger(kRepeat, int32_t(frame.toUint32(key(frame, vars, "repeat"))));
    // A missing delay must become 0 explicitly, since converting undefined to a number gives NaN,
    // which would spread into the total duration.
    tween.setNumber(kRepeatDelay,
                    truthyKey(frame, vars, "repeatDelay") ? frame.toNumber(key(frame, vars, "repeatDelay")) : 0);
    // The total duration may have been worked out during the base constructor, while repeat was
    // still 0. Marking it stale makes totalDurationGet count the repeats and their delays.
    tween.setFlag(kCacheIsDirty, true);
    if (hasListenerKey(frame, vars)) {
        initDispatcher(frame, self);
        // A tween with no duration and no delay can have finished inside the base constructor,
        // when dispatch found no dispatcher. Its listeners are told here instead.
        if (duration == 0 && tween.number(kDelay) == 0) {
            dispatch(frame, self, "change");
            dispatch(frame, self, "complete");
        }
    }
    // When the target is itself a tween or timeline, timeScale in vars names a property of that
    // target to be tweened, so it must not change the speed of this tween.
    if (truthyKey(frame, vars, "timeScale") && !isTweenCore(frame, target))
        tween.setNumber(kCachedTimeScale, frame.toNumber(key(frame, vars, "timeScale")));
    return razuvez::undefinedAtom;
}

// ---- Rendering ---------------------------------------------------------------------------

// p raised to (power + 1) by repeated multiplication.
double power(double base, int32_t power)
{
    // The result starts as the base itself, hence the extra one in the exponent: power(0.5, 2) is
    // 0.5 * 0.5 * 0.5 = 0.125, and a power of 0 returns the base unchanged.
    double result = base;
    for (int32_t i = 0; i < power; ++i)
        result *= base;
    return result;
}

// Type 1 starts slowly, type 2 ends slowly, and other types do both, half each. With easePower 1
// and p 0.25 they give 0.0625, 0.4375 and 0.125. In the last case both halves reach 0.5 at p =
// 0.5, so the curve has no jump.
double fastEaseRatio(int32_t type, int32_t easePower, double p)
{
    if (type == 1)
        return power(p, easePower);
    if (type == 2)
        return 1 - power(1 - p, easePower);
    return p < 0.5 ? 0.5 * power(2 * p, easePower) : 1 - 0.5 * power(2 * (1 - p), easePower);
}

// Picks the cheapest way to the ratio: arithmetic for eases that init found in the lookup table,
// an inline formula for the default ease, and a script call for the rest.
double easedRatio(CompiledFrame& frame, Slots& tween)
{
    const double time = tween.number(kCachedTime);
    const double duration = tween.number(kCachedDuration);
    if (tween.integer(kEaseType) != 0)
        return fastEaseRatio(tween.integer(kEaseType), tween.integer(kEasePower), time / duration);
    const Atom ease = tween.atom(kEase);
    // Computes the default ease without a call into script. At a quarter of the duration, left is
    // 0.75 and the ratio is 1 - 0.5625 = 0.4375.
    if (ease == Slots(basicTweenClass(frame)).atom(kDefaultEase)) {
        const double left = 1 - time / duration;
        return 1 - left * left;
    }
    // The ease function gets the time, a start of 0, a change of 1 and the duration, so what it
    // returns is directly the ratio.
    return frame.toNumber(frame.call(ease, razuvez::nullObjectAtom, frame.toAtom(time), razuvez::intAtom(0),
                                     razuvez::intAtom(1), frame.toAtom(duration)));
}

// What the placing steps of one render find out and renderTime acts on afterwards. The first two
// fields are filled before anything is placed, because placing overwrites the slots they come
// from.
struct RenderState {
    // Position within the cycle before this render. renderTime stops early when the new position
    // equals it.
    double prevTime;
    // Position over all cycles before this render. Zero means the tween had not left its start.
    double prevTotalTime;
    // The tween reached the end it is playing towards: the total duration when forwards, 0 when
    // reversed.
    bool isComplete = false;
    // The count of completed cycles changed, in either direction.
    bool repeated = false;
    // The ratio still has to come from the ease. It stays false when placing has already fixed the
    // ratio at exactly 0 or 1.
    bool setRatio = false;
};

// Clamps the requested time to the whole tween and stores it as if there were a single cycle;
// placeInRepeats then corrects the cached time for repeating tweens. force is a reference because
// a tween without duration can need a render although its cached time does not move.
void placeInCycle(Slots& tween, double time, double totalDuration, bool& force, RenderState& state)
{
    const double duration = tween.number(kCachedDuration);
    if (time >= totalDuration) {
        tween.setNumber(kCachedTotalTime, totalDuration);
        tween.setNumber(kCachedTime, duration);
        tween.setNumber(kRatio, 1);
        // A reversed tween standing at its far end has its whole way still to go, so it is not
        // complete.
        state.isComplete = !tween.flag(kCachedReversed);
        // With no duration the cached time is 0 on both sides of the tween, so the unclamped time
        // of the last render is needed to notice that the playhead crossed it.
        if (duration == 0) {
            const double rawPrevTime = tween.number(kRawPrevTime);
            // Forces a render when the playhead lands exactly on the tween or arrives from before
            // it, unless the raw time is unchanged. From -1 to 0.5 is forced; from 0.5 to 0.7 is
            // not.
            if ((time == 0 || rawPrevTime < 0) && rawPrevTime != time)
                force = true;
            // Stored after the comparison above, which needs the previous value.
            tween.setNumber(kRawPrevTime, time);
        }
    } else if (time <= 0) {
        // Just a time before the start makes the tween inactive. At exactly 0 the flag is left as
        // it is.
        if (time < 0) {
            tween.setFlag(kActive, false);
            if (duration == 0) {
                const double rawPrevTime = tween.number(kRawPrevTime);
                // The playhead moves back over a tween without duration. From 0.3 to -0.1 the
                // render is forced and the tween is complete; from 0 to -0.1 it is forced but not
                // complete, as the playhead had not been past it.
                if (rawPrevTime >= 0) {
                    force = true;
                    state.isComplete = rawPrevTime > 0;
                }
                tween.setNumber(kRawPrevTime, time);
            }
        }
        // On the first render at 0 the cached time is already 0 and renderTime would stop early.
        // Forcing it lets the tween initialise and write its start values.
        if (time == 0 && !tween.flag(kInitted))
            force = true;
        tween.setNumber(kCachedTotalTime, 0);
        tween.setNumber(kCachedTime, 0);
        tween.setNumber(kRatio, 0);
        // A reversed tween finishes at 0, but not if it already stood there before this render;
        // otherwise it would complete again.
        if (tween.flag(kCachedReversed) && state.prevTotalTime != 0)
            state.isComplete = true;
    } else {
        // Total time and cycle time are the same here, which holds for a tween without repeats.
        // The ratio is left to the ease.
        tween.setNumber(kCachedTotalTime, time);
        tween.setNumber(kCachedTime, time);
        state.setRatio = true;
    }
}

// Turns the total time into a cycle number and a time within that cycle. With a duration of 2, a
// repeat delay of 1 and a total time of 3.5, cycleDuration is 3, cycles is 1 and the local time is
// 0.5; a yoyo tween plays that cycle backwards and gets 1.5.
void placeInRepeats(Slots& tween, double time, RenderState& state)
{
    const int32_t repeat = tween.integer(kRepeat);
    const double duration = tween.number(kCachedDuration);
    const double cycleDuration = duration + tween.number(kRepeatDelay);
    const int32_t prevCycles = tween.integer(kCyclesComplete);
    // An exact multiple marks the end of a cycle. At a total time of 3 with a cycleDuration of 3
    // the quotient is 1, and the step below brings the count back to 0, so the tween shows the end
    // of its first cycle and not the start of its second.
    const double quotient = tween.number(kCachedTotalTime) / cycleDuration;
    int32_t cycles = razuvez::VmCore::doubleToInt32(quotient);
    // The end of a cycle still belongs to that cycle.
    if (cycles != 0 && double(cycles) == quotient)
        --cycles;
    // The old count was read above, before this overwrites it. The comparison on the next line
    // depends on that order.
    tween.setInteger(kCyclesComplete, cycles);
    state.repeated = prevCycles != cycles;
    if (state.isComplete) {
        // With an odd repeat count the last cycle of a yoyo tween runs backwards, so a finished
        // tween rests at its start: repeat 1 means once there and once back. This undoes the end
        // position that placeInCycle stored.
        if (tween.flag(kYoyo) && repeat % 2 != 0) {
            tween.setNumber(kCachedTime, 0);
            tween.setNumber(kRatio, 0);
        }
    } else if (time > 0) {
        // Time since the current cycle began, which can run past the duration into the repeat
        // delay.
        double local = tween.number(kCachedTotalTime) - cycleDuration * cycles;
        // In a backward cycle the repeat delay makes the mirrored time negative: with a duration
        // of 2 and a local time of 2.5 it is -0.5. The check further down then holds it at 0.
        if (tween.flag(kYoyo) && cycles % 2 != 0) {
            local = duration - local;
        } else if (local >= duration) {
            // During the repeat delay of a forward cycle the tween waits at its end. The ratio is
            // set to exactly 1 and the ease is not asked, so the end values are met precisely.
            local = duration;
            tween.setNumber(kRatio, 1);
            state.setRatio = false;
        }
        // Also catches the delay after a backward cycle, where the tween waits at its start with a
        // ratio of exactly 0.
        if (local <= 0) {
            local = 0;
            tween.setNumber(kRatio, 0);
            state.setRatio = false;
        }
        tween.setNumber(kCachedTime, local);
    } else {
        tween.setInteger(kCyclesComplete, 0);
    }
}

// Calls the callback from vars first and the event listeners second. The listeners are reached
// even if vars has no such callback.
void announce(CompiledFrame& frame, VmObject* self, const char* callback, const char* params, const char* event)
{
    const Atom vars = Slots(self).atom(kVars);
    if (truthyKey(frame, vars, callback))
        callKey(frame, vars, callback, params);
    dispatch(frame, self, event);
}

// Places the time, then initialises, eases, writes the values and reports, in that order. Script
// code runs at several points on the way and can kill the tween, so the later reports look at its
// flags again.
Atom renderTime(VmObject* self, double time, bool suppressEvents, bool force, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots tween(self);
    const double totalDuration = TweenCore::currentTotalDuration(self);
    // Must be taken before placeInCycle, which overwrites both slots.
    RenderState state{tween.number(kCachedTime), tween.number(kCachedTotalTime)};
    placeInCycle(tween, time, totalDuration, force, state);
    if (tween.integer(kRepeat) != 0)
        placeInRepeats(tween, time, state);
    // Nothing visible moved. Two renders inside one repeat delay, for example, both hold the
    // cached time at the duration, and the second one ends here. The total time and the cycle
    // count have been updated by then.
    if (!force && tween.number(kCachedTime) == state.prevTime)
        return razuvez::undefinedAtom;
    // Initialising waits for the first render that gets this far, so the start values are read
    // from the target as late as possible.
    if (!tween.flag(kInitted))
        callVirtual(self, virtualIds().init);
    // A paused tween can still be rendered, for instance by a jump to another time, and must not
    // become active through that.
    if (!tween.flag(kActive) && !tween.flag(kCachedPaused))
        tween.setFlag(kActive, true);
    // Has to follow init, which looks up the ease type and power that easedRatio uses.
    if (state.setRatio)
        tween.setNumber(kRatio, easedRatio(frame, tween));
    // The start is reported when the tween leaves total time 0, or at once if it has no duration.
    // This comes before writeRecords, so the callback runs before this render changes the target.
    if (state.prevTotalTime == 0 && (tween.number(kCachedTotalTime) != 0 || tween.number(kCachedDuration) == 0)
        && !suppressEvents)
        announce(frame, self, "onStart", "onStartParams", "start");
    BasicTween::writeRecords(frame, self);
    // The vars callback and the change listeners have separate flags, so a tween with neither pays
    // for no script call here.
    if (tween.flag(kHasUpdate) && !suppressEvents)
        callKey(frame, tween.atom(kVars), "onUpdate", "onUpdateParams");
    if (tween.flag(kHasUpdateListener) && !suppressEvents)
        dispatch(frame, self, "change");
    // The update callback or a listener may have killed the tween just above, in which case no
    // repeat is reported.
    if (state.repeated && !suppressEvents && !tween.flag(kGc))
        announce(frame, self, "onRepeat", "onRepeatParams", "repeat");
    // Checked again for the same reason, since the repeat callback may also have killed the tween.
    // Plug-ins hear of the end before complete runs.
    if (state.isComplete && !tween.flag(kGc)) {
        if (tween.flag(kHasPlugins) && tween.object(kCachedPT1))
            BasicTween::notifyPlugins(frame, "onComplete", self);
        // The first argument is skipRender: the end position has just been rendered, and complete
        // must not render it a second time.
        callVirtual(self, virtualIds().complete, true, suppressEvents);
    }
    return razuvez::undefinedAtom;
}

// The base does the completing. This override adds the event, which is sent after the base has
// finished and not at all when events are suppressed.
Atom complete(VmObject* self, bool skipRender, bool suppressEvents, MethodEnv* env)
{
    CompiledFrame frame(env);
    TweenCore::complete(frame, self, skipRender, suppressEvents);
    Slots tween(self);
    if (suppressEvents || !isObject(tween.atom(kDispatcher)))
        return razuvez::undefinedAtom;
    const bool reversed = tween.flag(kCachedReversed);
    // placeInCycle stores the clamped end itself, not a value near it, so an exact comparison
    // works. Direction and position must agree: a forward tween reports complete at its far end, a
    // reversed one reverseComplete at 0, and other combinations send nothing.
    if (tween.number(kCachedTotalTime) == tween.number(kCachedTotalDuration) && !reversed)
        dispatch(frame, self, "complete");
    else if (reversed && tween.number(kCachedTotalTime) == 0)
        dispatch(frame, self, "reverseComplete");
    return razuvez::undefinedAtom;
}

// ---- Initialisation ---------------------------------------------------------------------

Atom init(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots tween(self);
    // startAt holds the values the target should have when this tween begins. They must be on the
    // target before the base init below records where the properties start.
    const Atom startAt = key(frame, tween.atom(kVars), "startAt");
    if (frame.toBoolean(startAt)) {
        // Written into the caller's own startAt object, not into a copy. Both keys are replaced
        // even if the caller had set them.
        frame.setProperty(frame.publicName("overwrite"), startAt, razuvez::intAtom(0));
        frame.setProperty(frame.publicName("immediateRender"), startAt, razuvez::trueAtom);
        // A tween of duration 0 on the same target puts the values there, with immediateRender
        // making it act during its construction. The new tween is not kept.
        FullTween::newTween(frame, tween.atom(kTarget), 0, startAt);
    }
    dispatch(frame, self, "init");
    callBase(basicTweenClass(frame), self, virtualIds().init);
    // Maps an ease function to a pair: the type at index 0 and the power at index 1, as
    // fastEaseRatio takes them.
    VmObject* lookup = razuvez::atomObject(tweenStatic(frame, kFastEaseLookup));
    const Atom ease = tween.atom(kEase);
    // An ease that is not in the table gets no type from here.
    if (lookup->hasByAtom(ease)) {
        const Atom entry = lookup->getByAtom(ease);
        tween.setInteger(kEaseType, frame.toInt32(frame.getProperty(frame.publicName("0"), entry)));
        tween.setInteger(kEasePower, frame.toInt32(frame.getProperty(frame.publicName("1"), entry)));
    }
    return razuvez::undefinedAtom;
}

// Reads the repeat options and listeners from vars again, so changes made to the bag since
// construction take effect, and then lets the base invalidate its part.
Atom invalidate(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots tween(self);
    const Atom vars = tween.atom(kVars);
    // Tests for a value loosely equal to true: true and 1 pass, 2 does not.
    tween.setFlag(kYoyo, looselyEqual(frame, key(frame, vars, "yoyo"), razuvez::trueAtom));
    tween.setInteger(kRepeat, truthyKey(frame, vars, "repeat")
                                  ? razuvez::VmCore::doubleToInt32(frame.toNumber(key(frame, vars, "repeat")))
                                  : 0);
    tween.setNumber(kRepeatDelay,
                    truthyKey(frame, vars, "repeatDelay") ? frame.toNumber(key(frame, vars, "repeatDelay")) : 0);
    // Cleared first so that it reflects the present bag. initDispatcher sets it again if
    // onUpdateListener still holds a function.
    tween.setFlag(kHasUpdateListener, false);
    // Once one of these three keys is present, initDispatcher goes through the whole listener
    // table and not just these three.
    if (!razuvez::isNullOrUndefined(key(frame, vars, "onCompleteListener"))
        || !razuvez::isNullOrUndefined(key(frame, vars, "onUpdateListener"))
        || !razuvez::isNullOrUndefined(key(frame, vars, "onStartListener")))
        initDispatcher(frame, self);
    // The repeat count or delay may have changed, and with them the total duration.
    TweenCore::setDirtyCache(self, true);
    callBase(basicTweenClass(frame), self, virtualIds().invalidate);
    return razuvez::undefinedAtom;
}

Atom initDispatcherMethod(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    initDispatcher(frame, self);
    return razuvez::undefinedAtom;
}

// ---- Changing the ends in flight ------------------------------------------------------------

void restartFromNow(CompiledFrame& frame, VmObject* self)
{
    // Moves the start of the tween to the parent's current time, so its full duration lies ahead
    // again. The caller must make sure that there is a parent.
    Slots tween(self);
    VmObject* parent = tween.object(kTimeline);
    tween.setNumber(kCachedStartTime, Slots(parent).number(kCachedTime));
    TweenCore::setDirtyCache(self, false);
    // A tween that was dropped has to be enabled again; a live one is inserted anew at its changed
    // place. The time given to insert leaves out the delay: a start time of 5 with a delay of 2
    // goes in at 3.
    if (tween.flag(kGc))
        callVirtual(self, virtualIds().setEnabled, true, false);
    else
        callVirtual(parent, virtualIds().insert, self,
                    frame.toAtom(tween.number(kCachedStartTime) - tween.number(kDelay)));
}

// The records continue from the current values to the new ends over what is
// left of the ratio.
void reproject(Slots& tween, double ratio)
{
    // Expects records fresh from init, whose start is the current value. With a current value of
    // 40, an end of 100 and a ratio of 0.4, the change of 60 becomes 60 / 0.6 = 100 and the start
    // 0. At ratio 0.4 that still gives 40, so nothing jumps, and at ratio 1 it gives 100. The
    // ratio must be below 1.
    for (VmObject* record = tween.object(kCachedPT1); record; record = Slots(record).object(kRecordNextNode)) {
        Slots fields(record);
        const double end = fields.number(kRecordStart) + fields.number(kRecordChange);
        const double change = fields.number(kRecordChange) / (1 - ratio);
        fields.setNumber(kRecordChange, change);
        fields.setNumber(kRecordStart, end - change);
    }
}

// Merges new end values into the tween. With resetDuration the tween starts over from the current
// values with its full duration; without it the timing stays and the records are bent towards the
// new ends.
Atom updateTo(VmObject* self, Atom newVars, bool resetDuration, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots tween(self);
    // Read before the steps below, which can render or initialise the tween again. reproject needs
    // the ratio at which the current values were written.
    const double ratio = tween.number(kRatio);
    VmObject* parent = tween.object(kTimeline);
    // A tween whose start still lies ahead on the parent keeps its place.
    if (resetDuration && parent && tween.number(kCachedStartTime) < Slots(parent).number(kCachedTime))
        restartFromNow(frame, self);
    const Atom vars = tween.atom(kVars);
    // Copies into the tween's own bag: names that exist are replaced and the others stay.
    for (Atom name : keyList(newVars))
        razuvez::atomObject(vars)->setByAtom(name, razuvez::atomObject(newVars)->getByAtom(name));
    // Nothing has been recorded yet, so the coming init will pick up the merged bag by itself.
    if (!tween.flag(kInitted))
        return razuvez::undefinedAtom;
    // Clearing the flag is enough: the next render calls init, which takes the target's current
    // values as the new start.
    if (resetDuration) {
        tween.setFlag(kInitted, false);
        return razuvez::undefinedAtom;
    }
    // Plug-ins are told while the old records still exist, before init builds new ones.
    if (tween.flag(kNotifyPluginsOfEnabled) && tween.object(kCachedPT1))
        BasicTween::notifyPlugins(frame, "onDisable", self);
    const double time = tween.number(kCachedTime);
    // Very close to the end 1 - ratio is nearly 0, and dividing by it would blow up the records. A
    // time of 9.99 in a duration of 10 gives 0.999 and takes this way.
    if (time / tween.number(kCachedDuration) > 0.998) {
        // Goes back to the original start values first, without events, so that the init triggered
        // by the second render records those and not the almost finished ones.
        callVirtual(self, virtualIds().renderTime, 0.0, true, false);
        tween.setFlag(kInitted, false);
        callVirtual(self, virtualIds().renderTime, time, true, false);
    } else if (time > 0) {
        // init records the current values as the start, and reproject then shifts the records so
        // that the present ratio still yields these values.
        tween.setFlag(kInitted, false);
        callVirtual(self, virtualIds().init);
        reproject(tween, ratio);
    }
    return razuvez::undefinedAtom;
}

Atom setDestination(VmObject* self, razuvez::String* property, Atom value, bool adjustStartValues, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom vars = frame.newObject({});
    razuvez::atomObject(vars)->setByAtom(frame.toAtom(property), value);
    // The flag is turned round: adjusting the start values means keeping the timing, so
    // resetDuration is false exactly when adjustStartValues is true.
    updateTo(self, vars, !adjustStartValues, env);
    return razuvez::undefinedAtom;
}

Atom killProperties(VmObject* self, VmObject* nameList, MethodEnv* env)
{
    CompiledFrame frame(env);
    // A script passing null gets a script error it can catch.
    if (!nameList)
        frame.throwError(razuvez::Toplevel::kTypeErrorClass, kNullReference);
    const Atom names = nameList->toAtom();
    const Atom lookup = frame.newObject({});
    // Turns the list into an object with the names as keys, the form killVars takes. Names are
    // converted to strings, and duplicates fall together into one key, so the backward order makes
    // no difference.
    for (int32_t i = int32_t(lengthOf(frame, names)) - 1; i >= 0; --i)
        razuvez::atomObject(lookup)->setByAtom(frame.toString(elementAt(names, uint32_t(i)))->toAtom(),
                                               razuvez::trueAtom);
    callVirtual(self, virtualIds().killVars, lookup, true);
    return razuvez::undefinedAtom;
}

// ---- The dispatcher's operations ------------------------------------------------------------

Atom addEventListener(VmObject* self, razuvez::String* type, VmObject* function, bool useCapture, int32_t priority,
                      bool useWeakReference, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom listener = atomOf(function);
    Slots tween(self);
    // Making the dispatcher here also registers the listeners found in vars, before the one being
    // added.
    if (!isObject(tween.atom(kDispatcher)))
        initDispatcher(frame, self);
    // Without this flag renderTime would send no change events and the new listener would stay
    // silent.
    if (type == frame.core()->internCString("change"))
        tween.setFlag(kHasUpdateListener, true);
    frame.callProperty(frame.publicName("addEventListener"), tween.atom(kDispatcher), frame.toAtom(type), listener,
                       frame.toAtom(useCapture), razuvez::intAtom(priority), frame.toAtom(useWeakReference));
    return razuvez::undefinedAtom;
}

Atom removeEventListener(VmObject* self, razuvez::String* type, VmObject* function, bool useCapture, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom listener = atomOf(function);
    // No dispatcher means there is no listener to remove, so none is made for this.
    // kHasUpdateListener stays as it is.
    const Atom dispatcher = Slots(self).atom(kDispatcher);
    if (isObject(dispatcher))
        frame.callProperty(frame.publicName("removeEventListener"), dispatcher, frame.toAtom(type), listener,
                           frame.toAtom(useCapture));
    return razuvez::undefinedAtom;
}

bool askDispatcher(CompiledFrame& frame, VmObject* self, const char* question, Atom argument)
{
    // A tween that never needed a dispatcher answers false, and asking does not create one.
    const Atom dispatcher = Slots(self).atom(kDispatcher);
    return isObject(dispatcher)
           && frame.toBoolean(frame.callProperty(frame.publicName(question), dispatcher, argument));
}

bool hasEventListener(VmObject* self, razuvez::String* type, MethodEnv* env)
{
    CompiledFrame frame(env);
    return askDispatcher(frame, self, "hasEventListener", frame.toAtom(type));
}

bool willTrigger(VmObject* self, razuvez::String* type, MethodEnv* env)
{
    CompiledFrame frame(env);
    return askDispatcher(frame, self, "willTrigger", frame.toAtom(type));
}

bool dispatchEvent(VmObject* self, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The event comes ready made from the script, unlike in dispatch, which builds its own from a
    // type.
    return askDispatcher(frame, self, "dispatchEvent", atomOf(event));
}

// ---- Accessors ------------------------------------------------------------------------------

double currentProgressGet(VmObject* self, MethodEnv*)
{
    Slots tween(self);
    // The fraction of the current cycle, not of the whole tween. In a backward cycle it falls from
    // 1 to 0.
    return tween.number(kCachedTime) / tween.number(kCachedDuration);
}

// The repeat delays are not counted and a backward cycle is not mirrored.
Atom currentProgressSet(VmObject* self, double progress, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots tween(self);
    const double duration = tween.number(kCachedDuration);
    const int32_t cycles = tween.integer(kCyclesComplete);
    TweenCore::setTotalTime(frame, self, cycles == 0 ? duration * progress : duration * progress + cycles * duration,
                            false);
    return razuvez::undefinedAtom;
}

double totalProgressGet(VmObject* self, MethodEnv*)
{
    // Repeat delays count here, since they are part of the total duration.
    return Slots(self).number(kCachedTotalTime) / TweenCore::currentTotalDuration(self);
}

Atom totalProgressSet(VmObject* self, double progress, MethodEnv* env)
{
    CompiledFrame frame(env);
    TweenCore::setTotalTime(frame, self, TweenCore::currentTotalDuration(self) * progress, false);
    return razuvez::undefinedAtom;
}

// Sets the time within the current cycle and leaves the cycle number alone. With a duration of 2,
// a repeat delay of 1, one completed cycle and yoyo, a time of 0.5 becomes 2 - 0.5 + 3 = 4.5,
// which placeInRepeats turns back into 0.5.
Atom currentTimeSet(VmObject* self, double time, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots tween(self);
    const int32_t cycles = tween.integer(kCyclesComplete);
    const double duration = tween.number(kCachedDuration);
    const double cycleDuration = duration + tween.number(kRepeatDelay);
    // In the first cycle the given time already is the total time.
    double total = time;
    if (cycles != 0)
        total = (tween.flag(kYoyo) && cycles % 2 != 0 ? duration - time : time) + cycles * cycleDuration;
    TweenCore::setTotalTime(frame, self, total, false);
    return razuvez::undefinedAtom;
}

double totalDurationGet(VmObject* self, MethodEnv*)
{
    Slots tween(self);
    // Recomputed just when something marked it stale. The delay lies between cycles, so it counts
    // once less than the duration: a duration of 2, repeat 2 and a delay of 1 give 2 * 3 + 1 * 2 =
    // 8.
    if (tween.flag(kCacheIsDirty)) {
        const int32_t repeat = tween.integer(kRepeat);
        tween.setNumber(kCachedTotalDuration, repeat == -1 ? kEndless
                                                           : tween.number(kCachedDuration) * (repeat + 1)
                                                                 + tween.number(kRepeatDelay) * repeat);
        tween.setFlag(kCacheIsDirty, false);
    }
    return tween.number(kCachedTotalDuration);
}

Atom totalDurationSet(VmObject* self, double total, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots tween(self);
    const int32_t repeat = tween.integer(kRepeat);
    // A tween without end has no total to divide up, and repeat + 1 would be a division by 0.
    if (repeat == -1)
        return razuvez::undefinedAtom;
    // The reverse of totalDurationGet: a total of 8 with repeat 2 and a delay of 1 gives (8 - 2) /
    // 3 = 2. The number and length of the repeat delays stay the same.
    const double duration = (total - repeat * tween.number(kRepeatDelay)) / (repeat + 1);
    // Set as a script property so that the duration setter runs, instead of writing the slot
    // behind its back.
    frame.setProperty(frame.publicName("duration"), self->toAtom(), frame.toAtom(duration));
    return razuvez::undefinedAtom;
}

double timeScaleGet(VmObject* self, MethodEnv*) { return Slots(self).number(kCachedTimeScale); }

Atom timeScaleSet(VmObject* self, double scale, MethodEnv* env)
{
    CompiledFrame frame(env);
    BasicTimeline::setTimeScale(frame, self, scale);
    return razuvez::undefinedAtom;
}

int32_t repeatGet(VmObject* self, MethodEnv*) { return Slots(self).integer(kRepeat); }

Atom repeatSet(VmObject* self, int32_t repeat, MethodEnv*)
{
    // The cycle count and the cached time are not touched. The total duration depends on the
    // count, so it is marked stale next.
    Slots(self).setInteger(kRepeat, repeat);
    TweenCore::setDirtyCache(self, true);
    return razuvez::undefinedAtom;
}

double repeatDelayGet(VmObject* self, MethodEnv*) { return Slots(self).number(kRepeatDelay); }

Atom repeatDelaySet(VmObject* self, double delay, MethodEnv*)
{
    // Changes the length of a cycle, and with it how placeInRepeats divides the total time from
    // the next render on.
    Slots(self).setNumber(kRepeatDelay, delay);
    TweenCore::setDirtyCache(self, true);
    return razuvez::undefinedAtom;
}

// Ties the functions above to the script methods they carry out. A function that scripts should
// reach needs a row here with its matching method index.
const GameBindings kFullTweenBindings{
    {compiled<&classInit>(methods::com_glidekit_FullTween_cinit)},
    {compiled<&construct>(methods::com_glidekit_FullTween_iinit)},
    {compiled<&renderTime>(methods::com_glidekit_FullTween_renderTime)},
    {compiled<&complete>(methods::com_glidekit_FullTween_complete)},
    {compiled<&invalidate>(methods::com_glidekit_FullTween_invalidate)},
    {compiled<&currentTimeSet>(methods::com_glidekit_FullTween_currentTime_set)},
    {compiled<&totalDurationGet>(methods::com_glidekit_FullTween_totalDuration_get)},
    {compiled<&totalDurationSet>(methods::com_glidekit_FullTween_totalDuration_set)},
    {compiled<&init>(methods::com_glidekit_FullTween_protected_init)},
    {compiled<&updateTo>(methods::com_glidekit_FullTween_updateTo)},
    {compiled<&setDestination>(methods::com_glidekit_FullTween_setDestination)},
    {compiled<&killProperties>(methods::com_glidekit_FullTween_killProperties)},
    {compiled<&initDispatcherMethod>(methods::com_glidekit_FullTween_protected_initDispatcher)},
    {compiled<&addEventListener>(methods::com_glidekit_FullTween_addEventListener)},
    {compiled<&removeEventListener>(methods::com_glidekit_FullTween_removeEventListener)},
    {compiled<&hasEventListener>(methods::com_glidekit_FullTween_hasEventListener)},
    {compiled<&willTrigger>(methods::com_glidekit_FullTween_willTrigger)},
    {compiled<&dispatchEvent>(methods::com_glidekit_FullTween_dispatchEvent)},
    {compiled<&currentProgressGet>(methods::com_glidekit_FullTween_currentProgress_get)},
    {compiled<&currentProgressSet>(methods::com_glidekit_FullTween_currentProgress_set)},
    {compiled<&totalProgressGet>(methods::com_glidekit_FullTween_totalProgress_get)},
    {compiled<&totalProgressSet>(methods::com_glidekit_FullTween_totalProgress_set)},
    {compiled<&timeScaleGet>(methods::com_glidekit_FullTween_timeScale_get)},
    {compiled<&timeScaleSet>(methods::com_glidekit_FullTween_timeScale_set)},
    {compiled<&repeatGet>(methods::com_glidekit_FullTween_repeat_get)},
    {compiled<&repeatSet>(methods::com_glidekit_FullTween_repeat_set)},
    {compiled<&repeatDelayGet>(methods::com_glidekit_FullTween_repeatDelay_get)},
    {compiled<&repeatDelaySet>(methods::com_glidekit_FullTween_repeatDelay_set)},
};

} // namespace

VmObject* FullTween::classObject(CompiledFrame& frame)
{
    return razuvez::blockClass(frame, block::classes::com_glidekit_FullTween);
}

Atom FullTween::newTween(CompiledFrame& frame, Atom target, double duration, Atom vars)
{
    // Goes through script construction, so the constructor above runs as it would for a tween made
    // by a script.
    return frame.construct(classObject(frame)->toAtom(), target, frame.toAtom(duration), vars);
}

} // namespace vyr::game::tween
