// The cap-and-ball revolver's loading: with the hammer settled at half
// cock the gate's poll offers what the chamber at the gate still needs (a
// cap while it has none, the powder while it is empty, a ball once the
// powder is in) and a tap uses it; the loading lever rams the ball of the
// chamber one behind the gate. An item is used only by the chamber that
// needs it, and its side view shows on the chamber it went into.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/weapons/Revolver.h"

namespace vyr::game::weapons {

namespace {

using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// Loading is a small state machine kept in text fields on the clip. While the gate is open,
// monitorBoltActivity compares the cap and charge states with what is visible and calls the
// slide-in of whatever is due. A tap advances the state at once, while the slide to the seat and
// the side view follow by tween and delayed call. The callbacks that end the slides hide the
// items, and that is what lets the poll offer them again. The lever works beside this, on the
// stored charge of the chamber one behind the gate.
constexpr double kOfferSeconds = 0.5;
constexpr double kPowderOfferSeconds = 0.3;
// The powder waits half transparent; loadPanPrimer brings it to full as it pours.
constexpr double kPowderOfferAlpha = 0.5;
constexpr double kUseSeconds = 0.25;
constexpr double kOutSeconds = 0.25;
constexpr double kPowderOutSeconds = 0.5;
constexpr double kLeverSeconds = 0.1;
constexpr double kRamSeconds = 0.1;
// The lever turns three degrees a point; past half way it rams and
// settles down, and a sound plays near each end once it has been between.
constexpr double kLeverDegrees = 3;
// At three degrees a point, a finger covers the whole stroke in a little over 33 points.
constexpr double kLeverDown = 100;
constexpr double kLeverHalf = 50;
// The lever sounds are armed from 10 to 90 degrees, and play above 90 or below 10.
constexpr double kLeverSoundBand = 10;
// The gate closed with the cap this far from its seat takes everything away.
constexpr double kCapAway = 50;

Atom cap(CompiledFrame& frame, Atom self) { return field(frame, self, "mc_ChamberRound"); }
Atom ball(CompiledFrame& frame, Atom self) { return field(frame, self, "mc_BallRound"); }
Atom powder(CompiledFrame& frame, Atom self) { return field(frame, self, "mc_PanPrimer"); }
Atom lever(CompiledFrame& frame, Atom self) { return field(frame, self, "mc_EjectorRod"); }
bool isVisible(CompiledFrame& frame, Atom clip) { return flag(frame, clip, "visible"); }

// An exact comparison, so a hammer still on its way to half cock does not count. The slide-in
// methods then return before showing anything, and the next poll tries again.
bool atHalfCock(CompiledFrame& frame, Atom self)
{
    return number(frame, field(frame, self, "mc_Hammer"), "rotation") == number(frame, self, "halfCockRotation");
}

// The loading chamber, 1 to 6, or 0.
int loadingChamber(CompiledFrame& frame, Atom self)
{
    const double chamber = number(frame, self, "currentLoadRound");
    // The range is tested before the conversion to int, so a value that is not a number fails
    // first and gives 0. So do 0, 7 and 2.5.
    return chamber >= 1 && chamber <= 6 && chamber == int(chamber) ? int(chamber) : 0;
}

// Moves only x and alpha; the caller has to make the clip visible beforehand or it would slide in
// unseen.
void slideIn(CompiledFrame& frame, Atom clip, Atom to, double alpha, double seconds)
{
    tweenTo(frame, clip, seconds, {{"x", to}, {"alpha", frame.toAtom(alpha)}});
}

// The cap and the charge are judged separately, so one pass can offer both a cap and the powder.
// The visibility tests keep a later pass from restarting an item that is already waiting or
// moving.
Atom monitorBoltActivity(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!flag(frame, self, "gateOpen"))
        return razuvez::undefinedAtom;
    // Without a valid loading chamber activeRound keeps the name it had.
    if (const int chamber = loadingChamber(frame, self))
        setField(frame, self, "activeRound", text(frame, kRoundFields[chamber - 1]));
    const Atom charge = field(frame, self, "activeBallStatus");
    if (equalsText(frame, field(frame, self, "activeRoundStatus"), "unloaded") && !isVisible(frame, cap(frame, self)))
        callMethod(frame, self, "tweenInChamberRound");
    if (equalsText(frame, charge, "unprimed") && !isVisible(frame, powder(frame, self)))
        callMethod(frame, self, "tweenInPowder");
    // The state turns "primed" as soon as the powder is tapped, but the powder stays visible while
    // it pours for 0.25 seconds and leaves for 0.5. Testing it here holds the ball back for those
    // 0.75 seconds.
    if (equalsText(frame, charge, "primed") && !isVisible(frame, ball(frame, self))
        && !isVisible(frame, powder(frame, self)))
        callMethod(frame, self, "tweenInBallRound");
    return razuvez::undefinedAtom;
}

// Sets frame, place and alpha afresh because a cap used before was left hidden at its seat, fully
// opaque. It is made visible before the slide starts, so the next poll already counts it as
// offered.
Atom tweenInChamberRound(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!atHalfCock(frame, self))
        return razuvez::undefinedAtom;
    const Atom clip = cap(frame, self);
    showFrame(frame, clip, razuvez::intAtom(1));
    setField(frame, clip, "x", field(frame, self, "chamberRoundHiddenX"));
    setNumber(frame, clip, "alpha", 0);
    setFlag(frame, clip, "visible", true);
    slideIn(frame, clip, field(frame, self, "chamberRoundStagingX"), 1, kOfferSeconds);
    return razuvez::undefinedAtom;
}

