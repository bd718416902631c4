// BasicTween: animates numeric properties of one target from their values
// at its first render to the values of its property bag.

#include "game/tween/BasicTween.h"

#include <cmath>
#include <vector>

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/tween/TargetProperty.h"
#include "game/tween/TweenCalls.h"
#include "game/tween/TweenCore.h"
#include "vm/abc/Binding.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/BlockClasses.h"
#include "vm/gc/GCHeap.h"

namespace vyr::game::tween {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// Animates numeric properties of one target by keeping a linked list of records, each a start and
// a change, and writing start plus ratio times change at every render. An enterFrame listener
// renders two root timelines, one running on seconds and one on frames. A tween builds its records
// in init at its first effective render, not when it is constructed, so the start values are read
// at that moment. A table shared through the class slots maps each target to its tweens;
// construction, killing and enabling use it to find rivals, and a periodic sweep prunes it. Class
// set-up must run before initClass, which needs the slots it fills.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// updateAll sweeps when the root frame count is a multiple of this: at frame 60, 120 and so on.
constexpr int32_t kFramesPerSweep = 60;
// The name of a plug-in record that stands for more than one property, or for none. killVars
// compares it as an interned string pointer, so both sides must come from the core's string table.
constexpr const char* kMultiple = "_MULTIPLE_";

// Keys of the vars object that steer the tween and are not properties of the target. init skips
// them; an option missing here would get a record and be written to the target at every render.
constexpr const char* kReservedKeys[] = {
    "ease", "delay", "overwrite", "onComplete", "onCompleteParams", "useFrames", "runBackwards", "startAt",
    "onUpdate", "onUpdateParams", "onStart", "onStartParams", "onInit", "onInitParams", "onReverseComplete",
    "onReverseCompleteParams", "onRepeat", "onRepeatParams", "proxiedEase", "easeParams", "yoyo",
    "onCompleteListener", "onUpdateListener", "onStartListener", "onReverseCompleteListener", "onRepeatListener",
    "onInitListener", "orientToBezier", "timeScale", "immediateRender", "repeat", "repeatDelay", "timeline", "data",
    "paused", "reversed",
};

// Goes through the class found from the frame, so it also serves code whose self is an instance.
// classInit, initClass and updateAll hide it with a local of the same name built on self, which is
// the class there.
Atom statics(CompiledFrame& frame, uint32_t slot) { return Slots(basicTweenClass(frame)).atom(slot); }

// Null and undefined both count as absent; 0, false and an empty string do not.
bool isAbsent(Atom value) { return razuvez::isNullOrUndefined(value); }

// Interned, so equal texts give the same string.
Atom text(CompiledFrame& frame, const char* value) { return frame.core()->internCString(value)->toAtom(); }

// ---- Arrays and the tweens of each target ------------------------------------------------

uint32_t lengthOf(CompiledFrame& frame, Atom array) { return frame.toUint32(frame.getProperty(frame.publicName("length"), array)); }

// The array must be a real object, and the index is not checked here; callers stay below lengthOf.
Atom element(Atom array, uint32_t index) { return razuvez::atomObject(array)->getByIndex(index); }

// Pushes the first element instead of passing it to the constructor, because Array given a single
// number takes it as a length. easeProxy starts its list with a number: a time of 3 would
// otherwise yield three empty places.
Atom newArray(CompiledFrame& frame, Atom first)
{
    const Atom arrayClass = frame.getLex(frame.publicName("Array"));
    const Atom array = frame.construct(arrayClass);
    frame.callProperty(frame.publicName("push"), array, first);
    return array;
}

// Callers must test the result with isAbsent, since a target may have no list yet or may have been
// swept.
Atom tweensOf(CompiledFrame& frame, Atom target)
{
    return razuvez::atomObject(statics(frame, kMasterList))->getByAtom(target);
}

void setTweensOf(CompiledFrame& frame, Atom target, Atom tweens)
{
    razuvez::atomObject(statics(frame, kMasterList))->setByAtom(target, tweens);
}

// The closure of one of the class's static methods, private ones included.
Atom staticClosure(CompiledFrame& frame, VmObject* classObject, uint32_t methodIndex)
{
    razuvez::DispatchTable* table = classObject->dispatchTable();
    // The search goes by method index and not by name, which is why private methods are found. The
    // pool must match too, as a method inherited from another pool can carry the same index.
    for (uint32_t id = 0; id < table->methodCount(); ++id) {
        razuvez::MethodEnv* env = table->methodEnv(id);
        if (env && env->method()->pool() == frame.pool() && uint32_t(env->method()->methodId()) == methodIndex)
            return frame.toplevel()->methodClosure(table, razuvez::makeBinding(razuvez::BindingKind::Method, id),
                                                   classObject->toAtom());
    }
    // Reached only if the class's dispatch table lacks the method; there is no closure to fall
    // back on.
    TVgc::GCHeap::failInconsistentState("BasicTween lacks a static method of its own");
}

// ---- Class set-up ----------------------------------------------------------------------

Atom classInit(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots statics(self);
    // Taken from the builtin block directly: class set-up runs once, and a
    // lookup by name would only find the same class.
    const Atom dictionaryClass =
        frame.toplevel()->builtinClass(razuvez::builtin::classes::zephyl_utils_Dictionary)->toAtom();
    statics.setNumber(kVersion, 11.698);
    statics.setAtom(kPlugins, frame.newObject({}));
    statics.setAtom(kFastEaseLookup, frame.construct(dictionaryClass, razuvez::falseAtom));
    statics.setAtom(kKillDelayedCallsTo,
                    staticClosure(frame, self, methods::com_glidekit_BasicTween_static_killTweensOf));
    statics.setAtom(kDefaultEase, staticClosure(frame, self, methods::com_glidekit_BasicTween_static_private_easeOut));
    // Not a number until initClass puts 0 here. NaN compares unequal to everything, itself
    // included, so test for it with an isNaN check.
    statics.setNumber(kRootFrame, kNaN);
    statics.setAtom(kMasterList, frame.construct(dictionaryClass, razuvez::falseAtom));
    statics.setAtom(kShape, frame.construct(frame.getLex(frame.packageName("zephyl.display", "Shape"))));
    // Used as a set: init asks only whether the key is there, so the value 1 carries no meaning.
    const Atom reserved = frame.newObject({});
    for (const char* name : kReservedKeys)
        frame.setProperty(frame.publicName(name), reserved, razuvez::intAtom(1));
    statics.setAtom(kReservedProps, reserved);

    // The cast holds because self is the class object here, whose instance traits describe the
    // tweens it makes.
    razuvez::Traits* traits = static_cast<razuvez::ClassClosure*>(self)->instanceTraits();
    razuvez::Toplevel* toplevel = frame.toplevel();
    VirtualIds& ids = virtualIds();
    // init is protected, so its name resolves only in the class's protected namespace, while
    // killVars is found as a public name. Both ids are looked up once and used by every later
    // callVirtual, so they must be set before the first render.
    ids.init = razuvez::methodIdOf(toplevel->getBinding(
        traits, razuvez::Multiname(traits->protectedNamespace(), frame.core()->internCString("init"))));
    ids.killVars = razuvez::methodIdOf(toplevel->getBinding(traits, frame.publicName("killVars")));
    return razuvez::undefinedAtom;
}

Atom initClass(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots statics(self);
    // Must come before the frame timeline's start time is read from this slot below; the NaN left
    // by classInit would otherwise make every frame time NaN.
    statics.setNumber(kRootFrame, 0);
    const Atom timelineClass = razuvez::blockClass(frame, block::classes::com_glidekit_core_SimpleTimeline)->toAtom();
    statics.setAtom(kRootTimeline, frame.construct(timelineClass, razuvez::nullObjectAtom));
    statics.setAtom(kRootFramesTimeline, frame.construct(timelineClass, razuvez::nullObjectAtom));
    Slots seconds(statics.object(kRootTimeline));
    Slots frames(statics.object(kRootFramesTimeline));
    const Atom getTimer = frame.getLex(frame.packageName("zephyl.utils", "getTimer"));
    // getTimer counts milliseconds, so 2500 becomes a start time of 2.5 seconds. updateAll reads
    // the same clock in the same unit.
    seconds.setNumber(kCachedStartTime, frame.toNumber(frame.call(getTimer, razuvez::nullObjectAtom)) * 0.001);
    frames.setNumber(kCachedStartTime, statics.number(kRootFrame));
    seconds.setFlag(kAutoRemoveChildren, true);
    frames.setFlag(kAutoRemoveChildren, true);
    // The arguments after the listener mean no capture, priority 0 and a weak reference.
    frame.callProperty(frame.publicName("addEventListener"), statics.atom(kShape), text(frame, "enterFrame"),
                       staticClosure(frame, self, methods::com_glidekit_BasicTween_static_private_updateAll),
                       razuvez::falseAtom, razuvez::intAtom(0), razuvez::trueAtom);
    // A manager installed earlier is kept. The stand-by object has no manageOverwrites method, but
    // with enabled false and mode 1 overwriteMode yields no mode above 1, so init does not call
    // it.
    if (isAbsent(statics.atom(kOverwriteManager)))
        statics.setAtom(kOverwriteManager,
                        frame.newObject({{"mode", razuvez::intAtom(1)}, {"enabled", razuvez::falseAtom}}));
    return razuvez::undefinedAtom;
}

// Tweens whose `gc` is set leave their target's list; a target left
// without tweens leaves the table.
void sweepMasterList(CompiledFrame& frame)
{
    VmObject* masterList = razuvez::atomObject(statics(frame, kMasterList));
    // The keys are collected first because the loop below deletes entries, which must not happen
    // while the table is being enumerated.
    std::vector<Atom> targets;
    for (int32_t index = masterList->nextIndex(0); index > 0; index = masterList->nextIndex(index))
        targets.push_back(masterList->nameAtIndex(index));
    for (Atom target : targets) {
        const Atom tweens = masterList->getByAtom(target);
        // Runs backwards so that a splice shifts only elements already visited: removing index 2
        // leaves 0 and 1 where they were.
        for (int32_t i = int32_t(lengthOf(frame, tweens)) - 1; i >= 0; --i) {
            VmObject* tween = razuvez::atomObject(element(tweens, uint32_t(i)));
            if (Slots(tween).flag(kGc))
                frame.callProperty(frame.publicName("splice"), tweens, razuvez::intAtom(i), razuvez::intAtom(1));
        }
        if (lengthOf(frame, tweens) == 0)
            masterList->deleteByAtom(target);
    }
}

Atom updateAll(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots statics(self);
    VmObject* seconds = statics.object(kRootTimeline);
    VmObject* frames = statics.object(kRootFramesTimeline);
    const Atom getTimer = frame.getLex(frame.packageName("zephyl.utils", "getTimer"));
    const double now = frame.toNumber(frame.call(getTimer, razuvez::nullObjectAtom)) * 0.001;
    // A root's local time is the elapsed time multiplied by its time scale. With a start of 2.5, a
    // clock of 4.5 and a scale of 0.5 the timeline renders at 1.0.
    callVirtual(seconds, virtualIds().renderTime,
                (now - Slots(seconds).number(kCachedStartTime)) * Slots(seconds).number(kCachedTimeScale), false, false);
    // The count advances between the two renders: callbacks on the seconds timeline still see the
    // old frame number, and the first event renders the frame timeline at 1, not 0.
    statics.setNumber(kRootFrame, statics.number(kRootFrame) + 1);
    callVirtual(frames, virtualIds().renderTime,
                (statics.number(kRootFrame) - Slots(frames).number(kCachedStartTime)) * Slots(frames).number(kCachedTimeScale),
                false, false);
    // Comes after both renders, so tweens that ended in this very frame are swept as well.
    if (std::fmod(statics.number(kRootFrame), kFramesPerSweep) == 0)
        sweepMasterList(frame);
    return razuvez::undefinedAtom;
}

// Quadratic ease-out from 0 to 1; the begin and change arguments are ignored. At t 0.25 of d 1,
// left is 0.75 and the result 1 - 0.5625 = 0.4375. easedRatio repeats this formula, so the two
// must change together.
double easeOut(VmObject*, double t, double, double, double d, MethodEnv*)
{
    const double left = 1 - t / d;
    return 1 - left * left;
}

// ---- Construction ------------------------------------------------------------------------

[[noreturn]] void throwNullTarget(CompiledFrame& frame, VmObject* self)
{
    // The base constructor linked the tween already: left there, it would
    // render without a target or an ease at every frame, so it goes first.
    callVirtual(self, virtualIds().setEnabled, false, false);
    const Atom errorClass = frame.toplevel()->builtinClass(razuvez::Toplevel::kErrorClass)->toAtom();
    frame.throwValue(frame.construct(errorClass, text(frame, "Cannot tween a null object."), razuvez::intAtom(0)));
}

// Picks the overwrite mode from the vars or, failing that, from the manager. An undefined value
// converts to NaN, fails the first comparison and takes the manager's mode, as does -1. Modes 0
// and 1 are accepted as they are; 2 and above only while the manager is enabled, so a request for
// 2 under the default manager ends up as 1.
int32_t overwriteMode(CompiledFrame& frame, Atom varsArgument)
{
    const Atom requested = key(frame, varsArgument, "overwrite");
    const Atom manager = statics(frame, kOverwriteManager);
    const double number = frame.toNumber(requested);
    if (number > -1 && (truthyKey(frame, manager, "enabled") || !(number > 1)))
        return frame.toInt32(requested);
    return frame.toInt32(key(frame, manager, "mode"));
}

// Enters the tween in its target's list. Mode 1 is settled here, at construction; modes above 1
// just append, and init deals with them once the properties are known.
void listUnderTarget(CompiledFrame& frame, VmObject* self, Atom target, int32_t mode)
{
    const Atom tweens = tweensOf(frame, target);
    if (isAbsent(tweens)) {
        setTweensOf(frame, target, newArray(frame, self->toAtom()));
    } else if (mode == 1) {
        const uint32_t count = lengthOf(frame, tweens);
        for (uint32_t i = 0; i < count; ++i) {
            VmObject* other = razuvez::atomObject(element(tweens, i));
            if (!Slots(other).flag(kGc))
                callVirtual(other, virtualIds().setEnabled, false, false);
        }
        // A fresh list drops the disabled tweens at once, without waiting for the sweep, and
        // leaves the old array untouched for any code still walking it.
        setTweensOf(frame, target, newArray(frame, self->toAtom()));
    } else {
        frame.callProperty(frame.publicName("push"), tweens, self->toAtom());
    }
}

Atom construct(VmObject* self, Atom target, double duration, Atom vars, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Has to run first: the lines below read the vars and the active flag from slots, not from the
    // arguments.
    coreplayer::api::constructSuper(env, self->toAtom(), {frame.toAtom(duration), vars});
    if (isAbsent(target))
        throwNullTarget(frame, self);
    Slots tween(self);
    tween.setAtom(kTarget, target);
    // When the target is itself a tween or timeline, timeScale in the vars is a property to
    // animate and not this tween's own speed, so its own scale returns to 1. init makes the
    // matching exception when it skips reserved keys.
    if (isTweenCore(frame, target) && truthyKey(frame, tween.atom(kVars), "timeScale"))
        tween.setNumber(kCachedTimeScale, 1);
    tween.setAtom(kPropTweenLookup, frame.newObject({}));
    tween.setAtom(kEase, statics(frame, kDefaultEase));
    // The mode must be stored before the tween is listed, since listing acts on it and init reads
    // the slot again later.
    tween.setInteger(kOverwrite, overwriteMode(frame, vars));
    listUnderTarget(frame, self, target, tween.integer(kOverwrite));
    // Rendering at time 0 leaves the cached time of a new tween unchanged, which renderTime would
    // take as nothing to do; the force argument gets it past that check, so init runs and the
    // start values are written at once.
    if (tween.flag(kActive) || truthyKey(frame, tween.atom(kVars), "immediateRender"))
        callVirtual(self, virtualIds().renderTime, 0.0, false, true);
    return razuvez::undefinedAtom;
}

VmObject* newTween(CompiledFrame& frame, VmObject* classObject, Atom target, double duration, Atom vars)
{
    return razuvez::atomObject(frame.construct(classObject->toAtom(), target, frame.toAtom(duration), vars));
}

VmObject* to(VmObject* self, Atom target, double duration, Atom vars, MethodEnv* env)
{
    CompiledFrame frame(env);
    return newTween(frame, self, target, duration, vars);
}

VmObject* from(VmObject* self, Atom target, double duration, Atom vars, MethodEnv* env)
{
    CompiledFrame frame(env);
    // A wrapper object is opened first, so that the flags below land in the object whose keys init
    // will read.
    if (truthyKey(frame, vars, "isGSVars"))
        vars = key(frame, vars, "vars");
    // Written into the object the caller passed, or the one it wraps, not into a copy. init then
    // swaps start and end.
    frame.setProperty(frame.publicName("runBackwards"), vars, razuvez::trueAtom);
    const razuvez::Multiname immediateRender = frame.publicName("immediateRender");
    // Only a missing key gets the default. A caller who sets immediateRender to false keeps it,
    // and the target then holds its current values until the first render.
    if (!razuvez::atomObject(vars)->hasByName(&immediateRender))
        frame.setProperty(frame.publicName("immediateRender"), vars, razuvez::trueAtom);
    return newTween(frame, self, target, duration, vars);
}

VmObject* delayedCall(VmObject* self, double delay, VmObject* onComplete, VmObject* onCompleteParams, bool useFrames,
                      MethodEnv* env)
{
    CompiledFrame frame(env);
    // The callback doubles as the tween's target, so killTweensOf given that function cancels the
    // call. A null callback becomes a null target, and the constructor throws.
    const Atom callee = onComplete ? onComplete->toAtom() : razuvez::nullObjectAtom;
    // Each key here is reserved, so init makes no records and the tween only waits and completes.
    // Overwrite 0 lets several pending calls to one function stand side by side.
    const Atom vars = frame.newObject({{"delay", frame.toAtom(delay)},
                                       {"onComplete", callee},
                                       {"onCompleteParams", onCompleteParams ? onCompleteParams->toAtom() : razuvez::nullObjectAtom},
                                       {"immediateRender", razuvez::falseAtom},
                                       {"useFrames", frame.toAtom(useFrames)},
                                       {"overwrite", razuvez::intAtom(0)}});
    return newTween(frame, self, callee, 0, vars);
}

// ---- Records -----------------------------------------------------------------------------

VmObject* newRecord(CompiledFrame& frame, Atom target, Atom property, double start, double change, Atom name,
                    bool isPlugin, VmObject* next)
{
    // The new record receives the old head as its next node; the callers then make it the head, so
    // the list runs in reverse order of creation.
    const Atom recordClass = razuvez::blockClass(frame, block::classes::com_glidekit_core_PropTween)->toAtom();
    return razuvez::atomObject(frame.construct(recordClass, target, property, frame.toAtom(start), frame.toAtom(change),
                                               name, frame.toAtom(isPlugin),
                                               next ? next->toAtom() : razuvez::nullObjectAtom));
}

bool hasKey(CompiledFrame& frame, Atom object, Atom name)
{
    // Only own properties count. A target property called toString, for instance, must not match
    // the method every object inherits.
    return frame.toBoolean(frame.callProperty(frame.publicName("hasOwnProperty"), object, name));
}

// A registered plug-in takes the key: one record whose target is the plug-in.
bool initPluginRecord(CompiledFrame& frame, VmObject* self, Atom pluginClass, Atom name, Atom value, bool& prioritize)
{
    Slots tween(self);
    const Atom plugin = frame.construct(pluginClass);
    // A plug-in may decline the target or value. That happens before anything is stored, so init
    // can still fall back to a plain record for the same key.
    if (!frame.toBoolean(frame.callProperty(frame.publicName("onInitTween"), plugin, tween.atom(kTarget), value,
                                            self->toAtom())))
        return false;
    const Atom overwriteProps = frame.getProperty(frame.publicName("overwriteProps"), plugin);
    const uint32_t count = lengthOf(frame, overwriteProps);
    const Atom recordName = count == 1 ? element(overwriteProps, 0) : text(frame, kMultiple);
    // The start of 0 and change of 1 make writeRecords assign the bare ratio to changeFactor,
    // 0.4375 for a ratio of 0.4375; the plug-in turns it into property values itself.
    VmObject* record = newRecord(frame, plugin, text(frame, "changeFactor"), 0, 1, recordName, true,
                                 tween.object(kCachedPT1));
    tween.setObject(kCachedPT1, record);
    VmObject* lookup = tween.object(kPropTweenLookup);
    // Every property the plug-in covers leads to the same record, so killVars can find it under
    // each name.
    if (count != 1) {
        for (int32_t i = int32_t(count) - 1; i >= 0; --i)
            lookup->setByAtom(element(overwriteProps, uint32_t(i)), record->toAtom());
    } else {
        lookup->setByAtom(recordName, record->toAtom());
    }
    // A nonzero priority makes init send onInitAllProps once all records are built.
    const Atom priority = frame.getProperty(frame.publicName("priority"), plugin);
    if (frame.toBoolean(priority)) {
        Slots(record).setInteger(kRecordPriority, frame.toInt32(priority));
        prioritize = true;
    }
    // These tests ask whether the hooks exist, without calling them. The flag spares tweens that
    // have no such plug-in the notification in setEnabled and invalidate.
    if (frame.toBoolean(frame.getProperty(frame.publicName("onDisable"), plugin))
        || frame.toBoolean(frame.getProperty(frame.publicName("onEnable"), plugin)))
        tween.setFlag(kNotifyPluginsOfEnabled, true);
    tween.setFlag(kHasPlugins, true);
    (void)name;
    return true;
}

void initPropertyRecord(CompiledFrame& frame, VmObject* self, Atom name, Atom value)
{
    Slots tween(self);
    const Atom target = tween.atom(kTarget);
    const razuvez::Multiname property = TargetProperty::name(frame, frame.coerceToString(name));
    const double start = TargetProperty::read(frame, target, property);
    // A number is an absolute end value, anything else an offset. From a start of 100, the number
    // 150 gives a change of 50, while the string "-20" gives -20 and ends at 80.
    const double change = razuvez::isNumberAtom(value) ? frame.toNumber(value) - start : frame.toNumber(value);
    VmObject* record = newRecord(frame, target, name, start, change, name, false, tween.object(kCachedPT1));
    tween.setObject(kCachedPT1, record);
    tween.object(kPropTweenLookup)->setByAtom(name, record->toAtom());
}

Atom init(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots tween(self);
    // The whole set-up starts over when the overwrite manager returns true at the bottom. The list
    // and the lookup are emptied on each pass, so no record appears twice; onInit is called again
    // too.
    for (;;) {
        const Atom vars = tween.atom(kVars);
        if (truthyKey(frame, vars, "onInit"))
            callKey(frame, vars, "onInit", "onInitParams");
        const Atom ease = key(frame, vars, "ease");
        // An ease that is not callable, such as a string, is ignored and the one already in the
        // slot stays.
        if (frame.toplevel()->isClassOrFunction(ease) && !razuvez::isNull(ease))
            tween.setAtom(kEase, ease);
        if (truthyKey(frame, vars, "easeParams")) {
            // The real ease must be saved before the slot is replaced, because easeProxy fetches
            // it from proxiedEase.
            frame.setProperty(frame.publicName("proxiedEase"), vars, tween.atom(kEase));
            razuvez::Traits* declarer =
                static_cast<razuvez::ClassClosure*>(basicTweenClass(frame))->instanceTraits();
            // easeProxy is protected, so the name uses the namespace of the class that declares
            // it, whatever subclass self belongs to.
            const razuvez::Multiname proxy(declarer->protectedNamespace(), frame.core()->internCString("easeProxy"));
            tween.setAtom(kEase, frame.getProperty(proxy, self->toAtom()));
        }
        tween.setObject(kCachedPT1, nullptr);
        tween.setAtom(kPropTweenLookup, frame.newObject({}));
        bool prioritize = false;
        const Atom target = tween.atom(kTarget);
        const Atom reserved = statics(frame, kReservedProps);
        const Atom plugins = statics(frame, kPlugins);
        for (Atom name : keysOf(vars)) {
            if (hasKey(frame, reserved, name)
                && !(frame.toString(name) == frame.core()->internCString("timeScale") && isTweenCore(frame, target)))
                continue;
            const Atom value = razuvez::atomObject(vars)->getByAtom(name);
            const Atom pluginClass = hasKey(frame, plugins, name) ? razuvez::atomObject(plugins)->getByAtom(name)
                                                                  : razuvez::undefinedAtom;
            if (!isAbsent(pluginClass) && initPluginRecord(frame, self, pluginClass, name, value, prioritize))
                continue;
            initPropertyRecord(frame, self, name, value);
        }
        // Sent only after the loop, when the hook can see the full list.
        if (prioritize)
            BasicTween::notifyPlugins(frame, "onInitAllProps", self);
        // Swaps the ends in place: start 100 with change 50 becomes start 150 with change -50, so
        // the property plays from 150 back to 100. Plug-in records turn from 0 and 1 into 1 and
        // -1.
        if (truthyKey(frame, vars, "runBackwards")) {
            for (VmObject* record = tween.object(kCachedPT1); record; record = Slots(record).object(kRecordNextNode)) {
                Slots fields(record);
                fields.setNumber(kRecordStart, fields.number(kRecordStart) + fields.number(kRecordChange));
                fields.setNumber(kRecordChange, -fields.number(kRecordChange));
            }
        }
        tween.setFlag(kHasUpdate, !isAbsent(key(frame, vars, "onUpdate")));
        // Properties killed before this point had no records to remove and were only noted by
        // name; now that the records exist, the kills are applied. A tween left with none is
        // disabled.
        const Atom overwritten = tween.atom(kOverwrittenProps);
        if (!isAbsent(overwritten)) {
            callVirtual(self, virtualIds().killVars, overwritten, true);
            if (!tween.object(kCachedPT1))
                callVirtual(self, virtualIds().setEnabled, false, false);
        }
        const Atom tweens = tweensOf(frame, target);
        // Asking the manager makes sense only for modes above 1, with records of its own and at
        // least one other entry under the target.
        if (tween.integer(kOverwrite) > 1 && tween.object(kCachedPT1) && !isAbsent(tweens) && lengthOf(frame, tweens) > 1) {
            const Atom manager = statics(frame, kOverwriteManager);
            if (frame.toBoolean(frame.callProperty(frame.publicName("manageOverwrites"), manager, self->toAtom(),
                                                   tween.atom(kPropTweenLookup), tweens,
                                                   razuvez::intAtom(tween.integer(kOverwrite)))))
                continue;
        }
        // Set last, so an exception thrown during set-up leaves the tween uninitialised and the
        // next effective render tries again.
        tween.setFlag(kInitted, true);
        return razuvez::undefinedAtom;
    }
}

// ---- Rendering ---------------------------------------------------------------------------

double easedRatio(CompiledFrame& frame, Slots& tween, double time)
{
    const Atom ease = tween.atom(kEase);
    const double duration = tween.number(kCachedDuration);
    // The default ease is recognised by identity and computed here, which saves a script call per
    // tween and frame.
    if (ease == statics(frame, kDefaultEase)) {
        const double left = 1 - time / duration;
        return 1 - left * left;
    }
    // With begin 0 and change 1 the ease returns the ratio directly. It is not clamped, so an ease
    // may overshoot below 0 or above 1.
    return frame.toNumber(frame.call(ease, razuvez::nullObjectAtom, frame.toAtom(time), razuvez::intAtom(0),
                                     razuvez::intAtom(1), frame.toAtom(duration)));
}

Atom renderTime(VmObject* self, double time, bool suppressEvents, bool force, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots tween(self);
    // Must be read before the branches below overwrite the slot; the checks for change, start and
    // reversed completion depend on it.
    const double prevTime = tween.number(kCachedTime);
    const double duration = tween.number(kCachedDuration);
    bool isComplete = false;
    if (time >= duration) {
        tween.setNumber(kCachedTotalTime, duration);
        tween.setNumber(kCachedTime, duration);
        // The ends use exact ratios without asking the ease, so the final value is free of its
        // rounding.
        tween.setNumber(kRatio, 1);
        // Played in reverse, a tween at its end is at its beginning and has not finished.
        isComplete = !tween.flag(kCachedReversed);
        if (duration == 0) {
            const double rawPrevTime = tween.number(kRawPrevTime);
            // With no duration the cached time stays 0, so it cannot show that the start was
            // crossed; the raw previous time can. Going from -1 to 0.2 forces a render, while 0.2
            // to 0.5 does not.
            if ((time == 0 || rawPrevTime < 0) && rawPrevTime != time)
                force = true;
            tween.setNumber(kRawPrevTime, time);
        }
    } else if (time <= 0) {
        tween.setNumber(kCachedTotalTime, 0);
        tween.setNumber(kCachedTime, 0);
        tween.setNumber(kRatio, 0);
        if (time < 0) {
            tween.setFlag(kActive, false);
            if (duration == 0) {
                const double rawPrevTime = tween.number(kRawPrevTime);
                // Moving back across the start of a zero-length tween: from 0.2 to -0.1 forces a
                // render and counts as complete, from exactly 0 it only forces one.
                if (rawPrevTime >= 0) {
                    force = true;
                    isComplete = rawPrevTime > 0;
                }
                tween.setNumber(kRawPrevTime, time);
            }
        }
        // In reverse, reaching 0 is the finish. The test of the previous time keeps a tween
        // already resting there from completing again.
        if (tween.flag(kCachedReversed) && prevTime != 0)
            isComplete = true;
    } else {
        tween.setNumber(kCachedTotalTime, time);
        tween.setNumber(kCachedTime, time);
        tween.setNumber(kRatio, easedRatio(frame, tween, time));
    }
    // An unchanged time ends here, before set-up, writes and callbacks, unless the render is
    // forced.
    if (!force && tween.number(kCachedTime) == prevTime)
        return razuvez::undefinedAtom;
    if (!tween.flag(kInitted)) {
        // init may have replaced the ease, and the ratio above was computed with the old one,
        // hence the second computation.
        callVirtual(self, virtualIds().init);
        if (!isComplete && tween.number(kCachedTime) != 0)
            tween.setNumber(kRatio, easedRatio(frame, tween, tween.number(kCachedTime)));
    }
    if (!tween.flag(kActive) && !tween.flag(kCachedPaused))
        tween.setFlag(kActive, true);
    const Atom vars = tween.atom(kVars);
    // Fires on leaving time 0, or for a zero-length tween, and before the writes, so onStart still
    // finds the old property values.
    if (prevTime == 0 && !suppressEvents && (tween.number(kCachedTime) != 0 || duration == 0)
        && truthyKey(frame, vars, "onStart"))
        callKey(frame, vars, "onStart", "onStartParams");
    BasicTween::writeRecords(frame, self);
    if (tween.flag(kHasUpdate) && !suppressEvents)
        callKey(frame, vars, "onUpdate", "onUpdateParams");
    // The flag is read after the callbacks: an onStart or onUpdate that kills the tween must
    // prevent its completion.
    if (isComplete && !tween.flag(kGc)) {
        if (tween.flag(kHasPlugins) && tween.object(kCachedPT1))
            BasicTween::notifyPlugins(frame, "onComplete", self);
        callVirtual(self, virtualIds().complete, true, suppressEvents);
    }
    return razuvez::undefinedAtom;
}

// ---- Killing and enabling ------------------------------------------------------------------

bool killVarsMethod(VmObject* self, Atom vars, bool permanent, MethodEnv* env)
{
    CompiledFrame frame(env);
    return BasicTween::killVars(frame, self, vars, permanent);
}

Atom killTweensOf(VmObject*, Atom target, bool complete, Atom vars, MethodEnv* env)
{
    CompiledFrame frame(env);
    VmObject* masterList = razuvez::atomObject(statics(frame, kMasterList));
    if (!masterList->hasByAtom(target))
        return razuvez::undefinedAtom;
    const Atom tweens = masterList->getByAtom(target);
    for (int32_t i = int32_t(lengthOf(frame, tweens)) - 1; i >= 0; --i) {
        VmObject* tween = razuvez::atomObject(element(tweens, uint32_t(i)));
        Slots fields(tween);
        // Already dead, and just waiting for the sweep.
        if (fields.flag(kGc))
            continue;
        if (complete)
            callVirtual(tween, virtualIds().complete, false, false);
        if (!isAbsent(vars))
            callVirtual(tween, virtualIds().killVars, vars, true);
        // Without vars the whole tween goes. With vars it goes only once no record is left, and
        // only if initialised: before init the list is empty for every tween, and the kill waits
        // among the overwritten properties.
        if (isAbsent(vars) || (!fields.object(kCachedPT1) && fields.flag(kInitted)))
            callVirtual(tween, virtualIds().setEnabled, false, false);
    }
    // A partial kill keeps the list, as tweens with remaining properties still belong to the
    // target.
    if (isAbsent(vars))
        masterList->deleteByAtom(target);
    return razuvez::undefinedAtom;
}

Atom invalidate(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots tween(self);
    // The plug-ins hear of it while the tween still has its records; the next line drops them.
    if (tween.flag(kNotifyPluginsOfEnabled) && tween.object(kCachedPT1))
        BasicTween::notifyPlugins(frame, "onDisable", self);
    tween.setObject(kCachedPT1, nullptr);
    tween.setAtom(kOverwrittenProps, razuvez::nullObjectAtom);
    // Clearing the initialised flag makes the next effective render run init, which reads new
    // start values from the target.
    for (uint32_t slot : {uint32_t(kNotifyPluginsOfEnabled), uint32_t(kHasUpdate), uint32_t(kActive), uint32_t(kInitted)})
        tween.setFlag(slot, false);
    tween.setAtom(kPropTweenLookup, frame.newObject({}));
    return razuvez::undefinedAtom;
}

bool setEnabled(VmObject* self, bool enabled, bool ignoreTimeline, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots tween(self);
    // A tween coming back may have been swept or replaced in its target's list, so it is entered
    // again; indexOf prevents a double entry. Disabling leaves the list alone, and the sweep
    // removes the tween later.
    if (enabled) {
        const Atom target = tween.atom(kTarget);
        const Atom tweens = tweensOf(frame, target);
        if (isAbsent(tweens))
            setTweensOf(frame, target, newArray(frame, self->toAtom()));
        else if (frame.toInt32(frame.callProperty(frame.publicName("indexOf"), tweens, self->toAtom())) == -1)
            frame.callProperty(frame.publicName("push"), tweens, self->toAtom());
    }
    TweenCore::setEnabled(frame, self, enabled, ignoreTimeline);
    // Returns the plug-in hook's answer; without such plug-ins or without records the result is
    // false.
    if (tween.flag(kNotifyPluginsOfEnabled) && tween.object(kCachedPT1))
        return BasicTween::notifyPlugins(frame, enabled ? "onEnable" : "onDisable", self);
    return false;
}

double easeProxy(VmObject* self, double t, double b, double c, double d, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom vars = Slots(self).atom(kVars);
    const Atom arguments = newArray(frame, frame.toAtom(t));
    frame.callProperty(frame.publicName("push"), arguments, frame.toAtom(b), frame.toAtom(c), frame.toAtom(d));
    // concat appends the elements of the easeParams array, so with [1.7] the real ease is called
    // as (t, 0, 1, d, 1.7).
    const Atom all = frame.callProperty(frame.publicName("concat"), arguments, key(frame, vars, "easeParams"));
    return frame.toNumber(frame.callProperty(frame.publicName("apply"), key(frame, vars, "proxiedEase"),
                                             razuvez::nullObjectAtom, all));
}

// Ties each native function to the script method it stands for. The signatures must agree with the
// script's parameters and result.
const GameBindings kBasicTweenBindings{
    {compiled<&classInit>(methods::com_glidekit_BasicTween_cinit)},
    {compiled<&construct>(methods::com_glidekit_BasicTween_iinit)},
    {compiled<&initClass>(methods::com_glidekit_BasicTween_static_initClass)},
    {compiled<&renderTime>(methods::com_glidekit_BasicTween_renderTime)},
    {compiled<&invalidate>(methods::com_glidekit_BasicTween_invalidate)},
    {compiled<&setEnabled>(methods::com_glidekit_BasicTween_setEnabled)},
    {compiled<&init>(methods::com_glidekit_BasicTween_protected_init)},
    {compiled<&killVarsMethod>(methods::com_glidekit_BasicTween_killVars)},
    {compiled<&easeProxy>(methods::com_glidekit_BasicTween_protected_easeProxy)},
    {compiled<&to>(methods::com_glidekit_BasicTween_static_to)},
    {compiled<&from>(methods::com_glidekit_BasicTween_static_from)},
    {compiled<&delayedCall>(methods::com_glidekit_BasicTween_static_delayedCall)},
    {compiled<&updateAll>(methods::com_glidekit_BasicTween_static_private_updateAll)},
    {compiled<&killTweensOf>(methods::com_glidekit_BasicTween_static_killTweensOf)},
    {compiled<&easeOut>(methods::com_glidekit_BasicTween_static_private_easeOut)},
};

} // namespace

