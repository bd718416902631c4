// The weapon-selection screen: its set-up, the controls flying in and out,
// the way out to the next screen through the background's fade, the back
// and tutorial buttons and the music tab. The names are
// MainTimelineGunNames.cpp's, the browsing MainTimelineCarousel.cpp's.

#include <cmath>

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/timeline/MainTimelineGunNames.h"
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

// Used twice: as closeSpeedSelection for the controls flying out, and directly as the length of
// the background's fade.
constexpr double kCloseSeconds = 0.3;
// The x at which the save and cancel buttons wait until a renaming needs them.
constexpr int32_t kButtonsHiddenX = 1200;
constexpr int32_t kYellowStripeFocusY = 119;
// Added to the picture's own y to give gunImageYFree: a picture placed at 300 gets 330.
constexpr int32_t kFreeGunDrop = 30;
// A sixth of the stage's width steps one weapon; a finger moved further
// than this in any direction is swiping.
constexpr int32_t kSwipeSteps = 6;
constexpr int32_t kFingerMoveUnselect = 25;
// Where the yellow stripe flies in from and out to.
constexpr int32_t kYellowStripeAwayY = 680;
// These two values do double duty. They are the stored music choice, which playMusic compares with
// 1, and they are also the frame numbers showTab sends the music tab to. Changing one means
// changing the tab's frames as well.
constexpr int32_t kMusicOn = 1;
constexpr int32_t kMusicOff = 2;
constexpr double kDimmedTabAlpha = 0.7;

Atom stageOf(CompiledFrame& frame, Atom self) { return field(frame, self, "stage"); }

double stageWidth(CompiledFrame& frame, Atom self)
{
    return weapons::number(frame, stageOf(frame, self), "stageWidth");
}

void activateTransformMatrixPlugin(CompiledFrame& frame)
{
    frame.callProperty(frame.publicName("activate"), definition(frame, "com.glidekit.plugins", "TweenPlugin"),
                       weapons::arrayOf(frame, {definition(frame, "com.glidekit.plugins", "TransformMatrixPlugin")}));
}

void landscapeTouchAtGameRate(CompiledFrame& frame, Atom self)
{
    const Atom stage = stageOf(frame, self);
    frame.callProperty(frame.publicName("setAspectRatio"), stage,
                       field(frame, definition(frame, "zephyl.display", "StageAspectRatio"), "LANDSCAPE"));
    setField(frame, stage, "frameRate", field(frame, self, "maxFPSLimit"));
    setField(frame, definition(frame, "zephyl.ui", "Multitouch"), "inputMode",
             field(frame, definition(frame, "zephyl.ui", "MultitouchInputMode"), "TOUCH_POINT"));
}

// Both objects are created anew on each entry to the screen, before anything on it can start the
// free gun's sound.
void prepareShowcaseSound(CompiledFrame& frame, Atom self)
{
    setField(frame, self, "SoundChannel1", frame.construct(definition(frame, "zephyl.media", "SoundChannel")));
    setField(frame, self, "freeWeaponSFXSound", frame.construct(definition(frame, "", "FreeWeaponSFX")));
}

void acceptInput(CompiledFrame& frame, Atom self)
{
    // Stays true until reverseSelectionTweens clears it, so handlers that test it stop responding
    // once the screen begins to close.
    setFlag(frame, self, "canExecuteFunctionsSelection", true);
    setField(frame, self, "closeSpeedSelection", frame.toAtom(kCloseSeconds));
    // The description's x is the point the arrows fly in from, and flyOutControls sends them back
    // to the same point.
    setField(frame, self, "tweenArrowsFrom", field(frame, field(frame, self, "selectionDescriptionAll"), "x"));
    setFlag(frame, self, "userIsSwiping", false);
    // On a stage 960 wide the threshold is 160. It is worked out once here, from the stage's width
    // on entry.
    setField(frame, self, "swipeXthreshold", frame.toAtom(stageWidth(frame, self) / kSwipeSteps));
    setFlag(frame, self, "trackSwipeMouseMovements", false);
    setFlag(frame, self, "userInteractingWithGunName", false);
    setField(frame, self, "fingerMoveUnselect", intAtom(kFingerMoveUnselect));
}