// Sets no starting x: it relies on resetPanPrimer having left the powder at panPrimerHidden, at
// set-up and after each slide out.
Atom tweenInPowder(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!atHalfCock(frame, self))
        return razuvez::undefinedAtom;
    const Atom clip = powder(frame, self);
    setFlag(frame, clip, "visible", true);
    setNumber(frame, clip, "alpha", 0);
    slideIn(frame, clip, field(frame, self, "panPrimerStaging"), kPowderOfferAlpha, kPowderOfferSeconds);
    return razuvez::undefinedAtom;
}

// The half-cock test comes before any change, so a refused offer leaves the ball invisible and the
// poll free to ask again.
Atom tweenInBallRound(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!atHalfCock(frame, self))
        return razuvez::undefinedAtom;
    const Atom clip = ball(frame, self);
    setField(frame, clip, "x", field(frame, self, "chamberBallHiddenX"));
    setNumber(frame, clip, "alpha", 0);
    setFlag(frame, clip, "visible", true);
    slideIn(frame, clip, field(frame, self, "chamberBallStagingX"), 1, kOfferSeconds);
    return razuvez::undefinedAtom;
}

// The item slides to its seat and hides; its side view shows a moment later
// on the chamber that took it, wherever the cylinder has turned meanwhile.
void seat(CompiledFrame& frame, Atom self, Atom clip, const char* seatField, const char* hide, const char* sound,
          const char* show)
{
    tweenTo(frame, clip, kUseSeconds, {{"x", field(frame, self, seatField)}, {"onComplete", method(frame, self, hide)}});
    playSound(frame, self, sound);
    // The chamber number is taken now and carried through the delay, which equals the slide's
    // length, so the side view appears as the item reaches its seat. With no valid chamber it
    // carries 0, which showSidePiece ignores.
    delayedCall(frame, kUseSeconds, method(frame, self, show),
                arrayOf(frame, {razuvez::intAtom(loadingChamber(frame, self))}));
}

// The state test makes a tap count once. The state becomes "loaded" right after the slide starts,
// so a second tap during those 0.25 seconds finds nothing to load.
Atom zl_LoadChamberRound(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!equalsText(frame, field(frame, self, "activeRoundStatus"), "unloaded"))
        return razuvez::undefinedAtom;
    seat(frame, self, cap(frame, self), "chamberRoundInitialX", "setChamberRoundInvisible", "capInsertSound",
         "makeCapsVisible");
    setField(frame, self, "activeRoundStatus", text(frame, "loaded"));
    return razuvez::undefinedAtom;
}

// Takes a ball only over powder: "unprimed" is too early, and "loaded" or "jammed" means that a
// ball is already in.
Atom zl_LoadChamberBall(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!equalsText(frame, field(frame, self, "activeBallStatus"), "primed"))
        return razuvez::undefinedAtom;
    seat(frame, self, ball(frame, self), "chamberBallInitialX", "setChamberBallInvisible", "shellsInsertSound",
         "makeBallsVisible");
    setField(frame, self, "activeBallStatus", text(frame, "loaded"));
    return razuvez::undefinedAtom;
}