bool BasicTween::killVars(CompiledFrame& frame, VmObject* self, Atom vars, bool permanent)
{
    Slots tween(self);
    // Made even for a kill that is not permanent, so the slot holds an object from here on.
    if (isAbsent(tween.atom(kOverwrittenProps)))
        tween.setAtom(kOverwrittenProps, frame.newObject({}));
    const Atom overwritten = tween.atom(kOverwrittenProps);
    VmObject* lookup = tween.object(kPropTweenLookup);
    bool changed = false;
    for (Atom name : keysOf(vars)) {
        if (hasKey(frame, lookup->toAtom(), name)) {
            VmObject* record = razuvez::atomObject(lookup->getByAtom(name));
            Slots fields(record);
            const Atom plugin = fields.atom(kRecordTarget);
            razuvez::String* recordName = frame.coerceToString(fields.atom(kRecordName));
            razuvez::String* multiple = frame.core()->internCString(kMultiple);
            if (fields.flag(kRecordIsPlugin) && recordName == multiple) {
                // A shared plug-in record gets the whole set of names and gives up those it
                // covers. When none remain, the blank name makes the test below unlink the record.
                frame.callProperty(frame.publicName("killProps"), plugin, vars);
                if (lengthOf(frame, frame.getProperty(frame.publicName("overwriteProps"), plugin)) == 0)
                    fields.setAtom(kRecordName, frame.core()->emptyString()->toAtom());
                // The plug-in's own key stays in the lookup as long as it still drives something,
                // so a later kill can reach the record through it.
                if (frame.coerceToString(name) != frame.coerceToString(frame.getProperty(frame.publicName("propName"), plugin))
                    || frame.coerceToString(fields.atom(kRecordName))->isEmpty())
                    lookup->deleteByAtom(name);
            }
            // The name is read again because the block above may have blanked it. Plain and
            // single-property records pass here directly.
            if (frame.coerceToString(fields.atom(kRecordName)) != multiple) {
                VmObject* next = fields.object(kRecordNextNode);
                VmObject* previous = fields.object(kRecordPrevNode);
                // Unlinks the record from its neighbours, and the head moves only if the record
                // was first. The record's own next link is left as it is, so writeRecords can
                // carry on if a kill happens while it stands on this record.
                if (next)
                    Slots(next).setObject(kRecordPrevNode, previous);
                if (previous)
                    Slots(previous).setObject(kRecordNextNode, next);
                else if (tween.object(kCachedPT1) == record)
                    tween.setObject(kCachedPT1, next);
                if (fields.flag(kRecordIsPlugin)
                    && frame.toBoolean(frame.getProperty(frame.publicName("onDisable"), plugin))) {
                    frame.callProperty(frame.publicName("onDisable"), plugin);
                    // The result becomes true only when a removed plug-in asks for it through
                    // activeDisable.
                    if (frame.toBoolean(frame.getProperty(frame.publicName("activeDisable"), plugin)))
                        changed = true;
                }
                lookup->deleteByAtom(name);
            }
        }
        // Noted even when no record exists, so that init can apply the kill later. When init
        // passes the noted set itself there is nothing to add, and the object being walked is not
        // written to.
        if (permanent && vars != overwritten)
            razuvez::atomObject(overwritten)->setByAtom(name, razuvez::intAtom(1));
    }
    return changed;
}