// Reads one property of a named child of the main timeline, in its current state.
Atom placed(CompiledFrame& frame, Atom self, const char* instance, const char* property)
{
    return field(frame, field(frame, self, instance), property);
}

// Where the movie put the controls that the renaming and the showcase move.
void captureLayout(CompiledFrame& frame, Atom self)
{
    // These two reads must come before showLaunchWeapon, which moves both buttons to the hidden x.
    // Afterwards the placement chosen in the movie would be lost.
    setField(frame, self, "selectionSaveButtonVisibleX", placed(frame, self, "selectionSave", "x"));
    setField(frame, self, "selectionCancelButtonVisibleX", placed(frame, self, "selectionCancel", "x"));
    setField(frame, self, "selectionButtonsHiddenX", intAtom(kButtonsHiddenX));
    setField(frame, self, "gunTitleInitialY", placed(frame, self, "gun_Title", "y"));
    // The title's focus height equals its initial height, whereas the yellow stripe gets a focus
    // height of its own below.
    setField(frame, self, "gunTitleFocusY", placed(frame, self, "gun_Title", "y"));
    setField(frame, self, "yellowStripeInitialY", placed(frame, self, "selectionYellowLine", "y"));
    setField(frame, self, "yellowStripeFocusY", intAtom(kYellowStripeFocusY));
    setField(frame, self, "gunImageY", placed(frame, self, "selectionWeaponImgAll", "y"));
    // Reads back the field set on the line before, so the two must stay in this order.
    setField(frame, self, "gunImageYFree", frame.toAtom(weapons::number(frame, self, "gunImageY") + kFreeGunDrop));
    setField(frame, self, "gunTitleY", placed(frame, self, "gun_Title", "y"));
    setField(frame, self, "gunTitleX", placed(frame, self, "gun_Title", "x"));
    // Records the overlay's depth among the timeline's children at entry, before the free-gun
    // steps or a renaming run.
    setField(frame, self, "grayOutIndexInitial",
             frame.callProperty(frame.publicName("getChildIndex"), self, field(frame, self, "weapSelectBlackOut")));
    setField(frame, self, "redLine01SelectionY", placed(frame, self, "wsBarRed01", "y"));
}

// The weapon shown last, when the store holds one of the pictures' frames;
// anything else opens on the first weapon rather than leaving the screen
// without its listeners.
int32_t launchFrame(CompiledFrame& frame, Atom self)
{
    // The value comes from saved data, so it may be missing, of another type or out of range; each
    // of those cases ends at weapon 1.
    const Atom stored = field(frame, storeData(frame, self), "lastGunSelected");
    if (!frame.toBoolean(stored))
        return 1;
    const double weapon = frame.toNumber(stored);
    const double pictures = weapons::number(frame, field(frame, self, "selectionWeaponImgAll"), "totalFrames");
    // With 20 pictures, a stored 7 opens on 7, while 0, 25 and 2.5 all open on 1. A value that is
    // not a number fails the first comparison and also gives 1. The cast comes last, so that it is
    // applied to a whole number within range.
    return weapon >= 1 && weapon <= pictures && std::floor(weapon) == weapon ? int32_t(weapon) : 1;
}

// Needs selectionButtonsHiddenX from captureLayout, so it runs after it.
void showLaunchWeapon(CompiledFrame& frame, Atom self)
{
    setField(frame, self, "frameToGoToOnLaunch", intAtom(launchFrame(frame, self)));
    const Atom hiddenX = field(frame, self, "selectionButtonsHiddenX");
    setField(frame, field(frame, self, "selectionSave"), "x", hiddenX);
    setField(frame, field(frame, self, "selectionCancel"), "x", hiddenX);
    const Atom launch = field(frame, self, "frameToGoToOnLaunch");
    // Both clips go to the same frame. rememberTheWeapon later saves a weapon only if the two
    // still agree.
    frame.callProperty(frame.publicName("gotoAndStop"), field(frame, self, "selectionDescriptionAll"), launch);
    frame.callProperty(frame.publicName("gotoAndStop"), field(frame, self, "selectionWeaponImgAll"), launch);
    setFlag(frame, field(frame, self, "weapSelectBlackOut"), "visible", false);
    // Asks for the on-screen keyboard when the title takes the focus for a renaming.
    setFlag(frame, field(frame, self, "gun_Title"), "needsSoftKeyboard", true);
}

