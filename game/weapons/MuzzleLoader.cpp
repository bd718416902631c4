// The muzzle-loaders' clips: construction, the set-up of the first frame,
// the listeners and their removal, and what the main timeline asks of them.

#include "game/weapons/MuzzleLoader.h"

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "vm/core/MethodEnv.h"

namespace vyr::game::weapons {

namespace {

using razuvez::MethodEnv;
using razuvez::VmObject;

// The touch listeners in the order the first frame adds them: the lock's,
// the flintlock's frizzen, the trigger's, then the loading's.
constexpr WeaponListener kFrizzenListeners[] = {
    {"mc_hitbox_Frizzen", "TouchEvent", "TOUCH_BEGIN", "zl_FrizzenBegin"},
    {"mc_hitbox_Frizzen", "TouchEvent", "TOUCH_MOVE", "zl_FrizzenMove"},
    {"mc_hitbox_Frizzen", "TouchEvent", "TOUCH_END", "zl_FrizzenEnd"},
    {"mc_hitbox_Frizzen", "TouchEvent", "TOUCH_ROLL_OUT", "zl_FrizzenEnd"},
};
// The kind fills in which child takes the ramrod's four touches, so one table serves both clips.
// Rolling off the rod runs the same handler as lifting the finger, which ends a drag that leaves
// the rod's area.
template <const MuzzleLoaderKind& kKind>
constexpr WeaponListener kLoadingListeners[] = {
    {"mc_PanPrimer", "TouchEvent", "TOUCH_BEGIN", "zl_PrimePan_Begin"},
    {kKind.ramrodTouchArea, "TouchEvent", "TOUCH_BEGIN", "zl_RamRodBegin"},
    {kKind.ramrodTouchArea, "TouchEvent", "TOUCH_MOVE", "zl_RamRodMove"},
    {kKind.ramrodTouchArea, "TouchEvent", "TOUCH_END", "zl_RamRodEnd"},
    {kKind.ramrodTouchArea, "TouchEvent", "TOUCH_ROLL_OUT", "zl_RamRodEnd"},
    {"mc_Horn", "TouchEvent", "TOUCH_BEGIN", "zl_HornPrime_Begin"},
    {"mc_Ball", "TouchEvent", "TOUCH_BEGIN", "zl_Ball_Begin"},
};
constexpr auto kFlintlockListeners =
    joinListeners(kHammerListeners, kFrizzenListeners, kTriggerListeners, kLoadingListeners<kFlintlock>);
// The frizzen's four entries are left out here, and the rod's entries name mc_hitbox_Ramrod where
// the flintlock's name mc_Ramrod.
constexpr auto kBlunderbussListeners =
    joinListeners(kHammerListeners, kTriggerListeners, kLoadingListeners<kBlunderbuss>);

// Both frame1 and killAllEventMonitors take their list from here, so whatever the first frame adds
// is what the removal takes off. An entry added to a table is covered on both sides.
template <const MuzzleLoaderKind& kKind>
constexpr std::span<const WeaponListener> listenersOf()
{
    // The choice rests on the frizzen alone: a further kind without one would get the
    // blunderbuss's list, its ramrod touch area included, and would need a branch of its own.
    if constexpr (kKind.frizzen)
        return kFlintlockListeners;
    else
        return kBlunderbussListeners;
}

void makeSounds(CompiledFrame& frame, Atom self, const MuzzleLoaderKind& kind)
{
    makeSoundChannels(frame, self, 3);
    // Fields and classes are paired by index, so the two arrays must keep the same order: index 3
    // puts Flintlock_Rod_Ram into rodRamBallSound. Both kinds fill all fifteen fields, so the
    // blunderbuss holds the frizzen's sounds too.
    for (size_t index = 0; index < kMuzzleLoaderSoundFields.size(); ++index)
        setField(frame, self, kMuzzleLoaderSoundFields[index],
                 frame.construct(definition(frame, "", kind.soundClasses[index])));
}

// The flask waits 100 above its place as drawn and pours at -214; the cap
// has places of its own and is seated where it is drawn.
void setPrimer(CompiledFrame& frame, Atom self, const MuzzleLoaderKind& kind)
{
    const Atom primer = field(frame, self, "mc_PanPrimer");
    if (kind.frizzen) {
        setFlags(frame, self, {"frizzenClosed", "frizzenAnimating", "panPrimed", "panPrimerVisible"}, false);
        // A flask drawn at y 50 gets staging 50 and hidden -50, while the pouring place stays at
        // -214 wherever it is drawn.
        const double staging = number(frame, primer, "y");
        setNumber(frame, self, "panPrimerStaging", staging);
        setNumber(frame, self, "panPrimerHidden", staging - 100);
        setNumber(frame, self, "panPrimerActive", -214);
        return;
    }
    // The cap moves along two axes, so its places are kept in X and Y pairs. The flask's
    // single-axis fields and the frizzen's flags are not set for this kind, and code shared by
    // both must test the kind before reading either set.
    setFlags(frame, self, {"panPrimed", "panPrimerVisible"}, false);
    setNumber(frame, self, "panPrimerHiddenX", kind.capHiddenX);
    setNumber(frame, self, "panPrimerHiddenY", kind.capHiddenY);
    setNumber(frame, self, "panPrimerStagingX", kind.capStagingX);
    setNumber(frame, self, "panPrimerStagingY", kind.capStagingY);
    setField(frame, self, "panPrimerActiveX", field(frame, primer, "x"));
    setField(frame, self, "panPrimerActiveY", field(frame, primer, "y"));
}

// The rest position comes from the rod as it stands in the clip, the pulled-out and packing places
// from the kind.
void setRamrod(CompiledFrame& frame, Atom self, const MuzzleLoaderKind& kind)
{
    const Atom rod = field(frame, self, "mc_Ramrod");
    setField(frame, self, "ramrodInitialX", field(frame, rod, "x"));
    setField(frame, self, "ramrodInitialY", field(frame, rod, "y"));
    setNumber(frame, self, "ramrodPulledOutX", kind.ramrodPulledOutX);
    setNumber(frame, self, "ramrodPackY", kind.ramrodPackY);
    // Only the blunderbuss has a value, 1211. For the flintlock the field is not written here, so
    // a reader has to check the kind's optional first.
    if (kind.ramrodJamX)
        setNumber(frame, self, "ramrodJamX", *kind.ramrodJamX);
    setFlags(frame, self, {"ramrodActive", "startedOnRamRod"}, false);
}

void setHorn(CompiledFrame& frame, Atom self, const MuzzleLoaderKind& kind)
{
    const Atom horn = field(frame, self, "mc_Horn");
    setField(frame, self, "hornStagingX", field(frame, horn, "x"));
    const double stagingY = number(frame, horn, "y");
    setNumber(frame, self, "hornStagingY", stagingY);
    // Hidden is 200 above the drawn place: a horn drawn at y -150 waits at -350.
    setNumber(frame, self, "hornHiddenY", stagingY - 200);
    setNumber(frame, self, "hornPouringX", kind.hornPouringX);
    setNumber(frame, self, "hornPouringY", kind.hornPouringY);
    setNumber(frame, self, "hornPouringRotation", kind.hornPouringRotation);
    setNumber(frame, self, "hornStagingRotation", 0);
    setFlags(frame, self, {"hornVisible", "barrelPrimed"}, false);
}

// The three places lie on one line along x, measured from where the ball is drawn. Drawn at 2600,
// it hides at 2800 and is loaded at 2530 on the flintlock (offset -70) or at 2400 on the
// blunderbuss (offset -200).
void setBall(CompiledFrame& frame, Atom self, const MuzzleLoaderKind& kind)
{
    const double staging = number(frame, field(frame, self, "mc_Ball"), "x");
    setNumber(frame, self, "ballStagingX", staging);
    setNumber(frame, self, "ballHiddenX", staging + 200);
    setNumber(frame, self, "ballLoadedX", staging + kind.ballLoadedOffset);
    setFlags(frame, self, {"ballVisible", "ballLoaded", "ballJammed"}, false);
}

// The resting places of primer, rod, horn and ball are read from the children as they stand, so
// this has to run before anything moves them; a later run would take a moved place for the drawn
// one.
template <const MuzzleLoaderKind& kKind>
Atom frame1(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    beginFirstFrame(frame, self);
    makeSounds(frame, self, kKind);
    setContractStart(frame, self);
    setHammerAndTrigger(frame, self, kKind.hammer);
    setPrimer(frame, self, kKind);
    // The body and the effects over the muzzle and the pan take no touches:
    // the ball offered at the muzzle lies beneath the unlit fire.
    for (const char* inert : {"mc_Body", "mc_FireBurst", "mc_PanBurst", "mc_BarrelSmoke"}) {
        const Atom part = field(frame, self, inert);
        setFlag(frame, part, "mouseEnabled", false);
        setFlag(frame, part, "mouseChildren", false);
    }
    setNumber(frame, self, "barrelSmokeFPS", kBarrelSmokeSeconds);
    setFlag(frame, self, "smokeAnimationActive", false);
    setRamrod(frame, self, kKind);
    setHorn(frame, self, kKind);
    setBall(frame, self, kKind);
    // The listeners come last, so a touch handler finds the places and flags set above already in
    // place.
    listenAll(frame, self, listenersOf<kKind>());
    return razuvez::undefinedAtom;
}

template <const MuzzleLoaderKind& kKind>
Atom killAllEventMonitors(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    callMethod(frame, self, "stopBarrelSmokeAnimation");
    unlistenAll(frame, self, listenersOf<kKind>());
    return razuvez::undefinedAtom;
}

// The x is copied once, not followed: after the placed clip moves, stageGunX keeps the old value
// until this is called again.
template <const MuzzleLoaderKind& kKind>
Atom updateTrelbowStageX(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setField(frame, self, "stageGunX", field(frame, placedClip(frame, self, kKind), "x"));
    return razuvez::undefinedAtom;
}

// The kick is a twentieth of the gun's width, the turn 7 degrees up.
template <const MuzzleLoaderKind& kKind>
Atom updateLeftFlipState(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    followFacing(frame, self, placedClip(frame, self, kKind), 20, -7);
    return razuvez::undefinedAtom;
}

// The constructor is one function bound to both clips. Each macro line below expands to two
// bindings, one instantiation per kind, so a method listed this way needs an index under both
// clips' names.
const GameBindings kMuzzleLoader{
    razuvez::builtin::compiled<&constructWeaponClip>(block::methods::flintlock_All_iinit),
    razuvez::builtin::compiled<&constructWeaponClip>(block::methods::blunderbuss_All_iinit),
    VYR_MUZZLE_LOADER_KINDS(frame1),
    VYR_MUZZLE_LOADER_KINDS(killAllEventMonitors),
    VYR_MUZZLE_LOADER_KINDS(updateTrelbowStageX),
    VYR_MUZZLE_LOADER_KINDS(updateLeftFlipState),
};

} // namespace

// Moving a child does not change the count, so the top index is the count less one: with 12
// children it is 11, and the siblings that were above the child each move down one. The named
// child must be a direct child of the clip, as setChildIndex accepts no other.
void bringToFront(CompiledFrame& frame, Atom self, const char* childName)
{
    const int32_t top = frame.toInt32(field(frame, self, "numChildren")) - 1;
    frame.callProperty(frame.publicName("setChildIndex"), self, field(frame, self, childName), razuvez::intAtom(top));
}

} // namespace vyr::game::weapons
