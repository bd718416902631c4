// The lever-action rifle's rounds: one offered at the loading gate slides
// into the magazine when the bolt is closed and there is room, and drops
// away otherwise; a round lifted onto the carrier; and what the opening
// stroke throws out of the action, flying up and falling away. An offered
// round travels as its completions' argument, an ejection's own state in a
// plain object.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/weapons/LeverRifleParts.h"
#include "game/weapons/ThrownShell.h"
#include "game/weapons/WeaponSteps.h"

namespace vyr::game::weapons::rifle {

namespace {

using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// The loading gate, in the clip's units: where an offered round starts,
// the gate it rises to and the end of its slide into the magazine.
constexpr double kOfferX = 114;
constexpr double kOfferY = 500;
constexpr double kOfferRotation = -90;
constexpr double kGateX = 210;
constexpr double kTubeY = -89;
constexpr double kTubeEndX = 383;
constexpr double kRiseSeconds = 0.55;
constexpr double kSlideSeconds = 0.45;
// A refused round falls away behind and below the chamber.
constexpr double kFallBehind = -200;
constexpr double kFallBelow = 500;
constexpr double kFallRotation = -150;
constexpr double kFallSeconds = 0.6;
// The bolt counts as closed for loading within this, and as fully open
// within this of its open place.
constexpr double kBoltClosedMargin = 20;
constexpr double kBoltOpenMargin = 10;
constexpr double kLiftSeconds = 0.2;
// An ejection: its start above the chamber, the ranges of its draws, its
// rise per unit of height and its fall.
constexpr double kEjectAbove = 20;
constexpr double kMaxY = -457;
constexpr double kMinY = -300;
constexpr double kMaxX = 400;
constexpr double kMinX = 567;
constexpr double kSpinStart = -30;
constexpr double kSpinSpread = -210;
constexpr double kEjectSpeedUp = 0.2;
constexpr double kSpinLead = 0.01;
constexpr double kRiseAlpha = 0.8;
constexpr double kRotateCount = 2;
constexpr double kDropY = 1000;
constexpr double kDropSeconds = 0.6;
// The landing sound's draw runs over (1, 100]; these split it in three.

Atom chamberRound(CompiledFrame& frame, Atom self) { return field(frame, self, "mc_ChamberRound"); }

// The bolt closed and room in the magazine; with a cartridge in the
// chamber the rifle takes one more.
bool acceptsRound(CompiledFrame& frame, Atom self)
{
    const double count = number(frame, self, "bulletCount");
    const double capacity = number(frame, self, "tubeCapacity");
    return number(frame, field(frame, self, "mc_Bolt"), "x") > number(frame, self, "boltClosedX") - kBoltClosedMargin
           && (count < capacity || (count <= capacity && number(frame, chamberRound(frame, self), "alpha") == 1));
}

Atom newCartridge(CompiledFrame& frame) { return frame.construct(definition(frame, "", "Winchester44All")); }

Atom spawnNewLoadRound(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!acceptsRound(frame, self))
        return razuvez::undefinedAtom;
    const Atom round = newCartridge(frame);
    frame.callProperty(frame.publicName("addChild"), self, round);
    makeInert(frame, round);
    setNumber(frame, round, "x", kOfferX);
    setNumber(frame, round, "y", kOfferY);
    setNumber(frame, round, "alpha", 0);
    setNumber(frame, round, "rotation", kOfferRotation);
    tweenTo(frame, round, kRiseSeconds,
            {{"x", frame.toAtom(kGateX)},
             {"y", frame.toAtom(kTubeY)},
             {"alpha", razuvez::intAtom(1)},
             {"rotation", razuvez::intAtom(0)},
             {"onComplete", method(frame, self, "tweenLoadRoundIntoTube")},
             {"onCompleteParams", arrayOf(frame, {round})}});
    playSound(frame, self, "shellTubeLoadPrepSound");
    return razuvez::undefinedAtom;
}

// The test again: the lever or another round may have changed the state
// during the rise. An accepted round counts as it starts its slide.
Atom tweenLoadRoundIntoTube(VmObject* receiver, Atom round, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom remove = method(frame, self, "removeLoadRound");
    if (!acceptsRound(frame, self)) {
        tweenTo(frame, round, kFallSeconds,
                {{"x", frame.toAtom(number(frame, self, "chamberBulletX") + kFallBehind)},
                 {"y", frame.toAtom(number(frame, self, "stagingBulletY") + kFallBelow)},
                 {"rotation", frame.toAtom(kFallRotation)},
                 {"alpha", razuvez::intAtom(0)},
                 {"onComplete", remove},
                 {"onCompleteParams", arrayOf(frame, {round})}});
        return razuvez::undefinedAtom;
    }
    setFlag(frame, field(frame, self, "mc_FeedDoor"), "visible", true);
    frame.callProperty(frame.publicName("setChildIndex"), self, round,
                       frame.callProperty(frame.publicName("getChildIndex"), self, field(frame, self, "mc_Barrel")));
    playSound(frame, self, "shellTubeInsertSound");
    setNumber(frame, self, "bulletCount", number(frame, self, "bulletCount") + 1);
    tweenTo(frame, round, kSlideSeconds,
            {{"x", frame.toAtom(kTubeEndX)},
             {"y", frame.toAtom(kTubeY)},
             {"rotation", razuvez::intAtom(0)},
             {"onComplete", remove},
             {"onCompleteParams", arrayOf(frame, {round})}});
    return razuvez::undefinedAtom;
}

// A round that ends its way with the bolt fully open drops into the action
// where it is.
Atom removeLoadRound(VmObject* receiver, Atom round, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!hasParent(frame, self))
        return razuvez::undefinedAtom;
    if (number(frame, field(frame, self, "mc_Bolt"), "x") <= number(frame, self, "boltOpenX") + kBoltOpenMargin) {
        const Atom chambered = chamberRound(frame, self);
        setField(frame, chambered, "x", field(frame, round, "x"));
        setField(frame, chambered, "y", field(frame, round, "y"));
        setNumber(frame, chambered, "rotation", 0);
        callMethod(frame, self, "tweenChamberRoundIntoPosition");
    }
    setFlag(frame, round, "visible", false);
    frame.callProperty(frame.publicName("removeChild"), self, round);
    setFlag(frame, field(frame, self, "mc_FeedDoor"), "visible", false);
    return razuvez::undefinedAtom;
}