void BasicTween::writeRecords(CompiledFrame& frame, VmObject* self)
{
    Slots tween(self);
    // Read once, so all records of a pass use the same ratio even if a property setter renders
    // this tween again.
    const double ratio = tween.number(kRatio);
    for (VmObject* record = tween.object(kCachedPT1); record;) {
        Slots fields(record);
        const razuvez::Multiname property =
            TargetProperty::name(frame, frame.coerceToString(fields.atom(kRecordProperty)));
        // With start 100, change 50 and ratio 0.4375 the value written is 121.875.
        TargetProperty::write(frame, fields.atom(kRecordTarget), property,
                              fields.number(kRecordStart) + ratio * fields.number(kRecordChange));
        // Read after the write, since a setter may have changed the list in the meantime.
        record = fields.object(kRecordNextNode);
    }
}

bool BasicTween::notifyPlugins(CompiledFrame& frame, const char* type, VmObject* tween)
{
    // The hook is a class slot that stays absent until something installs it; until then nothing
    // is told and the answer is false.
    const Atom hook = statics(frame, kOnPluginEvent);
    if (isAbsent(hook))
        return false;
    return frame.toBoolean(frame.call(hook, razuvez::nullObjectAtom, text(frame, type), tween->toAtom()));
}

} // namespace vyr::game::tween