// The guard for loadPanPrimer, which does not test the state itself and would pour again over a
// charged chamber.
Atom zl_PrimePan_Begin(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (equalsText(frame, field(frame, self, "activeBallStatus"), "unprimed"))
        callMethod(frame, self, "loadPanPrimer");
    return razuvez::undefinedAtom;
}

// Starts a chain: the powder slides to its pouring place, tweenOutPanPrimer then takes it away and
// resetPanPrimer hides it. Powder has no side view, so unlike the cap and the ball nothing is
// scheduled for the chamber.
Atom loadPanPrimer(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    playSound(frame, self, "primePanSound");
    tweenTo(frame, powder(frame, self), kUseSeconds,
            {{"x", field(frame, self, "panPrimerActive")},
             {"alpha", razuvez::intAtom(1)},
             {"onComplete", method(frame, self, "tweenOutPanPrimer")}});
    // Set before the pour has ended, so another tap on the powder meanwhile does nothing.
    setField(frame, self, "activeBallStatus", text(frame, "primed"));
    return razuvez::undefinedAtom;
}

void showSidePiece(CompiledFrame& frame, Atom self, const char* holder, Atom chamber)
{
    const double which = frame.toNumber(chamber);
    // Written as a negated range so that a value that is not a number is turned away too, as is
    // the 0 that seat passes when there was no loading chamber.
    if (!(which >= 1 && which <= 6 && which == int(which)))
        return;
    const Atom piece = sidePiece(frame, self, holder, int(which));
    setFlag(frame, piece, "visible", true);
    // Firing leaves the piece both hidden and at alpha 0, so making it visible alone would not
    // bring it back.
    setNumber(frame, piece, "alpha", 1);
}

// Runs from the delayed call that seat sets up, with the chamber as its one argument.
Atom makeCapsVisible(VmObject* receiver, Atom chamber, MethodEnv* env)
{
    CompiledFrame frame(env);
    showSidePiece(frame, receiver->toAtom(), "mc_Bullets", chamber);
    return razuvez::undefinedAtom;
}

Atom makeBallsVisible(VmObject* receiver, Atom chamber, MethodEnv* env)
{
    CompiledFrame frame(env);
    showSidePiece(frame, receiver->toAtom(), "mc_Balls", chamber);
    return razuvez::undefinedAtom;
}

// Leaves x alone, so after a tap the hidden cap still stands at its seat until the next offer
// moves it. onCloseGate reads that x.
Atom setChamberRoundInvisible(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom clip = cap(frame, receiver->toAtom());
    setFlag(frame, clip, "visible", false);
    showFrame(frame, clip, razuvez::intAtom(1));
    return razuvez::undefinedAtom;
}

// Ends both the slide to the seat and the slide out, and is also called at set-up, where it needs
// chamberBallHiddenX to be stored already.
Atom setChamberBallInvisible(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom clip = ball(frame, self);
    setFlag(frame, clip, "visible", false);
    setField(frame, clip, "x", field(frame, self, "chamberBallHiddenX"));
    return razuvez::undefinedAtom;
}

// Leaves the powder at its hidden place, from which tweenInPowder starts without setting x.
Atom resetPanPrimer(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom clip = powder(frame, self);
    setField(frame, clip, "x", field(frame, self, "panPrimerHidden"));
    setFlag(frame, clip, "visible", false);
    return razuvez::undefinedAtom;
}

// The clip stays visible until the slide ends and the callback hides it, so the poll offers
// nothing in its place while it is leaving.
void slideOut(CompiledFrame& frame, Atom self, Atom clip, const char* hiddenField, double seconds, const char* then)
{
    tweenTo(frame, clip, seconds,
            {{"x", field(frame, self, hiddenField)},
             {"alpha", razuvez::intAtom(0)},
             {"onComplete", method(frame, self, then)}});
}

Atom tweenOutChamberRound(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    slideOut(frame, self, cap(frame, self), "chamberRoundHiddenX", kOutSeconds, "setChamberRoundInvisible");
    return razuvez::undefinedAtom;
}

Atom tweenOutBallRound(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    slideOut(frame, self, ball(frame, self), "chamberBallHiddenX", kOutSeconds, "setChamberBallInvisible");
    return razuvez::undefinedAtom;
}

// Reached two ways: as the end of the pour, and from the closing of the gate.
Atom tweenOutPanPrimer(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    slideOut(frame, self, powder(frame, self), "panPrimerHidden", kPowderOutSeconds, "resetPanPrimer");
    return razuvez::undefinedAtom;
}

