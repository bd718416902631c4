// The lever-action rifle's clip: its construction, the set-up of its first
// frame with the geometry of the action read from the art, its listeners
// and their removal, and what the main timeline asks of it.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/weapons/LeverRifleParts.h"
#include "game/weapons/WeaponSteps.h"
#include "vm/core/MethodEnv.h"

namespace vyr::game::weapons::rifle {

namespace {

using razuvez::builtin::compiled;
namespace methods = block::methods;

constexpr int32_t kTubeCapacity = 15;
// Negative because the action opens toward smaller x. readGeometry applies the same 100 points to
// the lever, the bolt and the dust cover, so a change here moves all three open positions and the
// travel per degree.
constexpr double kHandleTravel = -100;
// Negative like kHandleTravel. The two must keep the same sign, or boltTravelToRotationUnit turns
// negative and reverses the direction of travel it gives for a rotation.
constexpr double kMaxLeverRotation = -70;
constexpr double kHammerPerLeverDegree = 0.8;
// A round lifted on the carrier rests this fraction of its height lower.
constexpr double kStagingHeightDivisor = 1.5;
constexpr double kStagingRotation = 10;
constexpr double kRoundAheadOfBolt = 260;
constexpr int32_t kPollMilliseconds = 10;
constexpr double kBarrelSmokeFrameSeconds = 0.05;

constexpr WeaponSound kSounds[] = {
    {"fireSound", "Win1873_Fire"},
    {"boltLockForwardSound", "Win1873_Lever_Close"},
    {"boltRackBackSound", "Win1873_Lever_Open"},
    {"fireSelectSound", "Win1873_Safety"},
    {"shellTubeInsertSound", "Win1873_Loading"},
    {"shellTubeLoadPrepSound", "Win1873_Load_Prep"},
    {"roundEjectSound", "m4_RoundEject"},
    {"dryFireSound", "Win1873_Dry_Fire"},
    {"triggerSound", "Win1873_Trigger"},
    {"dustCoverSound", "Win1873_DustCover"},
    {"cockingSound", "Win1873_Cock"},
    {"decockingSound", "Win1873_DeCock"},
    {"bulletBouncheSound01", "NineMM_Shell_Bounce_01"},
    {"bulletBouncheSound02", "NineMM_Shell_Bounce_02"},
    {"bulletBouncheSound03", "NineMM_Shell_Bounce_03"},
};

// The listeners, in the order they are added and removed.
constexpr WeaponListener kListeners[] = {
    {"boltTimer", "TimerEvent", "TIMER", "updateControls"},
    {"mc_hitbox_Hammer", "TouchEvent", "TOUCH_BEGIN", "zl_HammerTouchBegin"},
    {"mc_Lever", "TouchEvent", "TOUCH_BEGIN", "zl_BeginFingerOnLeverHitbox"},
    {"mc_hitbox_Lever", "TouchEvent", "TOUCH_BEGIN", "zl_BeginFingerOnStage"},
    {"", "TouchEvent", "TOUCH_END", "zl_EndFingerOnStage"},
    {"mc_hitbox_Lever", "TouchEvent", "TOUCH_ROLL_OVER", "zl_MoveFingerOnLeverHitboxOnce"},
    {"mc_hitbox_Lever", "TouchEvent", "TOUCH_MOVE", "zl_MoveFingerOnStage"},
    {"mc_hitbox_Safe", "TouchEvent", "TOUCH_TAP", "zl_EngageSafeSetTrue"},
    {"mc_hitbox_DustCover", "TouchEvent", "TOUCH_BEGIN", "zl_ShutOpenDustCover"},
    {"mc_hitbox_Trigger", "TouchEvent", "TOUCH_BEGIN", "zl_FireTheGun"},
    {"mc_hitbox_Trigger", "TouchEvent", "TOUCH_END", "zl_StopFire"},
    {"mc_hitbox_Trigger", "TouchEvent", "TOUCH_OUT", "zl_StopFire"},
};

// The fire and the smoke show nothing yet; the chamber holds a fired case.
void quietParts(CompiledFrame& frame, Atom self)
{
    quietFireAndSmoke(frame, self);
    frame.callProperty(frame.publicName("gotoAndStop"), field(frame, self, "mc_ChamberRound"), text(frame, kFired));
    // A movie clip with several frames plays on by itself until it is stopped, so the lever and
    // the bolt are held on the frame they show now.
    callMethod(frame, field(frame, self, "mc_Lever"), "stop");
    callMethod(frame, field(frame, self, "mc_Bolt"), "stop");
}

// Runs before listenToInput, which builds the timer from the updateInterval stored here. The rifle
// starts on safe with an empty tube, its dust cover marked shut and its hammer down.
void setStartState(CompiledFrame& frame, Atom self)
{
    setField(frame, self, "tubeCapacity", razuvez::intAtom(kTubeCapacity));
    setField(frame, self, "bulletCount", razuvez::intAtom(0));
    for (const char* name : {"isCocked", "hammerAnimating", "triggerTouched", "baganOnLever", "roundHasEjected",
                             "roundCanTweenUp", "canPlayBoltSounds", "dustCoverIsOpen", "enableCameraZephyl",
                             "autoReload", "smokeAnimationActive"})
        setFlag(frame, self, name, false);
    for (const char* name : {"simulateSmokeEffects", "useAccelerometer"})
        setFlag(frame, self, name, true);
    setField(frame, self, "maxLeverRotation", frame.toAtom(kMaxLeverRotation));
    setField(frame, self, "addedRotation", razuvez::intAtom(0));
    setField(frame, self, "hammerMultiplier", frame.toAtom(kHammerPerLeverDegree));
    setField(frame, self, "boltTravelUnit", razuvez::intAtom(0));
    setField(frame, self, "stagingBulletRotation", frame.toAtom(kStagingRotation));
    setField(frame, self, "bulletOffsetToBolt", frame.toAtom(kRoundAheadOfBolt));
    // Null marks that no finger position has been recorded. Zero would not do, since it is a valid
    // coordinate.
    setField(frame, self, "initialXFingerLocation", razuvez::nullObjectAtom);
    setField(frame, self, "initialYFingerLocation", razuvez::nullObjectAtom);
    setField(frame, self, "updateInterval", razuvez::intAtom(kPollMilliseconds));
    setField(frame, self, "shortBarrelOffsetX", razuvez::intAtom(0));
    setField(frame, self, "silencerEquipedX", razuvez::intAtom(0));
    setField(frame, self, "smokeScaleY", razuvez::intAtom(1));
    setField(frame, self, "bulletSmokesStage", razuvez::intAtom(0));
    setField(frame, self, "stageGunRotation", razuvez::intAtom(0));
    setField(frame, self, "firingMode", text(frame, "safe"));
    const Atom receiver = field(frame, self, "mc_Receiver");
    // Both flags are needed: mouseEnabled takes only the clip itself out of hit testing, and its
    // children would still catch input meant for the hit areas. This receiver is the clip's
    // mc_Receiver part, not the object a method is called on.
    setFlag(frame, receiver, "mouseEnabled", false);
    setFlag(frame, receiver, "mouseChildren", false);
}

// Where the art placed the action's parts, and the places derived from them.
void readGeometry(CompiledFrame& frame, Atom self)
{
    // Whatever x the lever has now becomes its closed position, so this must run while the parts
    // still stand where the art put them. Read in mid-stroke, every place derived below would be
    // shifted.
    const double handleClosed = number(frame, field(frame, self, "mc_Lever"), "x");
    setNumber(frame, self, "chargingHandleClosed", handleClosed);
    setNumber(frame, self, "chargingHandleTravel", kHandleTravel);
    setNumber(frame, self, "chargingHandleOpen", handleClosed + kHandleTravel);
    // Points of travel per degree of lever rotation: -100 / -70 is about 1.43. It is positive, so
    // a negative rotation gives a negative travel: -35 degrees gives -50 points, half the stroke.
    setNumber(frame, self, "boltTravelToRotationUnit", kHandleTravel / kMaxLeverRotation);
    const double boltClosed = number(frame, field(frame, self, "mc_Bolt"), "x");
    setNumber(frame, self, "boltClosedX", boltClosed);
    // The bolt keeps its closed distance from the lever's x. With the lever at 300 and the bolt at
    // 250, the open place is 300 - 100 - 50 = 150, which is the bolt's own closed x less 100.
    setNumber(frame, self, "boltOpenX", handleClosed + kHandleTravel - (handleClosed - boltClosed));
    const double coverClosed = number(frame, field(frame, self, "mc_DustCover"), "x");
    setNumber(frame, self, "dustCoverClosed", coverClosed);
    setNumber(frame, self, "dustCoverOpen", coverClosed + kHandleTravel);
    // The carrier block's rest is kept as a y, unlike the x kept for the lever, the bolt and the
    // cover.
    setField(frame, self, "carrierBlockClosed", field(frame, field(frame, self, "mc_CarrierBlock"), "y"));
    // quietParts has already put this clip on its kFired frame, so the sizes and places read here
    // belong to that frame.
    const Atom round = field(frame, self, "mc_ChamberRound");
    setField(frame, self, "chamberBulletX", field(frame, round, "x"));
    setField(frame, self, "chamberBulletY", field(frame, round, "y"));
    setField(frame, self, "chamberBulletHeight", field(frame, round, "height"));
    setField(frame, self, "chamberBulletRotation", field(frame, round, "rotation"));
    // y grows downward, so adding lowers the round: at y 100 with a height of 30, it is staged at
    // 100 + 30 / 1.5 = 120.
    setNumber(frame, self, "stagingBulletY",
              number(frame, self, "chamberBulletY") + number(frame, round, "height") / kStagingHeightDivisor);
    setField(frame, self, "fireBurstInitialX", field(frame, field(frame, self, "mc_FireBurst"), "x"));
    setField(frame, self, "muzzleSmokeInitialX", field(frame, field(frame, self, "mc_BarrelSmoke"), "x"));
}

// The timer must be stored before listenAll runs, because the first row of kListeners names
// boltTimer. A repeat count of 0 lets it tick until stopped, and constructing it does not start
// it.
void listenToInput(CompiledFrame& frame, Atom self)
{
    setField(frame, self, "boltTimer",
             frame.construct(definition(frame, "zephyl.utils", "Timer"), field(frame, self, "updateInterval"),
                             razuvez::intAtom(0)));
    listenAll(frame, self, kListeners);
}

// The order matters: quietParts picks the chamber round's frame before readGeometry measures it,
// and setStartState stores the poll interval before listenToInput uses it. Listeners come after
// the state and the geometry are in place.
Atom frame1(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    beginFirstFrame(frame, self);
    makeSoundChannels(frame, self, 3);
    makeSounds(frame, self, kSounds);
    makeLandingSounds(frame, self);
    quietParts(frame, self);
    setStartState(frame, self);
    readGeometry(frame, self);
    listenToInput(frame, self);
    // Despite the field's name, the value is seconds per frame, not a rate: 0.05 is 20 frames a
    // second.
    setNumber(frame, self, "barrelSmokeFPS", kBarrelSmokeFrameSeconds);
    setFlag(frame, self, "smokeAnimationActive", false);
    return razuvez::undefinedAtom;
}

// Takes a snapshot of the placed clip's x. stageGunX does not follow later moves, so this has to
// be called again after one.
Atom updateTrelbowStageX(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setField(frame, self, "stageGunX", field(frame, placedRifle(frame, self), "x"));
    return razuvez::undefinedAtom;
}

// Removal is instantiated with the same kListeners table that listenToInput adds from, so a new
// row is covered on both sides.
const GameBindings kLeverRifle{
    compiled<&constructWeaponClip>(methods::Win1873_All_iinit),
    compiled<&frame1>(methods::Win1873_All_frame1),
    compiled<&killTimedClipMonitors<kListeners>>(methods::Win1873_All_killAllEventMonitors),
    compiled<&updateTrelbowStageX>(methods::Win1873_All_updateTrelbowStageX),
};

} // namespace

Atom placedRifle(CompiledFrame& frame, Atom self) { return field(frame, mainTimeline(frame, self), "stage_M1873"); }

// Rotation falls toward -70 as the lever opens, so closed is the upper end of the range. The
// comparison is strict: a lever exactly at the threshold counts as open.
bool leverClosed(CompiledFrame& frame, Atom self)
{
    return number(frame, field(frame, self, "mc_Lever"), "rotation") > kLeverClosedAbove;
}

// Any mode other than the exact text "safe" counts as off safe. setStartState stores that text, so
// this holds from the first frame.
bool onSafe(CompiledFrame& frame, Atom self) { return equalsText(frame, field(frame, self, "firingMode"), "safe"); }

} // namespace vyr::game::weapons::rifle