// One row describes one registration. The type and method are kept as names and looked up both
// when the listener is added and when it is removed, so that the removal matches the registration.
struct Listener {
    const char* instance;  // null: the stage
    const char* type;
    const char* method;
    // Passed as the last argument of addEventListener: a weak listener does not by itself keep its
    // target from being collected.
    bool weak;
};

// In the order they are registered, after the tutorial button's.
constexpr Listener kControls[] = {
    {"gun_Title", "MOUSE_DOWN", "textInputHandler", true},
    {"selectionSave", "MOUSE_DOWN", "zl_SaveNameChange", true},
    {"selectionCancel", "MOUSE_DOWN", "zl_CancelNameChange", true},
    {nullptr, "MOUSE_DOWN", "weapSelect_UserInitiatesStageClick", true},
    {nullptr, "MOUSE_MOVE", "weapSelect_UserSwipingOnStage", true},
    {nullptr, "MOUSE_UP", "weapSelect_UserEndsStageClick", true},
    {"ws_sound_Settings", "CLICK", "clickToToggleWSMusic", false},
    {"selectionBack", "CLICK", "zl_selectionBack", true},
};
// Kept out of kControls because frame4 registers it earlier, before the launch weapon is shown.
constexpr Listener kTutorialButton = {"viewTutorial", "MOUSE_DOWN", "zl_ViewTutorial", true};
// Registered after the free-gun steps, so the arrows do not respond while the opening weapon is
// still being settled.
constexpr Listener kArrows[] = {
    {"selecitonRightArrow", "MOUSE_DOWN", "zl_AdvanceToNextWeapon", true},
    {"selecitonLeftArrow", "MOUSE_DOWN", "zl_AdvanceToPrevWeapon", true},
};
// Registered last, once the opening tweens have been started.
constexpr Listener kBlackOut = {"weapSelectBlackOut", "MOUSE_DOWN", "zl_removeFreeGunBlockOut", true};
// The music tab and the overlay keep theirs: they leave with the children.
constexpr Listener kRemovedAtTheExit[] = {
    kControls[3], kControls[4], kControls[5], kTutorialButton, kControls[0],
    kControls[1], kControls[2], kArrows[0],   kArrows[1],      kControls[7],
};

// Used for both adding and removing, so a row without an instance leads to the stage in both
// cases.
Atom sourceOf(CompiledFrame& frame, Atom self, const Listener& listener)
{
    return listener.instance ? field(frame, self, listener.instance) : stageOf(frame, self);
}

// The fixed arguments ask for no capture phase and the default priority of 0; the weak flag is the
// part that varies by row.
void listenWith(CompiledFrame& frame, Atom self, const Listener& listener)
{
    frame.callProperty(frame.publicName("addEventListener"), sourceOf(frame, self, listener),
                       mouseEvent(frame, listener.type), method(frame, self, listener.method), razuvez::falseAtom,
                       intAtom(0), frame.toAtom(listener.weak));
}

// The advert edition opens on a newly drawn free gun, else on the first
// weapon at or right of the stored one that it lets be chosen.
void offerTheFreeGun(CompiledFrame& frame, Atom self)
{
    // The check has to run first, because showcaseFreeWeapon is read straight after it and chooses
    // between the showcase and the scroll to an allowed weapon.
    run(frame, self, "checkIfNewFreeGunIsAvailable");
    run(frame, self, flag(frame, self, "showcaseFreeWeapon") ? "freeTrelbowHighlight" : "adVersionRightScroll");
}

// The sequence carries several dependencies: the layout is captured before anything is moved, the
// launch weapon is set before the names are loaded and the text box filled, and the free-gun
// decision is made before the opening tweens are chosen.
Atom frame4(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // Activated ahead of the fly-in tweens created further down in this script.
    activateTransformMatrixPlugin(frame);
    run(frame, self, "stop");
    landscapeTouchAtGameRate(frame, self);
    prepareShowcaseSound(frame, self);
    run(frame, self, "checkRotation");
    acceptInput(frame, self);
    captureLayout(frame, self);
    listenWith(frame, self, kTutorialButton);
    showLaunchWeapon(frame, self);
    loadGunNames(frame, self);
    run(frame, self, "updateTextBox");
    for (const Listener& listener : kControls)
        listenWith(frame, self, listener);
    if (flag(frame, self, "adVersion"))
        offerTheFreeGun(frame, self);
    for (const Listener& listener : kArrows)
        listenWith(frame, self, listener);
    // Read after offerTheFreeGun, which may have changed it, and kept in a local so that the hint
    // decision below agrees with the tween chosen here.
    const bool showcase = flag(frame, self, "showcaseFreeWeapon");
    run(frame, self, showcase ? "tweenInFreeGunShowcase" : "tweenInSelectionControls");
    listenWith(frame, self, kBlackOut);
    // During a showcase the hint check is skipped here, so hints do not compete with the overlay.
    if (!showcase)
        run(frame, self, "checkIfHintIsNeeded");
    return razuvez::undefinedAtom;
}