Atom tweenChamberRoundIntoPosition(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom round = chamberRound(frame, self);
    setNumber(frame, round, "alpha", 1);
    setFlag(frame, round, "visible", true);
    tweenTo(frame, round, kLiftSeconds,
            {{"x", field(frame, self, "chamberBulletX")},
             {"y", field(frame, self, "stagingBulletY")},
             {"rotation", field(frame, self, "stagingBulletRotation")}});
    return razuvez::undefinedAtom;
}

// A normal magazine loses what is thrown out, never going below empty; the
// next round to be lifted is live while any is left.
void countEjection(CompiledFrame& frame, Atom self)
{
    if (number(frame, self, "tubeCapacity") <= kNormalTube)
        setNumber(frame, self, "bulletCount", number(frame, self, "bulletCount") - 1);
    if (number(frame, self, "bulletCount") > 0)
        frame.callProperty(frame.publicName("gotoAndStop"), chamberRound(frame, self), text(frame, kLive));
    if (number(frame, self, "bulletCount") < 0)
        setNumber(frame, self, "bulletCount", 0);
}

// Up and out: a higher flight takes longer, the spin starts a moment late.
void riseOut(CompiledFrame& frame, Atom self, Atom ejection, Atom bullet)
{
    const double landingX = kMinX + drawRandom(frame) * (kMaxX - kMinX);
    const double spin = kSpinStart + kSpinSpread * drawRandom(frame);
    const double height = kMinY + drawRandom(frame) * (kMaxY - kMinY);
    const double rise = height / kMinY * kEjectSpeedUp;
    setNumber(frame, ejection, "randomEjectionX", landingX);
    setNumber(frame, ejection, "randomEjectionSpin", spin);
    setNumber(frame, ejection, "randomEjectionHeight", height);
    setNumber(frame, ejection, "upFlighTimeMultiplier", rise);
    setNumber(frame, ejection, "flightXLanding", landingX - number(frame, self, "chamberBulletX"));
    const Atom timeline = frame.construct(
        definition(frame, "com.glidekit", "BasicTimeline"),
        frame.newObject({{"onComplete", method(frame, self, "tweenBulletDown")},
                         {"onCompleteParams", arrayOf(frame, {ejection})}}));
    const Atom linear = ease(frame, "Linear", "easeNone");
    frame.callProperty(frame.publicName("append"), timeline,
                       newTween(frame, bullet, rise,
                                {{"y", frame.toAtom(height)},
                                 {"alpha", frame.toAtom(kRiseAlpha)},
                                 {"ease", ease(frame, "Sine", "easeOut")}}),
                       razuvez::intAtom(0));
    frame.callProperty(
        frame.publicName("insert"), timeline,
        newTween(frame, bullet, rise - kSpinLead,
                 {{"rotation", frame.toAtom(number(frame, bullet, "rotation") + spin)}, {"ease", linear}}),
        frame.toAtom(kSpinLead));
    frame.callProperty(frame.publicName("insert"), timeline,
                       newTween(frame, bullet, rise, {{"x", frame.toAtom(landingX)}, {"ease", linear}}),
                       razuvez::intAtom(0));
}