Atom onCloseGate(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // Only the cap's place is tested, though it decides for all three items. With the seat at 600
    // the limit is 550: a cap waiting at 250 is below it, so cap, powder and ball slide out.
    if (number(frame, cap(frame, self), "x") >= number(frame, self, "chamberRoundInitialX") - kCapAway)
        return razuvez::undefinedAtom;
    for (const char* out : {"tweenOutChamberRound", "tweenOutPanPrimer", "tweenOutBallRound"})
        callMethod(frame, self, out);
    return razuvez::undefinedAtom;
}

// Keeps the finger's x and the lever's angle as they are at the start. Each move is worked out
// from these two and not from the previous move, so small errors do not add up.
Atom zl_PushRod_TouchBegin(VmObject* receiver, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setFlag(frame, self, "beganOnPushRod", true);
    setNumber(frame, self, "pushRodFingerInitialX", eventX(frame, event));
    setField(frame, self, "pushRodIntialRotation", field(frame, lever(frame, self), "rotation"));
    return razuvez::undefinedAtom;
}

double leverAngle(CompiledFrame& frame, Atom self) { return number(frame, lever(frame, self), "rotation"); }

// Moving left pushes the lever down; a finger that carries it past an end
// leaves it there, and one that lands exactly on an end leaves it as it was.
void followFinger(CompiledFrame& frame, Atom self, VmObject* event)
{
    const double angle = leverAngle(frame, self);
    // A finger that enters the hitbox without having begun there moves nothing, since only a touch
    // begin sets the flag.
    if (!(flag(frame, self, "beganOnPushRod") && angle >= 0 && angle <= kLeverDown))
        return;
    // From an angle of 0, a finger going from x 300 to 280 gives 20 * 3 = 60 degrees; going on to
    // 260 gives 120, which is held at 100.
    const double turned = number(frame, self, "pushRodIntialRotation")
                          + (number(frame, self, "pushRodFingerInitialX") - eventX(frame, event)) * kLeverDegrees;
    if (turned > 0 && turned < kLeverDown)
        setNumber(frame, lever(frame, self), "rotation", turned);
    else if (turned < 0)
        setNumber(frame, lever(frame, self), "rotation", 0);
    else if (turned > kLeverDown)
        setNumber(frame, lever(frame, self), "rotation", kLeverDown);
    // Reads the angle back after the limits were applied, so the rammer cannot overrun. At 60
    // degrees it stands 60 * 2 = 120 left of its start, and at 100 degrees 200 left, which is
    // maxPushRodX.
    setNumber(frame, field(frame, self, "mc_PushRod"), "x",
              number(frame, self, "initialPushRodX") - leverAngle(frame, self) * number(frame, self, "onePushUnit"));
    // Called on each move past half way; jamRound changes the charge's state the first time, which
    // makes the later calls do nothing.
    if (leverAngle(frame, self) > kLeverHalf)
        callMethod(frame, self, "jamRound");
}

// canPlayPushRodSounds works as a latch: a move that ends between 10 and 90 degrees arms it, and
// the sound at either end disarms it. Small movements near an end therefore do not repeat the
// sound, and a single jump from 5 to 95 degrees arms nothing.
void soundLever(CompiledFrame& frame, Atom self)
{
    const double angle = leverAngle(frame, self);
    if (angle >= kLeverSoundBand && angle <= kLeverDown - kLeverSoundBand)
        setFlag(frame, self, "canPlayPushRodSounds", true);
    if (!flag(frame, self, "canPlayPushRodSounds"))
        return;
    if (angle > kLeverDown - kLeverSoundBand) {
        playSound(frame, self, "rammerDownSound");
        setFlag(frame, self, "canPlayPushRodSounds", false);
    } else if (angle < kLeverSoundBand) {
        playSound(frame, self, "rammerUpSound");
        setFlag(frame, self, "canPlayPushRodSounds", false);
    }
}

Atom zl_PushRod_TouchMove(VmObject* receiver, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // Goes first, because soundLever judges the angle this move has just set.
    followFinger(frame, self, event);
    soundLever(frame, self);
    return razuvez::undefinedAtom;
}

