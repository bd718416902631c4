// The tutorial screen: the last chosen weapon's pages, a picture clip and a
// text clip kept on the same frame, turned by the arrows or by a sideways
// drag; the music tab; the way back to the weapon-selection screen through
// one closing animation and the screen's teardown.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/timeline/SelectionSteps.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotHelpers.h"

namespace vyr::game {

namespace {

using namespace selection;
using razuvez::builtin::compiled;
using razuvez::intAtom;
using razuvez::MethodEnv;
using razuvez::VmObject;
namespace methods = block::methods;

constexpr int32_t kTutorialFramesPerSecond = 30;
// Divides the stage width into the drag distance that turns one page: on a stage 1020 wide, 1020 /
// 6 = 170.
constexpr int32_t kSwipeSteps = 6;
// Measured in stage coordinates from where the press began. Passing it only raises
// userTutorialIsSwiping; pages turn on swipeTutorialXthreshold instead.
constexpr int32_t kFingerMoveUnselect = 25;
constexpr double kCloseSeconds = 0.3;
// These two values serve three ends at once: the playHomeMusic field, the stored preference and
// the frame number given to the music tab. Renumbering them would break settings already saved and
// the tab's look together.
constexpr int32_t kMusicOn = 1;
constexpr int32_t kMusicOff = 2;
constexpr double kDimmedTabAlpha = 0.7;
// The picture and the text are both placed at this x, and the arrows fly out from it on the way in
// and back to it on the way out.
constexpr int32_t kStageMiddleX = 512;
constexpr double kPictureY = 356;
constexpr double kTextY = 84.5;

// Entry n is weapon n + 1; the entries past the sixth name weapons of other
// editions, which no class of this one bears.
constexpr int32_t kTutorials = 19;
// The highest weapon number tutorialEntry accepts. It must not exceed kTutorials, as the entry it
// limits indexes both name tables.
constexpr int32_t kWeapons = 6;
// Runs parallel to kTextClasses: one selectedTutorial indexes both, so a row moved or inserted
// here needs the same change there, or a weapon's pictures would appear with another weapon's
// text.
constexpr const char* kPictureClasses[kTutorials] = {
    "tutorial_Visuals_Blunderbuss", "tutorial_Visuals_ColtNavy",  "tutorial_Visuals_ColtSAA",
    "tutorial_Visuals_M1873",       "tutorial_Visuals_Flintlock", "tutorial_Visuals_CoachGun",
    "tutorial_Visuals_Edition07",   "tutorial_Visuals_Edition08", "tutorial_Visuals_Edition09",
    "tutorial_Visuals_Edition10",   "tutorial_Visuals_Edition11", "tutorial_Visuals_Edition12",
    "tutorial_Visuals_Edition13",   "tutorial_Visuals_Edition14", "tutorial_Visuals_Edition15",
    "tutorial_Visuals_Edition16",   "tutorial_Visuals_Edition17", "tutorial_Visuals_Edition18",
    "tutorial_Visuals_Edition19",
};
// Same order and length as kPictureClasses.
constexpr const char* kTextClasses[kTutorials] = {
    "blunderbuss_Tut_Msg_All", "coltNavy_Tut_Msg_All",  "coltSAA_Tut_Msg_All",   "m1873_Tut_Msg_All",
    "flintlock_Tut_Msg_All",   "coachGun_Tut_Msg_All",  "edition07_Tut_Msg_All", "edition08_Tut_Msg_All",
    "edition09_Tut_Msg_All",   "edition10_Tut_Msg_All", "edition11_Tut_Msg_All", "edition12_Tut_Msg_All",
    "edition13_Tut_Msg_All",   "edition14_Tut_Msg_All", "edition15_Tut_Msg_All", "edition16_Tut_Msg_All",
    "edition17_Tut_Msg_All",   "edition18_Tut_Msg_All", "edition19_Tut_Msg_All",
};

Atom stageOf(CompiledFrame& frame, Atom self) { return field(frame, self, "stage"); }
Atom instance(CompiledFrame& frame, Atom self, const char* name) { return field(frame, self, name); }

void landscapeAtTutorialRate(CompiledFrame& frame, Atom self)
{
    const Atom stage = stageOf(frame, self);
    frame.callProperty(frame.publicName("setAspectRatio"), stage,
                       field(frame, definition(frame, "zephyl.display", "StageAspectRatio"), "LANDSCAPE"));
    // The frame rate belongs to the stage, not to this screen, so it stays in force after the
    // screen is left until something sets it again.
    setField(frame, stage, "frameRate", intAtom(kTutorialFramesPerSecond));
}

// Must run before the paging listeners are added, since the drag handlers read these fields. The
// page threshold is worked out once, from the stage width at the moment of entry.
void prepareSwipe(CompiledFrame& frame, Atom self)
{
    setFlag(frame, self, "userTutorialIsSwiping", false);
    setNumber(frame, self, "swipeTutorialXthreshold", number(frame, stageOf(frame, self), "stageWidth") / kSwipeSteps);
    setFlag(frame, self, "trackTutorialSwipeMouseMovements", false);
    setField(frame, self, "fingerTutorialMoveUnselect", intAtom(kFingerMoveUnselect));
}

// The stored weapon's entry; a weapon the selection screen cannot have
// stored opens the first one rather than failing the class lookup, which
// would leave the screen without its way back.
int32_t tutorialEntry(CompiledFrame& frame, Atom self)
{
    // Weapons are stored counting from 1, so 0 is as empty as null or undefined and all of them
    // open entry 0.
    const Atom stored = field(frame, storeData(frame, self), "lastGunSelected");
    if (!frame.toBoolean(stored))
        return 0;
    // Turns the stored number into a table index: 3 gives entry 2, the ColtSAA pair. A stored 7
    // gives 6, which fails the range test and falls back to entry 0, as a negative number does.
    const int32_t entry = razuvez::VmCore::doubleToInt32(frame.toNumber(stored) - 1);
    return entry >= 0 && entry < kWeapons ? entry : 0;
}

// Copies a C++ table into a script Array, pushing in order so that an index means the same row in
// both.
Atom namesArray(CompiledFrame& frame, const char* const (&names)[kTutorials])
{
    const Atom array = frame.construct(definition(frame, "", "Array"));
    for (const char* name : names)
        frame.callProperty(frame.publicName("push"), array, text(frame, name));
    return array;
}

// Holds names of the screen's fields, not their contents. makeClip fills the four in this order,
// each from the one before, so one routine builds both the picture and the text.
struct ClipFields {
    const char* table;
    const char* name;
    const char* classObject;
    const char* clip;
};
constexpr ClipFields kPicture = {"tutorialArray", "mcNameTutorial", "ClassNameTutorial", "tutorialVisualAll"};
constexpr ClipFields kText = {"descriptionArray", "mcNameDescription", "ClassNameDescription",
                              "tutorialDescriptionAll"};

// Goes from table to name to class to instance, storing every stage in a field of the screen and
// reading it back from there. selectedTutorial must be set beforehand. With entry 2 and kPicture,
// "tutorial_Visuals_ColtSAA" lands in mcNameTutorial, its class in ClassNameTutorial and a new
// clip in tutorialVisualAll. The clip isn't on the display list yet; placePicture and placeText
// see to that.
void makeClip(CompiledFrame& frame, Atom self, const ClipFields& fields, const char* const (&names)[kTutorials])
{
    setField(frame, self, fields.table, namesArray(frame, names));
    const Atom entry = razuvez::aotGetIndexInt(frame.link(), frame.toInt32(field(frame, self, "selectedTutorial")),
                                               field(frame, self, fields.table));
    setField(frame, self, fields.name, frame.toString(entry)->toAtom());
    setField(frame, self, fields.classObject,
             frame.call(definition(frame, "zephyl.utils", "getDefinitionByName"), razuvez::nullObjectAtom,
                        field(frame, self, fields.name)));
    setField(frame, self, fields.clip, frame.construct(field(frame, self, fields.classObject)));
}

// Acts only when the music was left off; otherwise the tab keeps the look it already has. It sets
// the state at once, without the fade showTab uses, because the tab is about to fly in.
void showMusicOffTab(CompiledFrame& frame, Atom self)
{
    if (!razuvez::aotEquals(frame.link(), field(frame, self, "playHomeMusic"), intAtom(kMusicOff)))
        return;
    const Atom tab = instance(frame, self, "tutorial_sound_Settings");
    setNumber(frame, tab, "alpha", kDimmedTabAlpha);
    frame.callProperty(frame.publicName("gotoAndStop"), tab, intAtom(kMusicOff));
}

// Just above the rope, at half size with its proportions kept.
void placePicture(CompiledFrame& frame, Atom self)
{
    // The rope's index is taken before the picture joins the children and is kept in bkgdIndex for
    // the move below.
    setField(frame, self, "bkgdIndex",
             frame.callProperty(frame.publicName("getChildIndex"), self, instance(frame, self, "tutorialRope")));
    const Atom picture = instance(frame, self, "tutorialVisualAll");
    frame.callProperty(frame.publicName("addChild"), self, picture);
    // addChild puts the picture on top of everything, so it has to be moved down afterwards. With
    // the rope at index 3 the picture goes to 4, and whatever stood at 4 or above shifts up by
    // one.
    frame.callProperty(frame.publicName("setChildIndex"), self, picture,
                       frame.toAtom(number(frame, self, "bkgdIndex") + 1));
    setNumber(frame, picture, "width", number(frame, picture, "width") / 2);
    // Setting width changes scaleX alone, so the new scaleX is copied to scaleY to keep the
    // proportions. Copying before the width is halved would leave the height at its old scale.
    setField(frame, picture, "scaleY", field(frame, picture, "scaleX"));
    setNumber(frame, picture, "x", kStageMiddleX);
    setNumber(frame, picture, "y", kPictureY);
}

void placeText(CompiledFrame& frame, Atom self)
{
    const Atom text = instance(frame, self, "tutorialDescriptionAll");
    frame.callProperty(frame.publicName("addChild"), self, text);
    // numChildren - 1 is the topmost index, counted after the text was added, so the text lies
    // over the picture placed earlier.
    frame.callProperty(frame.publicName("setChildIndex"), self, text,
                       frame.toAtom(number(frame, self, "numChildren") - 1));
    setNumber(frame, text, "x", kStageMiddleX);
    setNumber(frame, text, "y", kTextY);
}

// Where the rope flies in from and out to: off the left edge by the
// selection screen's rope, or by its own when the movie left that one out.
Atom ropeAwayX(CompiledFrame& frame, Atom self)
{
    // The choice is made anew at each call, and both the opening and the closing tween come here,
    // so the rope leaves towards the side it came from.
    const Atom selectionRope = instance(frame, self, "wsBarRope");
    const Atom measured = razuvez::isNullOrUndefined(selectionRope) ? instance(frame, self, "tutorialRope")
                                                                    : selectionRope;
    return frame.toAtom(-number(frame, measured, "width"));
}

// A clip 120 wide gets x = -120, which puts it just past the left edge if its origin is at its own
// left side.
Atom leftOfTheStage(CompiledFrame& frame, Atom self, const char* name)
{
    return frame.toAtom(-number(frame, instance(frame, self, name), "width"));
}

void flyInArrow(CompiledFrame& frame, Atom self, const char* name)
{
    const Atom arrow = instance(frame, self, name);
    // The values listed are where the arrow starts; it ends where it stands now.
    // beginArrowAnimation is taken from the arrow, not from the screen, and hangs on onComplete so
    // that the arrow's own loop begins only after the fly-in, 0.3 + 0.5 = 0.8 seconds from here.
    tweenFrom(frame, arrow, 0.5,
              {{"x", intAtom(kStageMiddleX)},
               {"alpha", intAtom(0)},
               {"delay", frame.toAtom(0.3)},
               {"onComplete", method(frame, arrow, "beginArrowAnimation")}});
}

// Each tween runs from the given values to the clip's present state, so the clips must already be
// created, scaled and placed. Called earlier, it would find no picture or text to animate.
void tweenInTutorial(CompiledFrame& frame, Atom self)
{
    const Atom gone = intAtom(0);
    tweenFrom(frame, instance(frame, self, "tutorialRope"), 0.75, {{"x", ropeAwayX(frame, self)}, {"alpha", gone}});
    tweenFrom(frame, instance(frame, self, "tutorialBack"), 1, {{"x", leftOfTheStage(frame, self, "tutorialBack")}});
    tweenFrom(frame, instance(frame, self, "tutorialDescriptionAll"), 0.5,
              {{"alpha", gone}, {"delay", frame.toAtom(0.3)}});
    tweenFrom(frame, instance(frame, self, "tutorialVisualAll"), 0.5, {{"alpha", gone}, {"delay", frame.toAtom(0.3)}});
    flyInArrow(frame, self, "tutorialLeftArrow");
    flyInArrow(frame, self, "tutorialRightArrow");
    tweenFrom(frame, instance(frame, self, "tutorialTextShadow"), 0.5, {{"alpha", gone}, {"delay", frame.toAtom(0.5)}});
    tweenFrom(frame, instance(frame, self, "tutorial_sound_Settings"), 1, {{"x", field(frame, self, "hiddenRight")}});
}

// One row describes a listener for both adding and removing it, so the two can't drift apart.
struct Listener {
    const char* instance;  // null: the stage
    const char* type;
    const char* method;
    bool weak;
};

// Kept out of kPaging and registered with a strong reference, unlike the other rows.
constexpr Listener kMusicTab = {"tutorial_sound_Settings", "CLICK", "clickToToggleTutorialMusic", false};
constexpr Listener kBack = {"tutorialBack", "CLICK", "zl_tutorialBack", true};
// The arrows and the stage both listen for MOUSE_DOWN. A press on an arrow bubbles up to the
// stage, so it turns a page and also starts tracking a drag.
constexpr Listener kPaging[] = {
    {"tutorialRightArrow", "MOUSE_DOWN", "zl_AdvanceToNextVideo", true},
    {"tutorialLeftArrow", "MOUSE_DOWN", "zl_AdvanceToPrevVideo", true},
    {nullptr, "MOUSE_DOWN", "tutorial_UserInitiatesStageClick", true},
    {nullptr, "MOUSE_MOVE", "tutorial_UserSwipingOnStage", true},
    {nullptr, "MOUSE_UP", "tutorial_UserEndsStageClick", true},
};

Atom sourceOf(CompiledFrame& frame, Atom self, const Listener& listener)
{
    return listener.instance ? instance(frame, self, listener.instance) : stageOf(frame, self);
}

void listenWith(CompiledFrame& frame, Atom self, const Listener& listener)
{
    // The arguments after the handler are the capture flag, the priority and the weak-reference
    // flag: bubbling phase, default priority, and the row's own choice.
    frame.callProperty(frame.publicName("addEventListener"), sourceOf(frame, self, listener),
                       mouseEvent(frame, listener.type), method(frame, self, listener.method), razuvez::falseAtom,
                       intAtom(0), frame.toAtom(listener.weak));
}

// Removal has to name the same source, event type and handler as the registration, which the
// shared row provides. The arrows and the back button are looked up by field, so they must still
// be there when this runs.
void unlistenWith(CompiledFrame& frame, Atom self, const Listener& listener)
{
    unlisten(frame, sourceOf(frame, self, listener), mouseEvent(frame, listener.type),
             method(frame, self, listener.method));
}

// Sets the screen up whenever the timeline enters its frame, and the order matters.
// selectedTutorial comes before makeClip, which indexes with it; the clips are made before they're
// placed and placed before they're tweened; checkArrowVisibility needs the picture, as it reads
// its frame label. The paging listeners come last, when all that their handlers use exists.
Atom frame5(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    run(frame, self, "stop");
    landscapeAtTutorialRate(frame, self);
    run(frame, self, "checkRotation");
    prepareSwipe(frame, self);
    setField(frame, self, "selectedTutorial", intAtom(tutorialEntry(frame, self)));
    makeClip(frame, self, kPicture, kPictureClasses);
    makeClip(frame, self, kText, kTextClasses);
    showMusicOffTab(frame, self);
    placePicture(frame, self);
    placeText(frame, self);
    // Lets zl_tutorialBack work. reverseTutorialTweens clears it, and only a new entry to this
    // frame sets it again.
    setFlag(frame, self, "canExecuteFunctionsTutorial", true);
    setField(frame, self, "closeSpeedTutorial", frame.toAtom(kCloseSeconds));
    run(frame, self, "checkArrowVisibility");
    listenWith(frame, self, kMusicTab);
    listenWith(frame, self, kBack);
    tweenInTutorial(frame, self);
    for (const Listener& listener : kPaging)
        listenWith(frame, self, listener);
    return razuvez::undefinedAtom;
}

// Asks for the label of the current frame itself, so a page carrying neither "firstFrame" nor
// "lastFrame" answers false to both and counts as a middle page.
bool pictureShows(CompiledFrame& frame, Atom self, const char* label)
{
    return equalsText(frame, field(frame, instance(frame, self, "tutorialVisualAll"), "currentFrameLabel"), label);
}

// The text follows the pictures, never past their ends.
void turnPage(CompiledFrame& frame, Atom self, const char* end, const char* step)
{
    // Only the picture is tested, and both clips then take the same single step. Their timelines
    // therefore need matching pages, and neither may be moved alone, or picture and text would
    // fall out of step.
    if (!pictureShows(frame, self, end)) {
        callMethod(frame, instance(frame, self, "tutorialVisualAll"), step);
        callMethod(frame, instance(frame, self, "tutorialDescriptionAll"), step);
    }
    // Runs even if no page was turned, so the arrows always agree with the picture on return.
    run(frame, self, "checkArrowVisibility");
}

// Shared by the right arrow, through zl_AdvanceToNextVideo, and by a drag to the left.
Atom gotoNextTutorialRight(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    turnPage(frame, receiver->toAtom(), "lastFrame", "nextFrame");
    return razuvez::undefinedAtom;
}

Atom gotoPrevTutorialLeft(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    turnPage(frame, receiver->toAtom(), "firstFrame", "prevFrame");
    return razuvez::undefinedAtom;
}

Atom zl_AdvanceToNextVideo(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Goes through the screen's method by name instead of calling turnPage, so the arrow and the
    // drag take one path.
    run(frame, receiver->toAtom(), "gotoNextTutorialRight");
    return razuvez::undefinedAtom;
}

Atom zl_AdvanceToPrevVideo(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    run(frame, receiver->toAtom(), "gotoPrevTutorialLeft");
    return razuvez::undefinedAtom;
}

void showArrows(CompiledFrame& frame, Atom self, bool left, bool right)
{
    setFlag(frame, instance(frame, self, "tutorialLeftArrow"), "visible", left);
    setFlag(frame, instance(frame, self, "tutorialRightArrow"), "visible", right);
}

// The tests overlap on purpose and the last match wins. On a middle page only the first holds and
// both arrows show; on the last page only the second does, hiding the right arrow. On the first
// page the first test shows both, then the third hides the left one.
Atom checkArrowVisibility(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    if (!pictureShows(frame, self, "lastFrame"))
        showArrows(frame, self, true, true);
    if (pictureShows(frame, self, "lastFrame"))
        showArrows(frame, self, true, false);
    if (pictureShows(frame, self, "firstFrame"))
        showArrows(frame, self, false, true);
    return razuvez::undefinedAtom;
}

Atom tutorial_UserInitiatesStageClick(VmObject* receiver, VmObject* mouseEvent, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom event = valueOf(mouseEvent);
    setFlag(frame, self, "userTutorialIsSwiping", false);
    setField(frame, self, "initialTutorialUserFingerLocationX", field(frame, event, "stageX"));
    setField(frame, self, "initialTutorialUserFingerLocationY", field(frame, event, "stageY"));
    // Raised after both coordinates are recorded, since a move handled while this is set measures
    // from them.
    setFlag(frame, self, "trackTutorialSwipeMouseMovements", true);
    return razuvez::undefinedAtom;
}

// Strictly beyond the distance from the start, along either axis.
bool movedBeyond(double start, double now, double distance) { return start + distance < now || now < start - distance; }

// The start follows the finger by whole thresholds: a long drag turns a page
// for every threshold travelled, one a move at most. Dragging right pages back.
void turnAlongTheDrag(CompiledFrame& frame, Atom self, double x)
{
    // With a threshold of 170 and a start of 500, a move to 850 passes 670, pages back once and
    // sets the start to 670. The next move at 850 passes 840, pages back again and sets it to 840.
    // A third at 850 does nothing, being short of 1010.
    const double startX = number(frame, self, "initialTutorialUserFingerLocationX");
    const double threshold = number(frame, self, "swipeTutorialXthreshold");
    if (startX + threshold < x) {
        run(frame, self, "gotoPrevTutorialLeft");
        // The start moves on even when the first page was already showing and nothing turned.
        // Turning the other way is then measured from this new start, not from where the finger
        // went down.
        setNumber(frame, self, "initialTutorialUserFingerLocationX", startX + threshold);
    } else if (x < startX - threshold) {
        run(frame, self, "gotoNextTutorialRight");
        setNumber(frame, self, "initialTutorialUserFingerLocationX", startX - threshold);
    }
}

Atom tutorial_UserSwipingOnStage(VmObject* receiver, VmObject* mouseEvent, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // The stage reports moves with no button held as well; this flag limits the work to the time
    // between press and release.
    if (!flag(frame, self, "trackTutorialSwipeMouseMovements"))
        return razuvez::undefinedAtom;
    const Atom event = valueOf(mouseEvent);
    const double x = number(frame, event, "stageX");
    const double y = number(frame, event, "stageY");
    const double unselect = number(frame, self, "fingerTutorialMoveUnselect");
    // Either axis counts here, so a vertical move of 26 marks a swipe, but pages turn on x alone.
    // The flag is not lowered again during the drag, even if the finger returns to its start.
    if (movedBeyond(number(frame, self, "initialTutorialUserFingerLocationX"), x, unselect)
        || movedBeyond(number(frame, self, "initialTutorialUserFingerLocationY"), y, unselect))
        setFlag(frame, self, "userTutorialIsSwiping", true);
    turnAlongTheDrag(frame, self, x);
    return razuvez::undefinedAtom;
}

Atom tutorial_UserEndsStageClick(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    setFlag(frame, self, "userTutorialIsSwiping", false);
    // Null would count as 0 in the distance sums, so the positions are only meaningful while
    // trackTutorialSwipeMouseMovements is set, and it is cleared in this same call.
    setField(frame, self, "initialTutorialUserFingerLocationX", razuvez::nullObjectAtom);
    setField(frame, self, "initialTutorialUserFingerLocationY", razuvez::nullObjectAtom);
    setFlag(frame, self, "trackTutorialSwipeMouseMovements", false);
    return razuvez::undefinedAtom;
}

Atom clickToToggleTutorialMusic(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // Decided by whether music is playing now, not by the saved choice. If it is playing, start is
    // false, so 2 goes to the field and the store, the music stops and the tab dims.
    const bool start = !flag(frame, self, "musicIsPlaying");
    const int32_t choice = start ? kMusicOn : kMusicOff;
    setField(frame, self, "playHomeMusic", intAtom(choice));
    run(frame, self, start ? "playMusic" : "stopMusic");
    run(frame, self, start ? "activateSoundTabTutorial" : "deactivateSoundTabTutorial");
    // The setting is stored under a different name from the field, playHomeMusicData against
    // playHomeMusic. The two must be given the same value.
    storeAndFlush(frame, self, "playHomeMusicData", intAtom(choice));
    return razuvez::undefinedAtom;
}

// Frame 1 of the tab shows the music on, frame 2 off.
void showTab(CompiledFrame& frame, Atom self, double alpha, int32_t look)
{
    // The frame changes at once while the alpha takes a second to arrive.
    const Atom tab = instance(frame, self, "tutorial_sound_Settings");
    tweenTo(frame, tab, 1, {{"alpha", frame.toAtom(alpha)}});
    frame.callProperty(frame.publicName("gotoAndStop"), tab, intAtom(look));
}

Atom activateSoundTabTutorial(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    showTab(frame, receiver->toAtom(), 1, kMusicOn);
    return razuvez::undefinedAtom;
}

Atom deactivateSoundTabTutorial(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    showTab(frame, receiver->toAtom(), kDimmedTabAlpha, kMusicOff);
    return razuvez::undefinedAtom;
}

Atom zl_tutorialBack(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // A second press while the closing animation runs ends here, so the tweens and the teardown
    // can't be started twice.
    if (!flag(frame, self, "canExecuteFunctionsTutorial"))
        return razuvez::undefinedAtom;
    // The nested movie is stopped through the picture clip. The property's spelling must stay as
    // it is, since the lookup goes by name.
    callMethod(frame, field(frame, instance(frame, self, "tutorialVisualAll"), "induvidualMovies"), "stop");
    callMethod(frame, instance(frame, self, "tutorialDescriptionAll"), "stop");
    // Has to be set before the closing animation starts: moveToDesignatedFrameTutorials reads it
    // when the animation is done.
    setField(frame, self, "gotoThisFrameFromTutorial", text(frame, "weaponSelect"));
    frame.callProperty(frame.publicName("reverseTutorialTweens"), self);
    return razuvez::undefinedAtom;
}

// Reverses flyInArrow, ending at the middle of the stage and transparent. The easeIn of Back draws
// the arrow slightly the other way before it sets off.
void flyOutArrow(CompiledFrame& frame, Atom self, const char* name, double seconds)
{
    tweenTo(frame, instance(frame, self, name), seconds,
            {{"x", intAtom(kStageMiddleX)}, {"alpha", intAtom(0)}, {"ease", ease(frame, "Back", "easeIn")}});
}

Atom reverseTutorialTweens(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // Cleared first, which closes zl_tutorialBack for the rest of this visit.
    setFlag(frame, self, "canExecuteFunctionsTutorial", false);
    const double seconds = number(frame, self, "closeSpeedTutorial");
    const Atom gone = intAtom(0);
    tweenTo(frame, instance(frame, self, "tutorialRope"), 0.5, {{"x", ropeAwayX(frame, self)}, {"alpha", gone}});
    tweenTo(frame, instance(frame, self, "tutorialBack"), seconds, {{"x", leftOfTheStage(frame, self, "tutorialBack")}});
    tweenTo(frame, instance(frame, self, "tutorialDescriptionAll"), seconds, {{"alpha", gone}});
    tweenTo(frame, instance(frame, self, "tutorialVisualAll"), 0.5, {{"scaleX", gone}, {"scaleY", gone}});
    flyOutArrow(frame, self, "tutorialLeftArrow", seconds);
    flyOutArrow(frame, self, "tutorialRightArrow", seconds);
    tweenTo(frame, instance(frame, self, "tutorialTextShadow"), seconds, {{"alpha", gone}});
    tweenTo(frame, instance(frame, self, "tutorial_sound_Settings"), seconds,
            {{"x", field(frame, self, "hiddenRight")}, {"alpha", gone}});
    // This tween alone carries the onComplete, so its length decides when the teardown begins:
    // closeSpeedTutorial seconds, 0.3 as frame5 sets it. Losing this tween would leave the player
    // on a closed screen.
    tweenTo(frame, instance(frame, self, "tutorialBkgd"), seconds,
            {{"alpha", intAtom(1)}, {"onComplete", method(frame, self, "moveToDesignatedFrameTutorials")}});
    return razuvez::undefinedAtom;
}

// The clip is looked up by its field, so it must be removed before the field is set to null.
// Clearing the field also drops the screen's own reference to the clip.
void dropClip(CompiledFrame& frame, Atom self, const char* name)
{
    frame.callProperty(frame.publicName("removeChild"), self, instance(frame, self, name));
    setField(frame, self, name, razuvez::nullObjectAtom);
}

// Runs when the closing animation ends. The listeners are removed before the remaining children
// because killAllEventsOfTutorialScreen still looks up the arrows and the back button. The jump
// comes last, so the next screen starts from an empty display list.
Atom moveToDesignatedFrameTutorials(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    dropClip(frame, self, "tutorialVisualAll");
    dropClip(frame, self, "tutorialDescriptionAll");
    run(frame, self, "killAllEventsOfTutorialScreen");
    // Removing index 0 shifts the others down and lowers numChildren, so the count is read afresh
    // each round and the loop ends when no child is left.
    while (frame.toInt32(field(frame, self, "numChildren")) > 0)
        frame.callProperty(frame.publicName("removeChildAt"), self, intAtom(0));
    frame.callProperty(frame.publicName("gotoAndStop"), self, field(frame, self, "gotoThisFrameFromTutorial"));
    return razuvez::undefinedAtom;
}

// The music tab keeps its listener: it leaves with the other children.
Atom killAllEventsOfTutorialScreen(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // The arrows' loops restart themselves from tween callbacks, so they would go on running after
    // the arrows have left the screen unless stopped here.
    callMethod(frame, instance(frame, self, "tutorialRightArrow"), "killAllTweens");
    callMethod(frame, instance(frame, self, "tutorialLeftArrow"), "killAllTweens");
    unlistenWith(frame, self, kBack);
    // Three of these rows listen on the stage, which outlives the screen. Left in place, they
    // could still answer presses and moves on the next screen.
    for (const Listener& listener : kPaging)
        unlistenWith(frame, self, listener);
    return razuvez::undefinedAtom;
}

// Starts the nested movie that zl_tutorialBack stops. The text clip is left alone.
Atom beginPlayingVideo(VmObject* receiver, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    callMethod(frame, field(frame, instance(frame, receiver->toAtom(), "tutorialVisualAll"), "induvidualMovies"),
               "play");
    return razuvez::undefinedAtom;
}

// The name is used twice, as the C++ function and as the ending of the method's index, so a
// function here must be spelled exactly like its script method.
#define VYR_TUTORIAL_METHOD(name) compiled<&name>(methods::TrelbowCuriovaApple_doc_MainTimeline_##name)

// Ties each function to its script method. The helpers have no row, being called directly from
// C++; a new script method needs one.
const GameBindings kTutorial{
    VYR_TUTORIAL_METHOD(frame5),
    VYR_TUTORIAL_METHOD(gotoNextTutorialRight),
    VYR_TUTORIAL_METHOD(gotoPrevTutorialLeft),
    VYR_TUTORIAL_METHOD(zl_AdvanceToNextVideo),
    VYR_TUTORIAL_METHOD(zl_AdvanceToPrevVideo),
    VYR_TUTORIAL_METHOD(checkArrowVisibility),
    VYR_TUTORIAL_METHOD(tutorial_UserInitiatesStageClick),
    VYR_TUTORIAL_METHOD(tutorial_UserSwipingOnStage),
    VYR_TUTORIAL_METHOD(tutorial_UserEndsStageClick),
    VYR_TUTORIAL_METHOD(clickToToggleTutorialMusic),
    VYR_TUTORIAL_METHOD(activateSoundTabTutorial),
    VYR_TUTORIAL_METHOD(deactivateSoundTabTutorial),
    VYR_TUTORIAL_METHOD(zl_tutorialBack),
    VYR_TUTORIAL_METHOD(reverseTutorialTweens),
    VYR_TUTORIAL_METHOD(moveToDesignatedFrameTutorials),
    VYR_TUTORIAL_METHOD(killAllEventsOfTutorialScreen),
    VYR_TUTORIAL_METHOD(beginPlayingVideo),
};

#undef VYR_TUTORIAL_METHOD

} // namespace

} // namespace vyr::game
