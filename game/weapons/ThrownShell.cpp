/*
 * Runs the smoke trail of a thrown case as a chain of tween completions. addSmokeDot places a dot
 * and fades it in; its completion reaches spawnNextSmokeDot, which fades the dot out towards
 * removeSmokeDot and may ask the clip for the next dot. The state of one trail lives on the
 * ejection object, while bulletSmokesStage on the clip is shared by its trails. landEjectedShell
 * ends the chain by clearing bulletIsFlying, which is read before another dot is asked for.
 */
#include "game/weapons/ThrownShell.h"

#include "api/library/ApiScriptSupport.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/VmObject.h"

namespace vyr::game::weapons {

namespace {

using Place = ShellSmokeTrail::Place;

// A dot's shape against the case, how it shows, grows and goes, and how much
// narrower each next one is.
constexpr double kDotAspect = 0.5;
constexpr double kDotAlpha = 0.75;
constexpr double kDotFadeOutSeconds = 0.25;
constexpr double kDotGrowth = 2;
// Added to bulletsSpawned for each dot, and the case's width is divided by that number. For a case
// 20 wide, values of 1, 1.25 and 1.5 give dots 20, 16 and about 13.3 wide.
constexpr double kDotStep = 0.25;
// The landing sound's draw runs over (1, 100]; these split it in three.
constexpr double kBounceTop = 100;
// The draw is multiplied by this and added to 100, so a draw of 0 gives 100 and one close to 1
// gives just above 1.
constexpr double kBounceSpread = -99;
constexpr double kFirstBounce = 33;
constexpr double kSecondBounce = 66;

// The change is 1 when a dot is asked for and -1 when one is removed.
void countDots(CompiledFrame& frame, Atom self, double change)
{
    setNumber(frame, self, "bulletSmokesStage", number(frame, self, "bulletSmokesStage") + change);
}

// The clip whose child a dot of the ejection is.
Atom dotParent(CompiledFrame& frame, Atom self, Atom ejection, const ShellSmokeTrail& trail)
{
    // Used both for adding and for removing a dot, because removeChild must be called on the
    // parent the dot was given.
    return trail.place == Place::InThrownGroup ? field(frame, ejection, "ejectedRoundsAll") : self;
}

// In a thrown group the first case stands for the whole group; otherwise the ejection holds its
// single case directly.
Atom thrownCase(CompiledFrame& frame, Atom ejection, const ShellSmokeTrail& trail)
{
    if (trail.place == Place::InThrownGroup)
        return field(frame, field(frame, ejection, "ejectedRoundsAll"), "mc_Bullet_01");
    return field(frame, ejection, "ejectBullet");
}

void placeDot(CompiledFrame& frame, Atom self, Atom parent, Atom bullet, Atom dot, const ShellSmokeTrail& trail)
{
    switch (trail.place) {
    case Place::AboveCase: {
        // The case must be a child of the clip here, since its index is asked from the clip. One
        // above it puts the dot directly in front.
        const int32_t above = frame.toInt32(frame.callProperty(frame.publicName("getChildIndex"), self, bullet)) + 1;
        frame.callProperty(frame.publicName("addChildAt"), self, dot, razuvez::intAtom(above));
        break;
    }
    case Place::Bottom:
        frame.callProperty(frame.publicName("addChildAt"), self, dot, razuvez::intAtom(0));
        break;
    case Place::InThrownGroup:
        frame.callProperty(frame.publicName("addChild"), parent, dot);
        break;
    }
}

} // namespace

// bulletsSpawned must not be 0 when this is called, because the width is divided by it.
Atom addSmokeDot(razuvez::VmObject* receiver, Atom ejection, razuvez::MethodEnv* env, const ShellSmokeTrail& trail)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    countDots(frame, self, 1);
    if (trail.onlyWhileFlying && !flag(frame, ejection, "bulletIsFlying"))
        return razuvez::undefinedAtom;
    const Atom parent = dotParent(frame, self, ejection, trail);
    const Atom bullet = thrownCase(frame, ejection, trail);
    const Atom dot = frame.construct(definition(frame, "", "bullet_Smoke_Dot"));
    placeDot(frame, self, parent, bullet, dot, trail);
    makeInert(frame, dot);
    const double bulletWidth = number(frame, bullet, "width");
    // y grows downwards, so the height is subtracted. For a case 20 wide and 8 high with an offset
    // of 0.5, the dot sits 10 to the right and 4 up.
    setNumber(frame, dot, "x", number(frame, bullet, "x") + bulletWidth * trail.offset);
    setNumber(frame, dot, "y", number(frame, bullet, "y") - number(frame, bullet, "height") * trail.offset);
    const double spawned = number(frame, ejection, "bulletsSpawned");
    setNumber(frame, dot, "width", bulletWidth / spawned);
    // Taken from scaleX, so the width has to be set first.
    setNumber(frame, dot, "scaleY", number(frame, dot, "scaleX") * kDotAspect);
    setField(frame, dot, "rotation", field(frame, bullet, "rotation"));
    // The dot starts invisible, so that the tween below has something to fade in from.
    setNumber(frame, dot, "alpha", 0);
    setNumber(frame, ejection, "bulletsSpawned", spawned + kDotStep);
    tweenTo(frame, dot, trail.fadeInSeconds,
            {{"alpha", frame.toAtom(kDotAlpha)},
             {"onComplete", method(frame, self, "spawnAnotherSmoke")},
             {"onCompleteParams", arrayOf(frame, {ejection, dot})}});
    return razuvez::undefinedAtom;
}