// Let go, the lever settles at the nearer end with its rammer.
Atom zl_PushRod_TouchEnd(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setFlag(frame, self, "beganOnPushRod", false);
    setField(frame, self, "pushRodFingerInitialX", razuvez::nullObjectAtom);
    // The same limit as in followFinger, so a lever that settles down after a drag has already
    // rammed on the way. Exactly 50 goes back up.
    const bool down = leverAngle(frame, self) > kLeverHalf;
    // The tween sets the rotation directly and passes through neither jamRound nor soundLever, so
    // settling makes no sound and rams nothing. The rammer's tween has the same length, which
    // keeps the two together.
    tweenTo(frame, lever(frame, self), kLeverSeconds, {{"rotation", frame.toAtom(down ? kLeverDown : 0)}});
    tweenTo(frame, field(frame, self, "mc_PushRod"), kLeverSeconds,
            {{"x", field(frame, self, down ? "maxPushRodX" : "initialPushRodX")}});
    return razuvez::undefinedAtom;
}

// The chamber one behind the gate: a loaded charge there is rammed, once.
Atom jamRound(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const int gate = loadingChamber(frame, self);
    if (!gate)
        return razuvez::undefinedAtom;
    // With chamber 4 at the gate this is chamber 3, whose state is kBallFields[2]. The result has
    // to stay within 1 to 6, as it indexes that array.
    const int rammed = chamberAfter(gate, -1);
    // Powder without a ball is still "primed" and is not rammed; a charge already "jammed" is not
    // rammed again.
    if (!equalsText(frame, field(frame, self, kBallFields[rammed - 1]), "loaded"))
        return razuvez::undefinedAtom;
    // The state changes before the ball has moved. Firing looks at the state and not at the ball's
    // place, so the charge counts as rammed from here on.
    setField(frame, self, kBallFields[rammed - 1], text(frame, "jammed"));
    tweenTo(frame, sidePiece(frame, self, "mc_Balls", rammed), kRamSeconds, {{"x", field(frame, self, "jammedRoundX")}});
    return razuvez::undefinedAtom;
}

// The functions above reach one another through the clip by name, with callMethod or method, so a
// new one has to be bound here as well before such a call can find it.
const GameBindings kCapRevolverLoading{
    compiled<&updateControls>(methods::ColtNavy_All_updateControls),
    compiled<&monitorBoltActivity>(methods::ColtNavy_All_monitorBoltActivity),
    compiled<&tweenInChamberRound>(methods::ColtNavy_All_tweenInChamberRound),
    compiled<&tweenInPowder>(methods::ColtNavy_All_tweenInPowder),
    compiled<&tweenInBallRound>(methods::ColtNavy_All_tweenInBallRound),
    compiled<&zl_LoadChamberRound>(methods::ColtNavy_All_zl_LoadChamberRound),
    compiled<&zl_LoadChamberBall>(methods::ColtNavy_All_zl_LoadChamberBall),
    compiled<&zl_PrimePan_Begin>(methods::ColtNavy_All_zl_PrimePan_Begin),
    compiled<&loadPanPrimer>(methods::ColtNavy_All_loadPanPrimer),
    compiled<&makeCapsVisible>(methods::ColtNavy_All_makeCapsVisible),
    compiled<&makeBallsVisible>(methods::ColtNavy_All_makeBallsVisible),
    compiled<&setChamberRoundInvisible>(methods::ColtNavy_All_setChamberRoundInvisible),
    compiled<&setChamberBallInvisible>(methods::ColtNavy_All_setChamberBallInvisible),
    compiled<&resetPanPrimer>(methods::ColtNavy_All_resetPanPrimer),
    compiled<&tweenOutChamberRound>(methods::ColtNavy_All_tweenOutChamberRound),
    compiled<&tweenOutBallRound>(methods::ColtNavy_All_tweenOutBallRound),
    compiled<&tweenOutPanPrimer>(methods::ColtNavy_All_tweenOutPanPrimer),
    compiled<&onCloseGate>(methods::ColtNavy_All_onCloseGate),
    compiled<&zl_PushRod_TouchBegin>(methods::ColtNavy_All_zl_PushRod_TouchBegin),
    compiled<&zl_PushRod_TouchMove>(methods::ColtNavy_All_zl_PushRod_TouchMove),
    compiled<&zl_PushRod_TouchEnd>(methods::ColtNavy_All_zl_PushRod_TouchEnd),
    compiled<&jamRound>(methods::ColtNavy_All_jamRound),
};

} // namespace

} // namespace vyr::game::weapons
