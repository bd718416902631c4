// The single-action revolver's clip: its set-up, its listeners and their
// removal, and what a falling hammer does to the chamber under it: a live
// round fires and leaves a spent case (or stays live with unlimited
// ammunition); an empty chamber or a spent case does nothing.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/weapons/Revolver.h"

namespace vyr::game::weapons {

namespace {

using razuvez::MethodEnv;
using razuvez::VmObject;

constexpr WeaponSound kSounds[] = {
    {"fireSound", "SAA_Fire"},
    {"dryFireSound", "SAA_Dry_Fire"},
    {"cylinderAdvanceSound", "SAA_Cylinder_Advance"},
    {"cockingSound", "SAA_Full_Cock"},
    {"decockingSound", "SAA_DeCock"},
    {"halfcockingSound", "SAA_Half_Cock"},
    {"ejectorBackSound", "SAA_Ejector_Back"},
    {"ejectorForwardSound", "SAA_Ejector_Forward"},
    {"ejectorGrabSound", "SAA_Ejector_Grab"},
    {"gateOpenSound", "SAA_Gate_Open"},
    {"gateCloseSound", "SAA_Gate_Closed"},
    {"triggerBackSound", "SAA_Trigger_Back"},
    {"triggerForwardSound", "SAA_Trigger_Forward"},
    {"shellsInsertSound", "SAA_Bullet_Insert"},
    {"shellsEjectSound", "SAA_Bullet_Eject"},
    {"bulletBouncheSound01", "NineMM_Shell_Bounce_01"},
    {"bulletBouncheSound02", "NineMM_Shell_Bounce_02"},
    {"bulletBouncheSound03", "NineMM_Shell_Bounce_03"},
};

// The gate, the bolt timer, the round and the ejector rod; the lock's and
// the cylinder's after them.
constexpr WeaponListener kLoadingListeners[] = {
    {"mc_hitbox_Reload", "TouchEvent", "TOUCH_BEGIN", "zl_OpenGate"},
    {"boltTimer", "TimerEvent", "TIMER", "updateControls"},
    {"hitbox_ChamberRound", "TouchEvent", "TOUCH_BEGIN", "zl_LoadChamberRound"},
    {"hitbox_Ejector", "TouchEvent", "TOUCH_BEGIN", "zl_DragChargingHandleBegin"},
    {"hitbox_Ejector", "TouchEvent", "TOUCH_MOVE", "zl_DragChargingHandleMove"},
    {"hitbox_Ejector", "TouchEvent", "TOUCH_END", "zl_DragChargingHandleEnd"},
    {"hitbox_Ejector", "TouchEvent", "TOUCH_ROLL_OUT", "zl_DragChargingHandleEnd"},
};
constexpr auto kListeners = joinListeners(kLoadingListeners, kHammerListeners, kTriggerListeners, kCylinderListeners);

// Along x from the round's seat: the eject line, where an offered round
// waits and where it leaves. The rod meets the round after 60 points, may
// go 440 with the gate open, and pushes a round 667 to its left.
constexpr double kEjectLine = -330;
constexpr double kStaging = -550;
constexpr double kHidden = -800;
constexpr double kRodDeadDistance = 60;
constexpr double kRodTravel = -440;
constexpr double kRodToRound = -667;

void setRoundPlaces(CompiledFrame& frame, Atom self)
{
    const double seat = number(frame, field(frame, self, "mc_ChamberRound"), "x");
    setNumber(frame, self, "chamberRoundInitialX", seat);
    setNumber(frame, self, "chamberRoundStagingX", seat + kStaging);
    setNumber(frame, self, "chamberRoundHiddenX", seat + kHidden);
    setNumber(frame, self, "chamberRoundEjectX", seat + kEjectLine);
    setField(frame, self, "activeRound", text(frame, "round01"));
    setField(frame, self, "activeRoundStatus", text(frame, "unloaded"));
}

// The rod slides along x only: its bounds reach from home toward smaller x
// and have no height.
void setRod(CompiledFrame& frame, Atom self)
{
    const Atom rod = field(frame, self, "mc_EjectorRod");
    const double home = number(frame, rod, "x");
    const double y = number(frame, rod, "y");
    setNumber(frame, self, "ejectorClosed", home);
    setNumber(frame, self, "ejectorDeadDistance", kRodDeadDistance);
    setNumber(frame, self, "ejectorDeadZone", home - kRodDeadDistance);
    setNumber(frame, self, "ejectorY", y);
    setNumber(frame, self, "ejectorTravel", kRodTravel);
    setNumber(frame, self, "ejectorOpen", home + kRodTravel);
    setField(frame, self, "mcChargingHandleDragBounds",
             frame.construct(definition(frame, "zephyl.geom", "Rectangle"), frame.toAtom(home), frame.toAtom(y),
                             frame.toAtom(-kRodDeadDistance), razuvez::intAtom(0)));
    setNumber(frame, self, "rodToBulletOffset", kRodToRound);
    setNumber(frame, self, "bulletDeadSpace", 0);
}

Atom frame1(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setUpRevolver(frame, self, kGateRevolver, kSounds);
    setRoundPlaces(frame, self);
    setRod(frame, self);
    showFrame(frame, field(frame, self, "mc_Gate"), razuvez::intAtom(1));
    showFrame(frame, field(frame, self, "mc_Cylinder"), razuvez::intAtom(1));
    setField(frame, field(frame, self, "mc_ChamberRound"), "x", field(frame, self, "chamberRoundHiddenX"));
    setFlag(frame, self, "canPlayEjectorSound", false);
    listenAll(frame, self, kListeners);
    return razuvez::undefinedAtom;
}

Atom cycleTheGun(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const int chamber = loadedChamberUnderHammer(frame, self, kGateRevolver);
    if (!chamber)
        return razuvez::undefinedAtom;
    callMethod(frame, self, "animateFiring");
    if (!flag(frame, self, "unlimitedAmmo"))
        setField(frame, self, kRoundFields[chamber - 1], text(frame, "spent"));
    return razuvez::undefinedAtom;
}

const GameBindings kGateRevolverClip{
    razuvez::builtin::compiled<&constructWeaponClip>(block::methods::SAA_All_iinit),
    razuvez::builtin::compiled<&frame1>(block::methods::SAA_All_frame1),
    razuvez::builtin::compiled<&killTimedClipMonitors<kListeners>>(block::methods::SAA_All_killAllEventMonitors),
    razuvez::builtin::compiled<&cycleTheGun>(block::methods::SAA_All_cycleTheGun),
};

} // namespace

} // namespace vyr::game::weapons
