// The cap-and-ball revolver's clip: its set-up, its listeners and their
// removal, and what a falling hammer does to the chamber under it: a cap
// over a rammed charge fires the shot, a cap over anything else fires
// alone, and an uncapped chamber does nothing.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/weapons/Revolver.h"

namespace vyr::game::weapons {

namespace {

using razuvez::MethodEnv;
using razuvez::VmObject;

// Prepares the clip on its first frame and resolves the fall of the hammer. frame1 runs the shared
// revolver set-up, then measures where the loading items stand, resets the charges and only then
// hides those items, since the hiding methods read the places just stored. The listeners go on
// last, from one joined table that the removal also uses. cycleTheGun reads two states for the
// chamber under the hammer, its cap and its charge, and clears what was spent.
constexpr WeaponSound kSounds[] = {
    {"fireSound", "ColtNavy_Fire"},
    {"dryFireSound", "ColtNavy_DryFire"},
    {"cylinderAdvanceSound", "ColtNavy_Cylinder_Advance"},
    {"cockingSound", "ColtNavy_Full_Cock"},
    {"decockingSound", "ColtNavy_DeCock"},
    {"halfcockingSound", "ColtNavy_Half_Cock"},
    {"rammerUpSound", "ColtNavy_Ramrod_Up"},
    {"rammerDownSound", "ColtNavy_Ramrod_Down"},
    {"ejectorGrabSound", "SAA_Ejector_Grab"},
    {"triggerBackSound", "ColtNavy_Trigger"},
    {"triggerForwardSound", "SAA_Trigger_Forward"},
    {"shellsInsertSound", "ColtNavy_Ball"},
    {"capInsertSound", "ColtNavy_Cap"},
    {"capFireSound", "ColtNavy_Cap_Fire"},
    {"primePanSound", "Flintlock_PrimePan"},
    {"bulletBouncheSound01", "NineMM_Shell_Bounce_01"},
    {"bulletBouncheSound02", "NineMM_Shell_Bounce_02"},
    {"bulletBouncheSound03", "NineMM_Shell_Bounce_03"},
};

// The bolt timer, the powder, the cap and the ball before the lock's and the
// cylinder's; the rammer after them.
constexpr WeaponListener kChargeListeners[] = {
    {"boltTimer", "TimerEvent", "TIMER", "updateControls"},
    {"mc_PanPrimer", "TouchEvent", "TOUCH_BEGIN", "zl_PrimePan_Begin"},
    {"mc_ChamberRound", "TouchEvent", "TOUCH_BEGIN", "zl_LoadChamberRound"},
    {"mc_BallRound", "TouchEvent", "TOUCH_BEGIN", "zl_LoadChamberBall"},
};
// Rolling off the hitbox and lifting the finger share a handler, so a finger that slides away lets
// the lever go. The handler may run twice for one touch; the second run only heads for the same
// end again.
constexpr WeaponListener kRammerListeners[] = {
    {"hitbox_PushRod", "TouchEvent", "TOUCH_BEGIN", "zl_PushRod_TouchBegin"},
    {"hitbox_PushRod", "TouchEvent", "TOUCH_MOVE", "zl_PushRod_TouchMove"},
    {"hitbox_PushRod", "TouchEvent", "TOUCH_ROLL_OUT", "zl_PushRod_TouchEnd"},
    {"hitbox_PushRod", "TouchEvent", "TOUCH_END", "zl_PushRod_TouchEnd"},
};
constexpr auto kListeners =
    joinListeners(kChargeListeners, kHammerListeners, kTriggerListeners, kCylinderListeners, kRammerListeners);

// The loose cap waits 350 left of its seat and leaves 500 left of it; the
// ball waits 150 right of its seat and leaves 300 right of it; the powder
// leaves 300 right of where it waits and pours at 824.
constexpr double kCapStaging = -350;
constexpr double kCapHidden = -500;
constexpr double kBallStaging = 150;
constexpr double kBallHidden = 300;
constexpr double kPowderHidden = 300;
constexpr double kPowderPouring = 824;
// The lever's 100 degrees carry the rammer 200 to the left, which makes onePushUnit 200 / 100 = 2
// for each degree.
constexpr double kRammerTravel = -200;
constexpr double kLeverTravel = 100;
// Measured inside the side view: ramming slides a chamber's ball piece to this x, and firing puts
// it back to 0.
constexpr double kJammedRoundX = -50;
constexpr double kFrontToSideOffset = 200;
constexpr int kEmbersRest = 25;

// Has to run while the items still stand where the artwork placed them, because the places are
// offsets from the current x; run again after an item has moved, it would shift them. A cap found
// at 600 gets its seat at 600, waits at 250 and hides at 100.
void setItemPlaces(CompiledFrame& frame, Atom self)
{
    const double cap = number(frame, field(frame, self, "mc_ChamberRound"), "x");
    setNumber(frame, self, "chamberRoundInitialX", cap);
    setNumber(frame, self, "chamberRoundStagingX", cap + kCapStaging);
    setNumber(frame, self, "chamberRoundHiddenX", cap + kCapHidden);
    const double ball = number(frame, field(frame, self, "mc_BallRound"), "x");
    setNumber(frame, self, "chamberBallInitialX", ball);
    setNumber(frame, self, "chamberBallStagingX", ball + kBallStaging);
    setNumber(frame, self, "chamberBallHiddenX", ball + kBallHidden);
    const double powder = number(frame, field(frame, self, "mc_PanPrimer"), "x");
    setNumber(frame, self, "panPrimerStaging", powder);
    setNumber(frame, self, "panPrimerHidden", powder + kPowderHidden);
    // An absolute x, unlike the powder's other two places, which follow from where it stands.
    setNumber(frame, self, "panPrimerActive", kPowderPouring);
    const double rammer = number(frame, field(frame, self, "mc_PushRod"), "x");
    setNumber(frame, self, "initialPushRodX", rammer);
    setNumber(frame, self, "maxPushRodX", rammer + kRammerTravel);
    // Positive although the rammer moves left: the lever code subtracts angle times this unit from
    // initialPushRodX.
    setNumber(frame, self, "onePushUnit", -kRammerTravel / kLeverTravel);
    setNumber(frame, self, "jammedRoundX", kJammedRoundX);
    setNumber(frame, self, "frontToSideOffset", kFrontToSideOffset);
}

// States are kept as words. A cap is "unloaded" or "loaded"; a charge goes from "unprimed" through
// "primed" and "loaded" to "jammed", and only the last of these lets the shot fire.
void setCharges(CompiledFrame& frame, Atom self)
{
    setField(frame, self, "activeRound", text(frame, "round06"));
    setField(frame, self, "activeRoundStatus", text(frame, "unloaded"));
    setField(frame, self, "activeBallStatus", text(frame, "unprimed"));
    for (const char* ball : kBallFields)
        setField(frame, self, ball, text(frame, "unprimed"));
}

Atom frame1(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setUpRevolver(frame, self, kCapRevolver, kSounds);
    setItemPlaces(frame, self);
    setCharges(frame, self);
    showFrame(frame, child(frame, self, "mc_Crane.mc_Cylinder"), razuvez::intAtom(1));
    // Reads the place setItemPlaces stored, as do the next two calls for the powder and the ball,
    // so none of them can move above it.
    setField(frame, field(frame, self, "mc_ChamberRound"), "x", field(frame, self, "chamberRoundHiddenX"));
    callMethod(frame, self, "resetPanPrimer");
    callMethod(frame, self, "setChamberBallInvisible");
    makeInert(frame, field(frame, self, "mc_Body"));
    callMethod(frame, self, "matchSideRoundsToFront");
    showFrame(frame, field(frame, self, "mc_Ambers"), razuvez::intAtom(kEmbersRest));
    setFlag(frame, self, "beganOnPushRod", false);
    listenAll(frame, self, kListeners);
    return razuvez::undefinedAtom;
}

// The cap is spent whenever there is one, but the charge only when rammed. With chamber 3 capped
// and its ball merely "loaded", the cap fires alone and the ball field stays "loaded", so a ram
// and a fresh cap can still fire it.
Atom cycleTheGun(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // Chambers count from 1 and 0 means nothing to fire, so the early return also keeps chamber -
    // 1 from indexing below the arrays.
    const int chamber = loadedChamberUnderHammer(frame, self, kCapRevolver);
    if (!chamber)
        return razuvez::undefinedAtom;
    callMethod(frame, self, "animatePrimer");
    const Atom cap = sidePiece(frame, self, "mc_Bullets", chamber);
    setFlag(frame, cap, "visible", false);
    setNumber(frame, cap, "alpha", 0);
    if (equalsText(frame, field(frame, self, kBallFields[chamber - 1]), "jammed")) {
        callMethod(frame, self, "animateFiring");
        // Back to the empty state, so that the chamber asks for powder again before it takes
        // another ball.
        setField(frame, self, kBallFields[chamber - 1], text(frame, "unprimed"));
        const Atom ball = sidePiece(frame, self, "mc_Balls", chamber);
        setFlag(frame, ball, "visible", false);
        setNumber(frame, ball, "alpha", 0);
        // Undoes the ram's slide; otherwise the next ball loaded here would already look rammed.
        setNumber(frame, ball, "x", 0);
    }
    // Outside the test above because the cap is used up either way; a second fall on this chamber
    // then finds no cap.
    setField(frame, self, kRoundFields[chamber - 1], text(frame, "unloaded"));
    return razuvez::undefinedAtom;
}

// The removal takes kListeners, the same table frame1 adds from, so a new listener belongs in that
// table and not in a call of its own.
const GameBindings kCapRevolverClip{
    razuvez::builtin::compiled<&constructWeaponClip>(block::methods::ColtNavy_All_iinit),
    razuvez::builtin::compiled<&frame1>(block::methods::ColtNavy_All_frame1),
    razuvez::builtin::compiled<&killTimedClipMonitors<kListeners>>(block::methods::ColtNavy_All_killAllEventMonitors),
    razuvez::builtin::compiled<&cycleTheGun>(block::methods::ColtNavy_All_cycleTheGun),
};

} // namespace

} // namespace vyr::game::weapons