// A live round worked out flies clean; a fired case trails smoke.
Atom ejectShell(VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!flag(frame, self, "triggerTouched")
        && number(frame, field(frame, self, "mc_Bolt"), "x") < number(frame, self, "boltClosedX"))
        playSound(frame, self, "roundEjectSound");
    const Atom bullet = newCartridge(frame);
    frame.callProperty(frame.publicName("addChildAt"), self, bullet, razuvez::intAtom(0));
    makeInert(frame, bullet);
    const Atom ejection = frame.newObject({{"ejectBullet", bullet}, {"bulletIsFlying", razuvez::trueAtom}});
    frame.callProperty(frame.publicName("gotoAndStop"), bullet,
                       field(frame, chamberRound(frame, self), "currentFrame"));
    countEjection(frame, self);
    setField(frame, bullet, "x", field(frame, self, "chamberBulletX"));
    setNumber(frame, bullet, "y", number(frame, self, "chamberBulletY") - kEjectAbove);
    setField(frame, bullet, "height", field(frame, self, "chamberBulletHeight"));
    setField(frame, bullet, "scaleX", field(frame, bullet, "scaleY"));
    riseOut(frame, self, ejection, bullet);
    setField(frame, ejection, "bulletsSpawned", razuvez::intAtom(1));
    if (equalsText(frame, field(frame, bullet, "currentLabel"), kFired) && flag(frame, self, "simulateSmokeEffects")) {
        frame.callProperty(frame.publicName("addSmokeTailToBullet"), self, ejection);
        smokeChamber(frame, self);
    }
    return razuvez::undefinedAtom;
}

Atom tweenBulletDown(VmObject* receiver, Atom ejection, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom bullet = field(frame, ejection, "ejectBullet");
    frame.callProperty(frame.publicName("setChildIndex"), self, bullet,
                       razuvez::intAtom(frame.toInt32(field(frame, self, "numChildren")) - 1));
    const Atom timeline = frame.construct(
        definition(frame, "com.glidekit", "BasicTimeline"),
        frame.newObject({{"onComplete", method(frame, self, "removeEjectedShell")},
                         {"onCompleteParams", arrayOf(frame, {ejection})}}));
    const Atom linear = ease(frame, "Linear", "easeNone");
    const double turned =
        number(frame, bullet, "rotation") + number(frame, ejection, "randomEjectionSpin") * kRotateCount;
    const double landed = number(frame, bullet, "x") + number(frame, ejection, "flightXLanding");
    frame.callProperty(frame.publicName("append"), timeline,
                       newTween(frame, bullet, kDropSeconds,
                                {{"y", frame.toAtom(kDropY)},
                                 {"alpha", razuvez::intAtom(0)},
                                 {"ease", ease(frame, "Sine", "easeIn")}}),
                       razuvez::intAtom(0));
    frame.callProperty(frame.publicName("insert"), timeline,
                       newTween(frame, bullet, kDropSeconds,
                                {{"rotation", frame.toAtom(turned)}, {"ease", linear}}),
                       razuvez::intAtom(0));
    frame.callProperty(frame.publicName("insert"), timeline,
                       newTween(frame, bullet, kDropSeconds,
                                {{"x", frame.toAtom(landed)}, {"ease", linear}}),
                       razuvez::intAtom(0));
    return razuvez::undefinedAtom;
}

const GameBindings kLeverRifleLoading{
    compiled<&spawnNewLoadRound>(methods::Win1873_All_spawnNewLoadRound),
    compiled<&tweenLoadRoundIntoTube>(methods::Win1873_All_tweenLoadRoundIntoTube),
    compiled<&removeLoadRound>(methods::Win1873_All_removeLoadRound),
    compiled<&tweenChamberRoundIntoPosition>(methods::Win1873_All_tweenChamberRoundIntoPosition),
    compiled<&ejectShell>(methods::Win1873_All_ejectShell),
    compiled<&tweenBulletDown>(methods::Win1873_All_tweenBulletDown),
    compiled<&landEjectedShell>(methods::Win1873_All_removeEjectedShell),
};

} // namespace

} // namespace vyr::game::weapons::rifle
