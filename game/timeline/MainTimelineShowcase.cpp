// The free gun's showcase on the selection screen of the advert edition:
// the screen opens on the new free weapon with its controls hidden and the
// showcase's banner, badge, message and medals flying in, under an
// invisible overlay whose first touch brings the controls back and clears
// the showcase away.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/timeline/SelectionSteps.h"
#include "vm/exec/AotHelpers.h"

namespace vyr::game {

namespace {

using namespace selection;
using razuvez::builtin::compiled;
using razuvez::intAtom;
using razuvez::MethodEnv;
using razuvez::VmObject;
namespace methods = block::methods;

// Both red bars share this height during the showcase; resplitRedBars later replaces it with
// redLine01SelectionY.
constexpr double kShowcaseBarsY = 472;
// Where the two red bars come to rest once bringBarsIn has slid them in.
constexpr double kRedBar01X = 528;
constexpr double kRedBar02X = 723;
constexpr double kTitleX = 350;
constexpr double kTitleY = 440;
// The x on which resplitRedBars brings the rope and both red bars together again after the
// showcase.
constexpr double kStageMiddleX = 512;
// Grown from and shrunk to a hundredth of their size.
constexpr double kSpeck = 100;

// Instance names, looked up as text at run time, so they must match the timeline letter for
// letter, "seleciton" included. hideControls and unTweenFreeGunGraphics walk the same list, which
// keeps hiding and showing in step.
constexpr const char* kControls[] = {"selectionBack",       "selecitonLeftArrow", "wsTextShadow",
                                     "selecitonRightArrow", "viewTutorial",       "ws_sound_Settings"};
// bringGraphicsIn shows all five, but hideFreeGunGraphics hides only the first four. The
// background stays visible and is merely faded to alpha 0.
constexpr const char* kShowcaseGraphics[] = {"freeSelect_Banner", "freeSelect_Medals", "freeSelect_TodaysFreebie",
                                             "freeSelect_Message", "freeSelect_Bkgd"};

Atom instance(CompiledFrame& frame, Atom self, const char* name) { return field(frame, self, name); }

void show(CompiledFrame& frame, Atom self, const char* name, bool visible)
{
    setFlag(frame, instance(frame, self, name), "visible", visible);
}

double widthOf(CompiledFrame& frame, Atom self, const char* name)
{
    return number(frame, instance(frame, self, name), "width");
}

// Takes the clip's current width: a clip 200 wide gets x = -200, which puts it just past the left
// edge if its origin is on its left side.
Atom leftOfTheStage(CompiledFrame& frame, Atom self, const char* name)
{
    return frame.toAtom(-widthOf(frame, self, name));
}

// Right of the stage by the first bar's width, where the second bar waits.
Atom rightOfTheStage(CompiledFrame& frame, Atom self)
{
    // With a stage 1024 wide and a first bar of 300, this gives 1324.
    return frame.toAtom(number(frame, field(frame, self, "stage"), "stageWidth") + widthOf(frame, self, "wsBarRed01"));
}

// Both helpers measure the clip at the moment of the call, so they have to be read before a tween
// starts to change its size. A clip 250 wide gives 2.5.
Atom speckWidth(CompiledFrame& frame, Atom clip) { return frame.toAtom(number(frame, clip, "width") / kSpeck); }
Atom speckHeight(CompiledFrame& frame, Atom clip) { return frame.toAtom(number(frame, clip, "height") / kSpeck); }

void playShowcaseSound(CompiledFrame& frame, Atom self)
{
    // The channel returned by play replaces whatever SoundChannel1 held, so code that reads that
    // field now reaches the showcase's sound.
    setField(frame, self, "SoundChannel1",
             frame.callProperty(frame.publicName("play"), instance(frame, self, "freeWeaponSFXSound"), intAtom(0),
                                intAtom(0)));
}

void hideControls(CompiledFrame& frame, Atom self)
{
    for (const char* control : kControls)
        show(frame, self, control, false);
    // The bars are moved but not hidden; bringBarsIn controls whether they are seen, through their
    // alpha.
    setNumber(frame, instance(frame, self, "wsBarRed01"), "y", kShowcaseBarsY);
    setNumber(frame, instance(frame, self, "wsBarRed02"), "y", kShowcaseBarsY);
    show(frame, self, "selectionDescriptionAll", false);
}

void growPicture(CompiledFrame& frame, Atom self)
{
    const Atom picture = instance(frame, self, "selectionWeaponImgAll");
    // The height is set outright, before the tween, which does not touch y. sendBarsAndNameOff
    // later glides the picture back to gunImageY.
    setField(frame, picture, "y", field(frame, self, "gunImageYFree"));
    // A tween from these values ends at the clip's present ones: a picture 300 wide starts at 3
    // and grows back to 300, after a wait of 0.3 seconds.
    tweenFrom(frame, picture, 0.5,
              {{"alpha", intAtom(0)},
               {"width", speckWidth(frame, picture)},
               {"height", speckHeight(frame, picture)},
               {"delay", frame.toAtom(0.3)}});
}

// The bars come in from both sides; the rope stays out of sight.
void bringBarsIn(CompiledFrame& frame, Atom self)
{
    const Atom red01 = instance(frame, self, "wsBarRed01");
    const Atom red02 = instance(frame, self, "wsBarRed02");
    const Atom rope = instance(frame, self, "wsBarRope");
    // Made transparent before being moved, so no bar is seen jumping to its starting place. The
    // rope gets no tween here and stays transparent until resplitRedBars fades it in.
    for (Atom bar : {red01, red02, rope})
        setNumber(frame, bar, "alpha", 0);
    setField(frame, red01, "x", leftOfTheStage(frame, self, "wsBarRed01"));
    setField(frame, red02, "x", rightOfTheStage(frame, self));
    setField(frame, rope, "x", leftOfTheStage(frame, self, "wsBarRope"));
    tweenTo(frame, red01, 1, {{"x", frame.toAtom(kRedBar01X)}, {"alpha", intAtom(1)}});
    tweenTo(frame, red02, 1, {{"x", frame.toAtom(kRedBar02X)}, {"alpha", intAtom(1)}});
}

void fadeNameIn(CompiledFrame& frame, Atom self)
{
    const Atom title = instance(frame, self, "gun_Title");
    // The name is moved while transparent, then fades in with the same 0.3 second delay as the
    // picture. repositionGunTitle puts back the position overwritten here.
    setNumber(frame, title, "alpha", 0);
    setNumber(frame, title, "x", kTitleX);
    setNumber(frame, title, "y", kTitleY);
    tweenTo(frame, title, 0.5, {{"alpha", intAtom(1)}, {"delay", frame.toAtom(0.3)}});
}

void bringGraphicsIn(CompiledFrame& frame, Atom self)
{
    for (const char* graphic : kShowcaseGraphics)
        show(frame, self, graphic, true);
    // clearGraphicsAway leaves the background at alpha 0, so making it visible would not be enough
    // to show it in a later showcase.
    setNumber(frame, instance(frame, self, "freeSelect_Bkgd"), "alpha", 1);
}

// These tweens start from the given values and end where each graphic stands now, so the
// timeline's own layout sets the resting places. bringGraphicsIn has to run first, or the flight
// would go unseen.
void flyGraphicsIn(CompiledFrame& frame, Atom self)
{
    tweenFrom(frame, instance(frame, self, "freeSelect_Banner"), 0.5,
              {{"x", leftOfTheStage(frame, self, "freeSelect_Banner")}});
    const Atom badge = instance(frame, self, "freeSelect_TodaysFreebie");
    tweenFrom(frame, badge, 1, {{"width", speckWidth(frame, badge)}, {"height", speckHeight(frame, badge)}});
    tweenFrom(frame, instance(frame, self, "freeSelect_Message"), 0.5,
              {{"alpha", intAtom(0)}, {"delay", frame.toAtom(0.5)}});
    // The medals take 4 seconds, far longer than the rest, and can still be moving when the other
    // graphics have settled.
    tweenFrom(frame, instance(frame, self, "freeSelect_Medals"), 4,
              {{"y", intAtom(0)}, {"alpha", intAtom(0)}, {"ease", ease(frame, "Circ", "easeOut")}});
}

// Over everything and see-through: it takes the touch that ends the showcase.
void raiseOverlay(CompiledFrame& frame, Atom self)
{
    const Atom overlay = instance(frame, self, "weapSelectBlackOut");
    // Child indices start at 0, so with 12 children the top place is 11; passing numChildren
    // itself would be out of range.
    frame.callProperty(frame.publicName("setChildIndex"), self, overlay,
                       frame.toAtom(number(frame, self, "numChildren") - 1));
    // It must be visible although fully transparent: a display object with visible set to false
    // receives no touches, while one at alpha 0 still does.
    setFlag(frame, overlay, "visible", true);
    setNumber(frame, overlay, "alpha", 0);
}

// The steps set properties and start tweens without waiting for them, so all the animations run
// side by side after the return. The overlay is raised after the graphics are set up and covers
// them from the start.
Atom tweenInFreeGunShowcase(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    playShowcaseSound(frame, self);
    run(frame, self, "updateTextBox");
    hideControls(frame, self);
    bringGraphicsIn(frame, self);
    growPicture(frame, self);
    bringBarsIn(frame, self);
    fadeNameIn(frame, self);
    flyGraphicsIn(frame, self);
    raiseOverlay(frame, self);
    run(frame, self, "bannerVisibilityOff");
    return razuvez::undefinedAtom;
}

void clearGraphicsAway(CompiledFrame& frame, Atom self, double seconds)
{
    const Atom gone = intAtom(0);
    tweenTo(frame, instance(frame, self, "freeSelect_Bkgd"), seconds, {{"alpha", gone}});
    // The banner leaves by the side it came from, fading on the way.
    tweenTo(frame, instance(frame, self, "freeSelect_Banner"), seconds,
            {{"x", leftOfTheStage(frame, self, "freeSelect_Banner")}, {"alpha", gone}});
    const Atom badge = instance(frame, self, "freeSelect_TodaysFreebie");
    // The badge only shrinks and is not faded; hideFreeGunGraphics removes the remaining speck.
    tweenTo(frame, badge, seconds, {{"width", speckWidth(frame, badge)}, {"height", speckHeight(frame, badge)}});
    tweenTo(frame, instance(frame, self, "freeSelect_Message"), seconds, {{"alpha", gone}});
    // The medals rise by the banner's height, not their own: a banner 90 high sends them to y =
    // -90.
    tweenTo(frame, instance(frame, self, "freeSelect_Medals"), seconds,
            {{"y", frame.toAtom(-number(frame, instance(frame, self, "freeSelect_Banner"), "height"))},
             {"alpha", gone}});
}

// The bars leave to both sides and the name fades; their completions put
// them back where the screen keeps them.
void sendBarsAndNameOff(CompiledFrame& frame, Atom self, double seconds)
{
    const Atom gone = intAtom(0);
    tweenFrom(frame, instance(frame, self, "wsBarRope"), seconds,
              {{"x", leftOfTheStage(frame, self, "wsBarRope")}, {"alpha", gone}});
    tweenTo(frame, instance(frame, self, "wsBarRed01"), seconds,
            {{"x", leftOfTheStage(frame, self, "wsBarRed01")}, {"alpha", gone}});
    // Only the second bar carries the completion, because resplitRedBars handles both. The first
    // bar's tween has the same length, so both have left by then.
    tweenTo(frame, instance(frame, self, "wsBarRed02"), seconds,
            {{"x", rightOfTheStage(frame, self)}, {"alpha", gone}, {"onComplete", method(frame, self, "resplitRedBars")}});
    // Starts the chain that ends the showcase: repositionGunTitle brings the name back, and its
    // own completion calls hideFreeGunGraphics.
    tweenTo(frame, instance(frame, self, "gun_Title"), seconds,
            {{"alpha", gone}, {"onComplete", method(frame, self, "repositionGunTitle")}});
    tweenTo(frame, instance(frame, self, "selectionWeaponImgAll"), seconds, {{"y", field(frame, self, "gunImageY")}});
}

// Begins the way out and returns while it is still running; the rest happens in the completions
// set by sendBarsAndNameOff.
Atom unTweenFreeGunGraphics(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // The controls are made visible before tweenInSelectionControls runs, since a tween on a
    // hidden clip would not be seen.
    for (const char* control : kControls)
        show(frame, self, control, true);
    for (const char* shown : {"wsBarRed01", "wsBarRed02", "selectionDescriptionAll"})
        show(frame, self, shown, true);
    run(frame, self, "tweenInSelectionControls");
    // One duration for everything that leaves, so bars, name and graphics finish together and the
    // completions find the stage cleared.
    const double seconds = number(frame, self, "closeSpeedSelection");
    sendBarsAndNameOff(frame, self, seconds);
    clearGraphicsAway(frame, self, seconds);
    // The overlay stays on top until hideFreeGunGraphics, so further touches can still land on it;
    // with the listener gone they do not run zl_removeFreeGunBlockOut again.
    unlisten(frame, instance(frame, self, "weapSelectBlackOut"), mouseEvent(frame, "MOUSE_DOWN"),
             method(frame, self, "zl_removeFreeGunBlockOut"));
    return razuvez::undefinedAtom;
}

Atom resplitRedBars(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // Both bars return to one height, read from the first line's field. The change is a jump,
    // unseen because they are transparent and off the stage at this point.
    const Atom barsY = field(frame, self, "redLine01SelectionY");
    setField(frame, instance(frame, self, "wsBarRed01"), "y", barsY);
    setField(frame, instance(frame, self, "wsBarRed02"), "y", barsY);
    for (const char* bar : {"wsBarRope", "wsBarRed01", "wsBarRed02"})
        tweenTo(frame, instance(frame, self, bar), 0.3, {{"x", frame.toAtom(kStageMiddleX)}, {"alpha", intAtom(1)}});
    return razuvez::undefinedAtom;
}

Atom repositionGunTitle(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom title = instance(frame, self, "gun_Title");
    // The name has just faded to alpha 0, so it can jump back to its usual place unseen before it
    // fades in.
    setField(frame, title, "x", field(frame, self, "gunTitleX"));
    setField(frame, title, "y", field(frame, self, "gunTitleY"));
    // With a closeSpeedSelection of 0.5, hideFreeGunGraphics runs about 0.8 seconds after the way
    // out began.
    tweenTo(frame, title, 0.3, {{"alpha", intAtom(1)}, {"onComplete", method(frame, self, "hideFreeGunGraphics")}});
    return razuvez::undefinedAtom;
}

// The overlay goes back under the name for the renaming.
Atom hideFreeGunGraphics(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom overlay = instance(frame, self, "weapSelectBlackOut");
    // The saved index must still be valid among the timeline's children, from 0 to numChildren -
    // 1.
    frame.callProperty(frame.publicName("setChildIndex"), self, overlay, field(frame, self, "grayOutIndexInitial"));
    // Until now the overlay lay above the controls and took their touches, although they were
    // already showing; hiding it hands input back to them.
    setFlag(frame, overlay, "visible", false);
    setNumber(frame, overlay, "alpha", 0);
    for (const char* graphic : {"freeSelect_Banner", "freeSelect_Medals", "freeSelect_TodaysFreebie",
                                "freeSelect_Message"})
        show(frame, self, graphic, false);
    // Cleared at the very end, so the flag stays set through the whole way out.
    setFlag(frame, self, "showcaseFreeWeapon", false);
    return razuvez::undefinedAtom;
}

// Pictures first, then descriptions, on the free weapon's frame.
Atom freeTrelbowHighlight(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // The same value drives both clips, so it has to name a frame that exists in each of them.
    const Atom weapon = field(frame, self, "freeGunOfTheDay");
    frame.callProperty(frame.publicName("gotoAndStop"), instance(frame, self, "selectionWeaponImgAll"), weapon);
    frame.callProperty(frame.publicName("gotoAndStop"), instance(frame, self, "selectionDescriptionAll"), weapon);
    return razuvez::undefinedAtom;
}

// Builds the binding from one name: resplitRedBars becomes compiled<&resplitRedBars> with the
// index ending in _resplitRedBars. A function renamed here without its index no longer compiles.
#define VYR_SHOWCASE_METHOD(name) compiled<&name>(methods::TrelbowCuriovaApple_doc_MainTimeline_##name)

// The completions and the listener removal look methods up by name on the timeline, so
// resplitRedBars, repositionGunTitle and hideFreeGunGraphics are reached through their script
// methods, not by direct C++ calls.
const GameBindings kShowcase{
    VYR_SHOWCASE_METHOD(tweenInFreeGunShowcase),
    VYR_SHOWCASE_METHOD(unTweenFreeGunGraphics),
    VYR_SHOWCASE_METHOD(resplitRedBars),
    VYR_SHOWCASE_METHOD(repositionGunTitle),
    VYR_SHOWCASE_METHOD(hideFreeGunGraphics),
    VYR_SHOWCASE_METHOD(freeTrelbowHighlight),
};

#undef VYR_SHOWCASE_METHOD

} // namespace

} // namespace vyr::game