double widthOf(CompiledFrame& frame, Atom self, const char* instance)
{
    return weapons::number(frame, field(frame, self, instance), "width");
}

// Off the stage's left edge by the instance's own width.
Atom leftOfTheStage(CompiledFrame& frame, Atom self, const char* instance)
{
    return frame.toAtom(-widthOf(frame, self, instance));
}

// On a stage 960 wide, an instance 200 wide goes to x = 1160, a full width beyond the right edge.
Atom rightOfTheStage(CompiledFrame& frame, Atom self, const char* instance)
{
    return frame.toAtom(stageWidth(frame, self) + widthOf(frame, self, instance));
}

// Starts the arrow at the description's x, transparent, and brings it to its placement. The
// completion handler is taken from the arrow clip itself, so each arrow begins its own loop when
// it lands.
void flyInArrow(CompiledFrame& frame, Atom self, const char* arrow)
{
    const Atom clip = field(frame, self, arrow);
    tweenFrom(frame, clip, 0.5,
              {{"x", field(frame, self, "tweenArrowsFrom")},
               {"alpha", intAtom(0)},
               {"delay", frame.toAtom(0.3)},
               {"onComplete", method(frame, clip, "beginArrowAnimation")}});
}

// The showcase has placed the picture, the bars, the rope and the name itself.
void flyInWhatTheShowcaseLeaves(CompiledFrame& frame, Atom self)
{
    // The values given are starting points, so the picture turns half a circle into its resting
    // rotation while it fades in.
    tweenFrom(frame, field(frame, self, "selectionWeaponImgAll"), 0.5,
              {{"alpha", intAtom(0)}, {"rotation", intAtom(-180)}, {"delay", frame.toAtom(0.3)}});
    tweenFrom(frame, field(frame, self, "wsBarRed01"), 0.5,
              {{"x", leftOfTheStage(frame, self, "wsBarRed01")}, {"alpha", intAtom(0)}});
    tweenFrom(frame, field(frame, self, "wsBarRed02"), 0.5,
              {{"x", rightOfTheStage(frame, self, "wsBarRed02")}, {"alpha", intAtom(0)}});
    tweenFrom(frame, field(frame, self, "wsBarRope"), 0.3,
              {{"x", leftOfTheStage(frame, self, "wsBarRope")}, {"alpha", intAtom(0)}});
    tweenFrom(frame, field(frame, self, "gun_Title"), 0.5, {{"alpha", intAtom(0)}, {"delay", frame.toAtom(0.3)}});
}

// Every tween here runs from an off-stage or transparent state to the state the instance has now.
// The instances must therefore be at their resting places when this is called.
Atom tweenInSelectionControls(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    run(frame, self, "bannerVisibilityOn");
    // This x is read from the timeline instead of being worked out from a width, so the tutorial
    // button and the music tab share one off-stage position.
    const Atom hiddenRight = field(frame, self, "hiddenRight");
    tweenFrom(frame, field(frame, self, "viewTutorial"), 1, {{"x", hiddenRight}});
    tweenFrom(frame, field(frame, self, "ws_sound_Settings"), 1, {{"x", hiddenRight}});
    tweenFrom(frame, field(frame, self, "selectionBack"), 1, {{"x", leftOfTheStage(frame, self, "selectionBack")}});
    tweenFrom(frame, field(frame, self, "selectionDescriptionAll"), 0.5,
              {{"alpha", intAtom(0)}, {"delay", frame.toAtom(0.3)}});
    flyInArrow(frame, self, "selecitonLeftArrow");
    flyInArrow(frame, self, "selecitonRightArrow");
    // This method can also run while a showcase is on. The picture, bars, rope and title are then
    // left alone, since tweening them from off stage would undo where the showcase put them.
    if (!flag(frame, self, "showcaseFreeWeapon"))
        flyInWhatTheShowcaseLeaves(frame, self);
    tweenFrom(frame, field(frame, self, "wsTextShadow"), 0.5, {{"alpha", intAtom(0)}, {"delay", frame.toAtom(0.5)}});
    tweenFrom(frame, field(frame, self, "selectionYellowLine"), 0.5,
              {{"alpha", intAtom(0)}, {"y", intAtom(kYellowStripeAwayY)}, {"delay", frame.toAtom(0.2)}});
    return razuvez::undefinedAtom;
}

