// OverwriteManager: which earlier tweens of a target a new tween takes
// properties from, or disables, when it first renders.

#include <vector>

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/tween/TweenCalls.h"
#include "game/tween/TweenCore.h"
#include "vm/core/VmCore.h"

namespace vyr::game::tween {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// The class slots: the version, the six mode constants, then the policy.
enum ManagerSlot : uint32_t { kManagerVersion, kFirstModeConstant, kMode = kFirstModeConstant + 6, kEnabled };

// Modes from this value up go to disableAll and ignore timing; lower ones act only on overlapping
// tweens.
constexpr int32_t kAllOnStart = 4;
// Like kAllOnStart, but stops at the new tween's own place in the list.
constexpr int32_t kPreexisting = 5;
// Takes only the shared properties from an overlapping tween instead of disabling it outright.
constexpr int32_t kAuto = 2;
// Below this, two start times count as the same instant.
constexpr double kEpsilon = 1e-10;

// Slot 0 holds the version, slots 1 to 6 the constants 0 to 5, slot 7 the mode and slot 8 the
// enabled flag, which stays false until init runs.
Atom classInit(VmObject* self, MethodEnv*)
{
    Slots statics(self);
    statics.setNumber(kManagerVersion, 6.1);
    for (int32_t mode = 0; mode < 6; ++mode)
        statics.setInteger(kFirstModeConstant + uint32_t(mode), mode);
    statics.setInteger(kMode, 0);
    statics.setFlag(kEnabled, false);
    return razuvez::undefinedAtom;
}

// Stores this class in the basic tween class's slot, then sets the default mode and the enabled
// flag. The mode is returned unchanged and is not range-checked.
int32_t init(VmObject* self, int32_t defaultMode, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots(basicTweenClass(frame)).setAtom(kOverwriteManager, self->toAtom());
    Slots statics(self);
    statics.setInteger(kMode, defaultMode);
    statics.setFlag(kEnabled, true);
    return defaultMode;
}

// Checks the tween itself and then each timeline above it, so one paused ancestor is enough. A
// null tween gives false.
bool globallyPaused(VmObject* tween)
{
    for (VmObject* node = tween; node; node = Slots(node).object(kTimeline)) {
        if (Slots(node).flag(kCachedPaused))
            return true;
    }
    return false;
}

bool getGlobalPaused(VmObject*, VmObject* tween, MethodEnv*) { return globallyPaused(tween); }

// The start on the roots' common scale.
double combinedStart(VmObject* tween, double start)
{
    // Adds up the starts along the parent chain and multiplies the sum by all the scales, the
    // tween's own included. Start 2 at scale 1 inside a timeline with start 3 and scale 2 gives (2
    // + 3) * 2 = 10.
    double scale = Slots(tween).number(kCachedTimeScale);
    for (VmObject* ancestor = Slots(tween).object(kTimeline); ancestor; ancestor = Slots(ancestor).object(kTimeline)) {
        scale *= Slots(ancestor).number(kCachedTimeScale);
        start += Slots(ancestor).number(kCachedStartTime);
    }
    return scale * start;
}

// The same product of scales that combinedStart uses, so a duration multiplied by it can be added
// to a combined start.
double combinedScale(VmObject* tween)
{
    double scale = Slots(tween).number(kCachedTimeScale);
    for (VmObject* ancestor = Slots(tween).object(kTimeline); ancestor; ancestor = Slots(ancestor).object(kTimeline))
        scale *= Slots(ancestor).number(kCachedTimeScale);
    return scale;
}

double totalDuration(VmObject* tween) { return TweenCore::currentTotalDuration(tween); }

// Disables the other tweens in the list whatever their times, and reports whether at least one
// setEnabled call returned true.
bool disableAll(CompiledFrame& frame, VmObject* tween, Atom targetTweens, int32_t mode)
{
    VmObject* tweens = razuvez::atomObject(targetTweens);
    const uint32_t count = frame.toUint32(frame.getProperty(frame.publicName("length"), targetTweens));
    bool changed = false;
    for (uint32_t i = 0; i < count; ++i) {
        VmObject* other = razuvez::atomObject(tweens->getByIndex(i));
        if (other != tween) {
            if (callVirtual(other, virtualIds().setEnabled, false, false) & 0xFF)
                changed = true;
        } else if (mode == kPreexisting) {
            // Entries after the new tween are left alone. For a, b, tween, c this mode disables a
            // and b, while kAllOnStart disables c as well.
            break;
        }
    }
    return changed;
}

// Collects the tweens running when this one starts. Those on the same timeline are compared
// directly; those on other timelines wait in cousins until their times are put on the common
// scale.
std::vector<VmObject*> overlapping(CompiledFrame& frame, VmObject* tween, Atom targetTweens)
{
    Slots self(tween);
    // The added margin lets a start that differs only by rounding pass as not later. Equal starts
    // now differ by one kEpsilon, which is why the tests below compare with two.
    double startTime = self.number(kCachedStartTime) + kEpsilon;
    std::vector<VmObject*> overlaps;
    std::vector<VmObject*> cousins;
    VmObject* tweens = razuvez::atomObject(targetTweens);
    const int32_t count = int32_t(frame.toUint32(frame.getProperty(frame.publicName("length"), targetTweens)));
    for (int32_t i = count - 1; i >= 0; --i) {
        VmObject* other = razuvez::atomObject(tweens->getByIndex(uint32_t(i)));
        Slots fields(other);
        const double start = fields.number(kCachedStartTime);
        // Skips the tween itself, those flagged kGc, and uninitialised ones that start at the same
        // instant or later. With a start of 5, an uninitialised tween at 5 or 6 is skipped and one
        // at 4 is kept.
        if (other == tween || fields.flag(kGc) || (!fields.flag(kInitted) && startTime - start <= 2 * kEpsilon))
            continue;
        // Start times on different timelines cannot be compared as they stand. A pause anywhere up
        // the other tween's chain rules it out here.
        if (fields.object(kTimeline) != self.object(kTimeline)) {
            if (!globallyPaused(other))
                cousins.push_back(other);
            continue;
        }
        // The other tween must have started, not ended and not be paused. For a start of 3, one
        // running from 1 to 3.5 overlaps and one ending at 3 does not. A new tween of zero
        // duration spares those starting at the same instant.
        if (start <= startTime && start + totalDuration(other) + kEpsilon > startTime && !fields.flag(kCachedPaused)
            && !(self.number(kCachedDuration) == 0 && startTime - start <= 2 * kEpsilon))
            overlaps.push_back(other);
    }
    if (!cousins.empty()) {
        startTime = combinedStart(tween, startTime);
        // Cousins were gathered from the end of the list, so walking them backwards restores list
        // order.
        for (auto it = cousins.rbegin(); it != cousins.rend(); ++it) {
            VmObject* cousin = *it;
            const double scale = combinedScale(cousin);
            const double cousinStart = combinedStart(cousin, Slots(cousin).number(kCachedStartTime));
            // The duration is scaled to match the combined start. A cousin of zero duration has no
            // span to test, so having started is enough.
            if (cousinStart <= startTime
                && (cousinStart + totalDuration(cousin) * scale + kEpsilon > startTime
                    || Slots(cousin).number(kCachedDuration) == 0))
                overlaps.push_back(cousin);
        }
    }
    return overlaps;
}

// Returns whether a killVars or setEnabled call reported a change. A missing array is passed on as
// a null atom.
bool manageOverwrites(VmObject*, VmObject* tween, Atom props, VmObject* tweenArray, int32_t mode, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom targetTweens = tweenArray ? tweenArray->toAtom() : razuvez::nullObjectAtom;
    if (mode >= kAllOnStart)
        return disableAll(frame, tween, targetTweens, mode);
    const std::vector<VmObject*> overlaps = overlapping(frame, tween, targetTweens);
    bool changed = false;
    // The reverse walk handles cousins from last to first, then same-timeline tweens in list
    // order: with siblings at 0 and 2 and cousins at 1 and 3, the order is 3, 1, 0, 2.
    for (auto it = overlaps.rbegin(); it != overlaps.rend(); ++it) {
        VmObject* other = *it;
        if (mode == kAuto) {
            if (callVirtual(other, virtualIds().killVars, props, true) & 0xFF)
                changed = true;
            // A null kCachedPT1 leads to disabling only once kInitted is set, so a tween that has
            // not been initialised is kept. This call does not affect the returned flag.
            if (!Slots(other).object(kCachedPT1) && Slots(other).flag(kInitted))
                callVirtual(other, virtualIds().setEnabled, false, false);
        } else if (callVirtual(other, virtualIds().setEnabled, false, false) & 0xFF) {
            changed = true;
        }
    }
    return changed;
}

const GameBindings kOverwriteManagerBindings{
    {compiled<&classInit>(methods::com_glidekit_OverwriteManager_cinit)},
    {compiled<&coreplayer::api::superOnlyInstanceInit>(methods::com_glidekit_OverwriteManager_iinit)},
    {compiled<&init>(methods::com_glidekit_OverwriteManager_static_init)},
    {compiled<&manageOverwrites>(methods::com_glidekit_OverwriteManager_static_manageOverwrites)},
    {compiled<&getGlobalPaused>(methods::com_glidekit_OverwriteManager_static_getGlobalPaused)},
};

} // namespace

} // namespace vyr::game::tween