// The old dot's fade-out and the next dot's fade-in overlap, because the next one is requested as
// soon as this tween has been started.
Atom spawnNextSmokeDot(razuvez::VmObject* receiver, Atom ejection, Atom dot, razuvez::MethodEnv* env,
                       const ShellSmokeTrail& trail)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!hasParent(frame, self))
        return razuvez::undefinedAtom;
    tweenTo(frame, dot, kDotFadeOutSeconds,
            {{"alpha", razuvez::intAtom(0)},
             {"width", frame.toAtom(number(frame, dot, "width") * kDotGrowth)},
             {"height", frame.toAtom(number(frame, dot, "height") * kDotGrowth)},
             {"onComplete", method(frame, self, "removeCurrentSmoke")},
             {"onCompleteParams", arrayOf(frame, {ejection, dot})}});
    const Atom main = mainTimeline(frame, self);
    // bulletsSpawned rises by 0.25 a dot, so the limit is not a plain number of dots. With
    // maxBulletsSpawned 4 and spawnShare 0.5 the limit is 2: a trail starting at 1 reaches it
    // after four dots. The dot now fading out still counts in bulletSmokesStage.
    if (flag(frame, ejection, "bulletIsFlying")
        && number(frame, ejection, "bulletsSpawned") < number(frame, main, "maxBulletsSpawned") * trail.spawnShare
        && number(frame, self, "bulletSmokesStage") <= number(frame, main, "maxSmokePuffsShells"))
        frame.callProperty(frame.publicName("addSmokeTailToBullet"), self, ejection);
    return razuvez::undefinedAtom;
}

Atom removeSmokeDot(razuvez::VmObject* receiver, Atom ejection, Atom dot, razuvez::MethodEnv* env,
                    const ShellSmokeTrail& trail)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // The count drops before the parent is checked, so a dot that ends after the clip has left its
    // parent still gives its place back.
    countDots(frame, self, -1);
    if (hasParent(frame, self))
        frame.callProperty(frame.publicName("removeChild"), dotParent(frame, self, ejection, trail), dot);
    return razuvez::undefinedAtom;
}

void playLandingBounce(CompiledFrame& frame, Atom self)
{
    const double landing = drawRandom(frame) * kBounceSpread + kBounceTop;
    static constexpr const char* kIndices[] = {"0", "1", "2"};
    // A draw of 0.8 gives 20.8 and the first sound, 0.5 gives 50.5 and the second, 0 gives 100 and
    // the third. Exactly 33 and 66 belong to the lower sound.
    const int32_t bounce = landing <= kFirstBounce ? 0 : landing <= kSecondBounce ? 1 : 2;
    const Atom sound = frame.getProperty(frame.publicName(kIndices[bounce]), field(frame, self, "ejectSFXArray"));
    setField(frame, self, "SoundChannel1", callMethod(frame, sound, "play"));
}

Atom landEjectedShell(razuvez::VmObject* receiver, Atom ejection, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // Cleared before the parent check, so the smoke trail ends even when the clip is no longer on
    // the stage.
    setFlag(frame, ejection, "bulletIsFlying", false);
    if (hasParent(frame, self))
        frame.callProperty(frame.publicName("removeChild"), self, field(frame, ejection, "ejectBullet"));
    playLandingBounce(frame, self);
    return razuvez::undefinedAtom;
}

} // namespace vyr::game::weapons