// The screen closes on the weapon both clips show; names go with it.
void rememberTheWeapon(CompiledFrame& frame, Atom self)
{
    const int32_t weapon = currentFrame(frame, field(frame, self, "selectionWeaponImgAll"));
    // If the picture is on frame 5 and the description on 4, the two disagree on which weapon is
    // chosen. Nothing is saved then, names included, and the earlier choice stays in the store.
    if (weapon != currentFrame(frame, field(frame, self, "selectionDescriptionAll")))
        return;
    storeAndFlush(frame, self, "lastGunSelected", intAtom(weapon));
    run(frame, self, "saveGunNameData");
}

// The counterpart of the fly-in: the same instances leave towards the places they came from. Most
// tweens share one duration, read from closeSpeedSelection.
void flyOutControls(CompiledFrame& frame, Atom self)
{
    const double seconds = weapons::number(frame, self, "closeSpeedSelection");
    const Atom hiddenRight = field(frame, self, "hiddenRight");
    const Atom gone = intAtom(0);
    // Back's easeIn pulls slightly the opposite way before moving off. The arrows, the title and
    // the yellow stripe use it.
    const Atom backIn = ease(frame, "Back", "easeIn");
    const Atom arrowsTo = field(frame, self, "tweenArrowsFrom");
    tweenTo(frame, field(frame, self, "viewTutorial"), seconds, {{"x", hiddenRight}, {"alpha", gone}});
    tweenTo(frame, field(frame, self, "ws_sound_Settings"), seconds, {{"x", hiddenRight}, {"alpha", gone}});
    tweenTo(frame, field(frame, self, "selectionBack"), seconds, {{"x", leftOfTheStage(frame, self, "selectionBack")}});
    tweenTo(frame, field(frame, self, "wsBarRed01"), seconds,
            {{"x", leftOfTheStage(frame, self, "wsBarRed01")}, {"alpha", gone}});
    tweenTo(frame, field(frame, self, "wsBarRed02"), seconds,
            {{"x", rightOfTheStage(frame, self, "wsBarRed02")}, {"alpha", gone}});
    tweenTo(frame, field(frame, self, "wsBarRope"), seconds,
            {{"x", leftOfTheStage(frame, self, "wsBarRope")}, {"alpha", gone}});
    tweenTo(frame, field(frame, self, "selectionDescriptionAll"), seconds, {{"alpha", gone}});
    tweenTo(frame, field(frame, self, "selecitonLeftArrow"), seconds,
            {{"x", arrowsTo}, {"alpha", gone}, {"ease", backIn}});
    tweenTo(frame, field(frame, self, "selecitonRightArrow"), seconds,
            {{"x", arrowsTo}, {"alpha", gone}, {"ease", backIn}});
    tweenTo(frame, field(frame, self, "selectionWeaponImgAll"), seconds, {{"alpha", gone}});
    tweenTo(frame, field(frame, self, "gun_Title"), seconds, {{"alpha", gone}, {"ease", backIn}});
    tweenTo(frame, field(frame, self, "wsTextShadow"), seconds, {{"alpha", gone}});
    tweenTo(frame, field(frame, self, "selectionYellowLine"), seconds,
            {{"alpha", gone}, {"y", intAtom(kYellowStripeAwayY)}, {"ease", backIn}});
}

// Menus come in over the background; a weapon's stage comes in as it fades.
void fadeToTheDestination(CompiledFrame& frame, Atom self)
{
    // Must already be set when the closing starts; closeTowards writes it just before.
    const Atom destination = field(frame, self, "gotoThisFrameFromSelectionMenu");
    const bool menu = equalsText(frame, destination, "home") || equalsText(frame, destination, "tutorials");
    // The moveToDesignatedFrame call waits for this tween. For a menu it comes after 0.1 + 0.3 =
    // 0.4 seconds, for a weapon after 0.3 + 0.3 = 0.6. Both are longer than the 0.3 seconds the
    // controls take, so they are gone before the children are removed. A longer
    // closeSpeedSelection would need longer delays here.
    tweenTo(frame, field(frame, self, "homeBkgdWeapSelect"), kCloseSeconds,
            {{"alpha", intAtom(menu ? 1 : 0)},
             {"delay", frame.toAtom(menu ? 0.1 : 0.3)},
             {"onComplete", method(frame, self, "moveToDesignatedFrame")}});
    // Cleared for the two menus; on the way to a weapon's stage the flag keeps its value.
    if (menu)
        setFlag(frame, self, "userVisitedGunPlayScreen", false);
}

// Starts the exit and returns at once. The change of frame happens later, when the background's
// fade completes and calls moveToDesignatedFrame.
Atom reverseSelectionTweens(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // Cleared first, so that a tap on the tutorial button during the fade cannot choose another
    // destination.
    setFlag(frame, self, "canExecuteFunctionsSelection", false);
    // Reads the frames of both clips, so it runs while they are still on the timeline.
    rememberTheWeapon(frame, self);
    flyOutControls(frame, self);
    fadeToTheDestination(frame, self);
    return razuvez::undefinedAtom;
}

// An arrow still flying in would start its loop on completion, after the
// screen is gone, and that loop would keep the removed arrow alive for ever.
void stopArrow(CompiledFrame& frame, Atom arrow)
{
    frame.callProperty(frame.publicName("killTweensOf"), definition(frame, "com.glidekit", "BasicTween"), arrow,
                       razuvez::falseAtom);
    callMethod(frame, arrow, "killAllTweens");
}

// Has to run while the instances are still children of the timeline, because it looks each one up
// by name to reach its listeners and tweens.
Atom killAllEventsOfWeaponSelectScreen(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // The removal table picks rows of kControls by index and leaves out row 6, the music tab.
    // Inserting or reordering rows there changes which listeners are removed here. The stage rows
    // matter most: the stage outlives this screen, so their handlers would go on being called on
    // the next one.
    for (const Listener& listener : kRemovedAtTheExit)
        unlisten(frame, sourceOf(frame, self, listener), mouseEvent(frame, listener.type),
                 method(frame, self, listener.method));
    for (const char* arrow : {"selecitonRightArrow", "selecitonLeftArrow"})
        stopArrow(frame, field(frame, self, arrow));
    // The hints still on show go with the screen, their stage listeners too.
    callMethod(frame, self, "removeShownHints");
    return razuvez::undefinedAtom;
}

// Diagnostic output only; it records the counts before the children are removed.
void traceChildCounts(CompiledFrame& frame, Atom self)
{
    trace(frame, joined(frame, "numChildren = ", field(frame, self, "numChildren")));
    trace(frame, joined(frame, "stage.numChildren = ", field(frame, stageOf(frame, self), "numChildren")));
    trace(frame, joined(frame, "this.numChildren = ", field(frame, self, "numChildren")));
}

// Runs when the background's fade ends. It unhooks the screen, empties the timeline and then
// jumps, in that order.
Atom moveToDesignatedFrame(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    run(frame, self, "killAllEventsOfWeaponSelectScreen");
    traceChildCounts(frame, self);
    // Removing a child shifts the others down, so index 0 is the next one each time and the count
    // is read anew on every pass. With no children the loop is skipped.
    while (frame.toInt32(field(frame, self, "numChildren")) > 0) {
        frame.callProperty(frame.publicName("removeChildAt"), self, intAtom(0));
        trace(frame, text(frame, "removing all stage children"));
    }
    // The jump comes after the removal, so the new frame's children are not swept away with the
    // old ones.
    frame.callProperty(frame.publicName("gotoAndStop"), self, field(frame, self, "gotoThisFrameFromSelectionMenu"));
    return razuvez::undefinedAtom;
}

// The label is stored before the closing starts, because fadeToTheDestination reads it to choose
// the fade.
void closeTowards(CompiledFrame& frame, Atom self, const char* label)
{
    setField(frame, self, "gotoThisFrameFromSelectionMenu", text(frame, label));
    // Called by name with no event; the method leaves its event parameter unread, so it can serve
    // as a listener and be called directly.
    frame.callProperty(frame.publicName("reverseSelectionTweens"), self);
}

Atom zl_selectionBack(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    closeTowards(frame, receiver->toAtom(), "home");
    return razuvez::undefinedAtom;
}

Atom zl_ViewTutorial(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // Ignored while the screen is closing or a name is being edited, so that a tap cannot leave in
    // the middle of either.
    if (flag(frame, self, "canExecuteFunctionsSelection") && !flag(frame, self, "userInteractingWithGunName"))
        closeTowards(frame, self, "tutorials");
    return razuvez::undefinedAtom;
}

Atom clickToToggleWSMusic(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // Decided by what is playing now, not by the saved choice. stopMusic clears musicIsPlaying as
    // soon as its fade-out starts, so a click during that fade starts the theme again.
    const bool start = !flag(frame, self, "musicIsPlaying");
    const int32_t choice = start ? kMusicOn : kMusicOff;
    // Must come before playMusic, which returns without playing unless playHomeMusic equals
    // kMusicOn.
    setField(frame, self, "playHomeMusic", intAtom(choice));
    run(frame, self, start ? "playMusic" : "stopMusic");
    run(frame, self, start ? "activateSoundTabWS" : "deactivateSoundTabWS");
    // Saves the user's choice rather than the outcome: if no channel could be opened, the choice
    // is still stored as on.
    storeAndFlush(frame, self, "playHomeMusicData", intAtom(choice));
    return razuvez::undefinedAtom;
}

// Frame 1 of the tab shows the music on, frame 2 off.
void showTab(CompiledFrame& frame, Atom self, double alpha, int32_t look)
{
    const Atom tab = field(frame, self, "ws_sound_Settings");
    tweenTo(frame, tab, 1, {{"alpha", frame.toAtom(alpha)}});
    frame.callProperty(frame.publicName("gotoAndStop"), tab, intAtom(look));
}

Atom activateSoundTabWS(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    showTab(frame, receiver->toAtom(), 1, kMusicOn);
    return razuvez::undefinedAtom;
}

// The tab is dimmed to 0.7 instead of hidden, so it can still be seen and clicked to turn the
// music back on.
Atom deactivateSoundTabWS(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    showTab(frame, receiver->toAtom(), kDimmedTabAlpha, kMusicOff);
    return razuvez::undefinedAtom;
}

// The overlay ends a showcase; while it only dims the screen for the
// renaming, a touch on it does nothing.
Atom zl_removeFreeGunBlockOut(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // The flag tells the overlay's two uses apart, as the listener stays registered for both.
    if (flag(frame, self, "showcaseFreeWeapon"))
        run(frame, self, "unTweenFreeGunGraphics");
    return razuvez::undefinedAtom;
}

// Pastes one name into both the function and the method index, so a function here must be spelled
// exactly like the script method it replaces.
#define VYR_SELECTION_METHOD(name) compiled<&name>(methods::TrelbowCuriovaApple_doc_MainTimeline_##name)

// A function in this file takes the place of its script method through its row here. The table
// holds both plain methods and event handlers, which have an extra event parameter.
const GameBindings kSelection{
    VYR_SELECTION_METHOD(frame4),
    VYR_SELECTION_METHOD(tweenInSelectionControls),
    VYR_SELECTION_METHOD(reverseSelectionTweens),
    VYR_SELECTION_METHOD(killAllEventsOfWeaponSelectScreen),
    VYR_SELECTION_METHOD(moveToDesignatedFrame),
    VYR_SELECTION_METHOD(zl_selectionBack),
    VYR_SELECTION_METHOD(zl_ViewTutorial),
    VYR_SELECTION_METHOD(clickToToggleWSMusic),
    VYR_SELECTION_METHOD(activateSoundTabWS),
    VYR_SELECTION_METHOD(deactivateSoundTabWS),
    VYR_SELECTION_METHOD(zl_removeFreeGunBlockOut),
};

#undef VYR_SELECTION_METHOD

} // namespace

} // namespace vyr::game
