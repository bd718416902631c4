// The first-use hints: small pointers that fade in on the home and
// weapon-selection screens until the user does what each points at. A check
// keeps its pictures, listened objects and handlers as locals of one call,
// which its local functions share as their scope; a screen's teardown
// removes the hints still on show through their remove functions.

#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/timeline/ScriptSteps.h"
#include "vm/core/MethodEnv.h"
#include "vm/exec/ScopeChain.h"

namespace vyr::game {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// Hints are numbered from 1 to 4 throughout, while the tables are indexed from 0; each lookup by
// hint number subtracts one.
constexpr int32_t kHints = 4;
constexpr double kFadeInSeconds = 0.5;
// The swipe threshold is the stage's width divided by this: a stage 960 wide asks for more than
// 160 of travel.
constexpr int32_t kSwipeShareOfStage = 6;

// What a hint looks like and where it belongs. `label` is the frame label on which it may appear,
// and `anchor` names the main timeline's child above which its picture is laid.
struct Hint {
    const char* label;
    const char* artClass;
    double x;
    double y;
    const char* anchor;
    double fadeInDelay;
    // Traced when the hint closes for good; null: nothing.
    const char* closeTrace;
};
// The three weapon-selection hints come in one after another: with a fade of 0.5 seconds each,
// they are fully visible after 1, 1.25 and 1.5 seconds.
constexpr Hint kHintRows[kHints] = {
    {"home", "hint01Art", 899, 85, "gear_Settings", 1, nullptr},
    {"weaponSelect", "hint02Art", 976, 126, "viewTutorial", 0.5, "mySharedObject.data.hint02CheckedData = "},
    {"weaponSelect", "hint03Art", 526, 144, "viewTutorial", 0.75, "mySharedObject.data.hint03CheckedData = "},
    {"weaponSelect", "hint04Art", 512, 336, "viewTutorial", 1, "mySharedObject.data.hint04CheckedData = "},
};

// Where a listened object is found: a named field of the main timeline, the hint's own picture, or
// the stage, which sees touches wherever they land.
enum class Source { Field, Picture, Stage };
// Which of the hint's local functions handles the event. Close remembers the hint as done, Move
// only takes it down, and the touch roles feed the swipe tracker.
enum class Role { Close, Move, TouchBegin, TouchMove, TouchEnd };

// One listener to register. The same rows drive registration and removal, so a row added to the
// table is also cleaned up without further code.
struct HintListener {
    int32_t hint;
    Source source;
    const char* object;  // the main timeline's field, for Source::Field
    const char* type;    // a MouseEvent constant
    Role role;
};
// In the order a hint's set-up registers them: hint 4's swipe tracker on
// the stage, then each hint's close listeners, then its move listeners.
constexpr HintListener kListeners[] = {
    {1, Source::Field, "gear_Settings", "MOUSE_DOWN", Role::Close},
    {1, Source::Picture, nullptr, "MOUSE_DOWN", Role::Close},
    {1, Source::Field, "homeSelectTrelbow", "MOUSE_DOWN", Role::Move},
    {2, Source::Field, "viewTutorial", "MOUSE_DOWN", Role::Close},
    {2, Source::Picture, nullptr, "MOUSE_DOWN", Role::Close},
    {2, Source::Field, "selectionBack", "MOUSE_DOWN", Role::Move},
    {2, Source::Field, "selectionWeaponImgAll", "CLICK", Role::Move},
    {3, Source::Field, "gun_Title", "MOUSE_DOWN", Role::Close},
    {3, Source::Picture, nullptr, "CLICK", Role::Close},
    {3, Source::Field, "selectionBack", "MOUSE_DOWN", Role::Move},
    {3, Source::Field, "viewTutorial", "MOUSE_DOWN", Role::Move},
    {3, Source::Field, "selectionWeaponImgAll", "CLICK", Role::Move},
    {4, Source::Stage, nullptr, "MOUSE_DOWN", Role::TouchBegin},
    {4, Source::Stage, nullptr, "MOUSE_MOVE", Role::TouchMove},
    {4, Source::Stage, nullptr, "MOUSE_UP", Role::TouchEnd},
    {4, Source::Field, "selecitonLeftArrow", "MOUSE_DOWN", Role::Close},
    {4, Source::Field, "selecitonRightArrow", "MOUSE_DOWN", Role::Close},
    {4, Source::Picture, nullptr, "CLICK", Role::Close},
    {4, Source::Field, "selectionBack", "MOUSE_DOWN", Role::Move},
    {4, Source::Field, "viewTutorial", "MOUSE_DOWN", Role::Move},
    {4, Source::Field, "selectionWeaponImgAll", "CLICK", Role::Move},
};

// The locals of one check that belong to one hint, and its store key and
// field; names stay literals, as the frame keeps them by their address.
struct HintNames {
    const char* close;
    const char* move;
    const char* remove;
    const char* picture;
    const char* indexAbove;
    // The objects the shown hint listens to, kept so that its removal
    // reaches them after their screen has gone; null once removed.
    const char* targets;
    // A field of the main timeline that isWanted fills from the store. rememberClosed writes the
    // store alone, so after a close this field keeps the earlier value until the next check.
    const char* checkedField;
    const char* storeKey;
};
// These names tie a hint's steps together: makeFunctions and showPicture store under them what
// registerListeners and remove later look up.
constexpr HintNames kNames[kHints] = {
    {"hint01Close", "hint01Move", "hint01Remove", "stage_hint01Art", "hint01ArtIndexAbove", "hint01Targets",
     "hint01Checked", "hint01CheckedData"},
    {"hint02Close", "hint02Move", "hint02Remove", "stage_hint02Art", "hint02ArtIndexAbove", "hint02Targets",
     "hint02Checked", "hint02CheckedData"},
    {"hint03Close", "hint03Move", "hint03Remove", "stage_hint03Art", "hint03ArtIndexAbove", "hint03Targets",
     "hint03Checked", "hint03CheckedData"},
    {"hint04Close", "hint04Move", "hint04Remove", "stage_hint04Art", "hint04ArtIndexAbove", "hint04Targets",
     "hint04Checked", "hint04CheckedData"},
};

const HintNames& namesOf(int32_t hint) { return kNames[hint - 1]; }

// The touch roles ignore the hint number because hint 4 alone has rows with them; a second swipe
// hint would need names of its own here.
const char* handlerName(int32_t hint, Role role)
{
    switch (role) {
    case Role::Close: return namesOf(hint).close;
    case Role::Move: return namesOf(hint).move;
    case Role::TouchBegin: return "hint04TouchBegin";
    case Role::TouchMove: return "hint04TouchMove";
    case Role::TouchEnd: return "hint04TouchEnd";
    }
    return nullptr;
}

Atom get(CompiledFrame& frame, Atom locals, const char* name) { return field(frame, locals, name); }
void put(CompiledFrame& frame, Atom locals, const char* name, Atom value) { setField(frame, locals, name, value); }

// The check's locals: the last scope of a local function.
Atom localsOf(MethodEnv* env)
{
    // makeFunctions pushes the locals as the innermost scope before it creates a function, so they
    // are the last entry of the chain the function captured. An extra scope pushed in between
    // would break this.
    const razuvez::ScopeChain* scopes = env->scope();
    return scopes->value(scopes->size() - 1);
}

Atom mainOf(CompiledFrame& frame, Atom locals) { return field(frame, locals, "main"); }

Atom storeData(CompiledFrame& frame, Atom main) { return field(frame, field(frame, main, "mySharedObject"), "data"); }

const char* storeKey(int32_t hint) { return namesOf(hint).storeKey; }

Atom mouseEventType(CompiledFrame& frame, const char* type)
{
    return field(frame, definition(frame, "zephyl.events", "MouseEvent"), type);
}

// Looks the object up as it is at the moment of registration. The picture must already be in the
// locals by then, which is why showPicture runs before registerListeners.
Atom sourceOf(CompiledFrame& frame, Atom locals, const HintListener& listener)
{
    switch (listener.source) {
    case Source::Field: return field(frame, mainOf(frame, locals), listener.object);
    case Source::Picture: return get(frame, locals, namesOf(listener.hint).picture);
    case Source::Stage: return field(frame, mainOf(frame, locals), "stage");
    }
    return razuvez::nullObjectAtom;
}

void registerListeners(CompiledFrame& frame, Atom locals, int32_t hint)
{
    // Runs parallel to the hint's rows in kListeners: one entry per listener, repeats included.
    // Hint 4 gets nine entries, of which the first three are all the stage.
    const Atom targets = frame.construct(definition(frame, "", "Array"));
    for (const HintListener& listener : kListeners) {
        if (listener.hint != hint)
            continue;
        const Atom target = sourceOf(frame, locals, listener);
        frame.callProperty(frame.publicName("addEventListener"), target, mouseEventType(frame, listener.type),
                           get(frame, locals, handlerName(hint, listener.role)), razuvez::falseAtom,
                           razuvez::intAtom(0), razuvez::falseAtom);
        frame.callProperty(frame.publicName("push"), targets, target);
    }
    // Storing the array also marks the hint as shown, since remove does nothing while this local
    // is null or undefined.
    put(frame, locals, namesOf(hint).targets, targets);
}

void unregisterListeners(CompiledFrame& frame, Atom locals, int32_t hint, Atom targets)
{
    for (const HintListener& listener : kListeners) {
        if (listener.hint != hint)
            continue;
        // Takes the targets off in the order they were pushed, so each row meets the object it was
        // registered on. The objects are not looked up again through the timeline's fields, which
        // may no longer hold them.
        const Atom target = frame.callProperty(frame.publicName("shift"), targets);
        // Removal has to name the same event type and the same function object as registration;
        // both are found again through the row and the unchanged locals.
        frame.callProperty(frame.publicName("removeEventListener"), target, mouseEventType(frame, listener.type),
                           get(frame, locals, handlerName(hint, listener.role)), razuvez::falseAtom);
    }
}

// ---- The local functions ---------------------------------------------------------------

// Closed for good: remembered in the store at once.
void rememberClosed(CompiledFrame& frame, Atom main, int32_t hint)
{
    const Atom data = storeData(frame, main);
    setField(frame, data, storeKey(hint), razuvez::trueAtom);
    // Flushed right away, so the hint stays closed at later checks even if the program ends soon
    // after.
    frame.callProperty(frame.publicName("flush"), field(frame, main, "mySharedObject"));
    if (const char* line = kHintRows[hint - 1].closeTrace)
        trace(frame, joined(frame, line, field(frame, data, storeKey(hint))));
}

void callRemove(CompiledFrame& frame, Atom locals, int32_t hint)
{
    // Calls the script function kept in the locals rather than the C++ template, so that it runs
    // with an environment whose scope holds these locals.
    frame.call(get(frame, locals, namesOf(hint).remove), razuvez::nullObjectAtom);
}

// The hint number is a template argument because each script method is bound to a C++ function of
// its own, and a handler receives nothing else that would tell it its hint.
template <int32_t kHint>
Atom close(Atom, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom locals = localsOf(env);
    rememberClosed(frame, mainOf(frame, locals), kHint);
    callRemove(frame, locals, kHint);
    return razuvez::undefinedAtom;
}

// Moved away for this visit only; the end of a swipe that lands on a
// listened object is no reason.
template <int32_t kHint>
Atom move(Atom, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom locals = localsOf(env);
    // Hint 1 belongs to the home screen and skips the test. For the others a swipe in progress
    // leaves the hint up. As the store is not touched in this function, a hint that is moved away
    // returns at the next check on its screen.
    if (kHint > 1 && frame.toBoolean(field(frame, mainOf(frame, locals), "userIsSwiping")))
        return razuvez::undefinedAtom;
    callRemove(frame, locals, kHint);
    return razuvez::undefinedAtom;
}

void forgetShown(CompiledFrame& frame, Atom main, Atom removal)
{
    const Atom shown = field(frame, main, "shownHintRemovals");
    if (razuvez::isNullOrUndefined(shown))
        return;
    const Atom at = frame.callProperty(frame.publicName("indexOf"), shown, removal);
    // The test matters because splice counts a negative position from the end: with -1 it would
    // drop the last entry, another hint's removal.
    if (frame.toInt32(at) >= 0)
        frame.callProperty(frame.publicName("splice"), shown, at, razuvez::intAtom(1));
}

// Runs once per shown hint, whoever calls it first: a handler of the hint or
// the teardown of its screen, whose children may already be gone.
template <int32_t kHint>
Atom remove(Atom, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom locals = localsOf(env);
    const Atom targets = get(frame, locals, namesOf(kHint).targets);
    // Null here means that the hint is already down. One tap can reach more than one handler, and
    // the screen's teardown may follow a close, so later calls must end here.
    if (razuvez::isNullOrUndefined(targets))
        return razuvez::undefinedAtom;
    const Atom main = mainOf(frame, locals);
    if (kHint == 3)
        trace(frame, joined(frame, "userIsSwiping = ", field(frame, main, "userIsSwiping")));
    if (kHint == 4)
        trace(frame, text(frame, "removing listeners"));
    const Atom picture = get(frame, locals, namesOf(kHint).picture);
    // removeChild raises an error for an object that is not a child, and the timeline may already
    // have dropped the picture. The listeners below are removed in either case.
    if (field(frame, picture, "parent") == main)
        frame.callProperty(frame.publicName("removeChild"), main, picture);
    unregisterListeners(frame, locals, kHint, targets);
    if (kHint == 4)
        put(frame, locals, "initialFingerX", razuvez::nullObjectAtom);
    // Cleared after unregisterListeners has used up the array; from now on a further call of this
    // function returns at its first test.
    put(frame, locals, namesOf(kHint).targets, razuvez::nullObjectAtom);
    // Takes this function off the timeline's list, so that the screen's teardown does not call it
    // again for a hint the user has already closed.
    forgetShown(frame, main, get(frame, locals, namesOf(kHint).remove));
    return razuvez::undefinedAtom;
}

Atom touchBegin(Atom, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    put(frame, localsOf(env), "initialFingerX", field(frame, valueOf(event), "stageX"));
    return razuvez::undefinedAtom;
}

Atom touchEnd(Atom, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Null stands for "no touch in progress"; touchMove ignores moves until the next touchBegin
    // sets a position.
    put(frame, localsOf(env), "initialFingerX", razuvez::nullObjectAtom);
    return razuvez::undefinedAtom;
}

// Right of where the touch began, or left of where the selection screen
// last placed its own origin, by more than the threshold.
bool isSwipe(CompiledFrame& frame, Atom locals, Atom main, double stageX)
{
    const double threshold = frame.toNumber(get(frame, locals, "swipeXthreshold"));
    const double startX = frame.toNumber(get(frame, locals, "initialFingerX"));
    const double screenOriginX = frame.toNumber(field(frame, main, "initialUserFingerLocationX"));
    // Both comparisons are strict. With a threshold of 160, a touch begun at 300 becomes a swipe
    // to the right beyond 460, not at 460; with the screen's origin at 500, the left side starts
    // below 340.
    return startX + threshold < stageX || stageX < screenOriginX - threshold;
}

Atom touchMove(Atom, VmObject* event, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom locals = localsOf(env);
    const Atom main = mainOf(frame, locals);
    // The tracker listens on the stage and so hears moves that have nothing to do with the hint.
    // They count only on the weapon-selection screen, with a touch in progress and while no name
    // is being edited.
    if (!equalsText(frame, field(frame, main, "currentFrameLabel"), "weaponSelect")
        || razuvez::isNullOrUndefined(get(frame, locals, "initialFingerX"))
        || frame.toBoolean(field(frame, main, "userInteractingWithGunName")))
        return razuvez::undefinedAtom;
    if (!isSwipe(frame, locals, main, frame.toNumber(field(frame, valueOf(event), "stageX"))))
        return razuvez::undefinedAtom;
    // A swipe is what this hint points at, so it closes the hint for good, just as a tap on one of
    // its arrows does.
    rememberClosed(frame, main, 4);
    callRemove(frame, locals, 4);
    return razuvez::undefinedAtom;
}

// ---- The check ---------------------------------------------------------------------------

constexpr int32_t kCloseMethods[kHints] = {
    methods::TrelbowCuriovaApple_doc_MainTimeline_closure_hint01Close,
    methods::TrelbowCuriovaApple_doc_MainTimeline_closure_hint02Close,
    methods::TrelbowCuriovaApple_doc_MainTimeline_closure_hint03Close,
    methods::TrelbowCuriovaApple_doc_MainTimeline_closure_hint04Close,
};
// Indexed by hint number minus one, like the tables before and after it. Each entry must be the
// method that kFirstUseHints binds to the template of the same hint number.
constexpr int32_t kMoveMethods[kHints] = {
    methods::TrelbowCuriovaApple_doc_MainTimeline_closure_hint01Move,
    methods::TrelbowCuriovaApple_doc_MainTimeline_closure_hint02Move,
    methods::TrelbowCuriovaApple_doc_MainTimeline_closure_hint03Move,
    methods::TrelbowCuriovaApple_doc_MainTimeline_closure_hint04Move,
};
constexpr int32_t kRemoveMethods[kHints] = {
    methods::TrelbowCuriovaApple_doc_MainTimeline_closure_hint01Remove,
    methods::TrelbowCuriovaApple_doc_MainTimeline_closure_hint02Remove,
    methods::TrelbowCuriovaApple_doc_MainTimeline_closure_hint03Remove,
    methods::TrelbowCuriovaApple_doc_MainTimeline_closure_hint04Remove,
};

void makeFunctions(CompiledFrame& frame, Atom locals, int32_t hint)
{
    // The functions capture the scope chain as it is when they are created, so the locals must be
    // pushed first. The matching pop at the end keeps them out of whatever the caller creates
    // next.
    frame.pushScope(locals);
    put(frame, locals, namesOf(hint).close, frame.newFunction(kCloseMethods[hint - 1]));
    put(frame, locals, namesOf(hint).move, frame.newFunction(kMoveMethods[hint - 1]));
    put(frame, locals, namesOf(hint).remove, frame.newFunction(kRemoveMethods[hint - 1]));
    // The touch handlers must exist before registerListeners reads them from the locals; hint 4
    // alone has rows that ask for them.
    if (hint == 4) {
        put(frame, locals, "hint04TouchBegin",
            frame.newFunction(methods::TrelbowCuriovaApple_doc_MainTimeline_closure_hint04TouchBegin));
        put(frame, locals, "hint04TouchMove",
            frame.newFunction(methods::TrelbowCuriovaApple_doc_MainTimeline_closure_hint04TouchMove));
        put(frame, locals, "hint04TouchEnd",
            frame.newFunction(methods::TrelbowCuriovaApple_doc_MainTimeline_closure_hint04TouchEnd));
    }
    frame.popScope();
}

// The picture lies directly above its anchor, under all that was above it,
// and fades in after the hint's delay.
void showPicture(CompiledFrame& frame, Atom self, Atom locals, int32_t hint)
{
    const Hint& row = kHintRows[hint - 1];
    const Atom picture = frame.construct(definition(frame, "", row.artClass));
    put(frame, locals, namesOf(hint).picture, picture);
    // Read before the picture is added. addChild puts the picture on top, and setChildIndex then
    // moves it down: with the anchor at 7 the picture goes to 8, and what lay at 8 moves up to 9.
    const Atom anchorIndex = frame.callProperty(frame.publicName("getChildIndex"), self, field(frame, self, row.anchor));
    put(frame, locals, namesOf(hint).indexAbove, anchorIndex);
    frame.callProperty(frame.publicName("addChild"), self, picture);
    frame.callProperty(frame.publicName("setChildIndex"), self, picture,
                       razuvez::intAtom(frame.toInt32(anchorIndex) + 1));
    setField(frame, picture, "x", frame.toAtom(row.x));
    setField(frame, picture, "y", frame.toAtom(row.y));
    // Transparent from the start, as the tween waits out its delay first; otherwise the picture
    // would stand fully visible until the fade began.
    setField(frame, picture, "alpha", razuvez::intAtom(0));
    frame.callProperty(frame.publicName("to"), definition(frame, "com.glidekit", "BasicTween"), picture,
                       frame.toAtom(kFadeInSeconds),
                       frame.newObject({{"alpha", razuvez::intAtom(1)}, {"delay", frame.toAtom(row.fadeInDelay)}}));
}

void trackSwipes(CompiledFrame& frame, Atom self, Atom locals)
{
    put(frame, locals, "initialFingerX", razuvez::nullObjectAtom);
    const double stageWidth = frame.toNumber(field(frame, field(frame, self, "stage"), "stageWidth"));
    // Computed once per check from the stage's width at that time, and kept in the locals for
    // isSwipe.
    put(frame, locals, "swipeXthreshold", frame.toAtom(stageWidth / kSwipeShareOfStage));
}

void keepShown(CompiledFrame& frame, Atom self, Atom locals, int32_t hint)
{
    // The list is made when the first hint is shown and lives on the main timeline, not in the
    // locals, so that removeShownHints can reach hints from any earlier check.
    if (razuvez::isNullOrUndefined(field(frame, self, "shownHintRemovals")))
        setField(frame, self, "shownHintRemovals", frame.construct(definition(frame, "", "Array")));
    frame.callProperty(frame.publicName("push"), field(frame, self, "shownHintRemovals"),
                       get(frame, locals, namesOf(hint).remove));
}

bool isWanted(CompiledFrame& frame, Atom self, int32_t hint)
{
    // The label is tested first, so a check on another screen leaves the hint's checked field as
    // it was.
    if (!equalsText(frame, field(frame, self, "currentFrameLabel"), kHintRows[hint - 1].label))
        return false;
    // A key that was never written reads as undefined and converts to false, so a hint not yet
    // closed is wanted.
    const bool checked = frame.toBoolean(field(frame, storeData(frame, self), storeKey(hint)));
    setField(frame, self, namesOf(hint).checkedField, frame.toAtom(checked));
    return !checked;
}

// The order matters: the functions and the picture must be in the locals before registerListeners
// looks them up, and the swipe state is set before the first move can arrive. The removal is
// listed last, once there is something to remove.
void showHint(CompiledFrame& frame, Atom self, Atom locals, int32_t hint)
{
    makeFunctions(frame, locals, hint);
    showPicture(frame, self, locals, hint);
    if (hint == 4)
        trackSwipes(frame, self, locals);
    registerListeners(frame, locals, hint);
    keepShown(frame, self, locals, hint);
}

Atom checkIfHintIsNeeded(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // A fresh object for each check, shared by all hints it shows. Functions from an earlier check
    // keep their own object, so a new check does not overwrite the pictures and targets they still
    // need.
    const Atom locals = frame.newObject({{"main", self}});
    for (int32_t hint = 1; hint <= kHints; ++hint)
        if (isWanted(frame, self, hint))
            showHint(frame, self, locals, hint);
    return razuvez::undefinedAtom;
}

// A screen that goes takes its hints with it, listeners and all.
Atom removeShownHints(VmObject* receiver, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    const Atom shown = field(frame, self, "shownHintRemovals");
    if (razuvez::isNullOrUndefined(shown))
        return razuvez::undefinedAtom;
    // concat without arguments copies the list. Each removal splices itself out of the original
    // through forgetShown, and the copy keeps those changes from disturbing the loop.
    const Atom removals = frame.callProperty(frame.publicName("concat"), shown);
    // Every function is taken off the copy before it is called, so the loop ends even when a
    // removal finds its hint already down and returns early.
    while (frame.toInt32(field(frame, removals, "length")) > 0)
        frame.call(frame.callProperty(frame.publicName("shift"), removals), razuvez::nullObjectAtom);
    return razuvez::undefinedAtom;
}

#define VYR_MAIN_METHOD(name) methods::TrelbowCuriovaApple_doc_MainTimeline_##name
// Binds the three functions each hint has, pasting the number into both the template argument and
// the method's name. The trailing comma is part of the macro, so its uses in the table stand
// without one.
#define VYR_HINT_FUNCTIONS(n)                                                                  \
    compiled<&close<n>>(VYR_MAIN_METHOD(closure_hint0##n##Close)),                             \
        compiled<&move<n>>(VYR_MAIN_METHOD(closure_hint0##n##Move)),                           \
        compiled<&remove<n>>(VYR_MAIN_METHOD(closure_hint0##n##Remove)),

// Every method index that makeFunctions passes to newFunction has its C++ function bound here; a
// new local function needs an entry in both places.
const GameBindings kFirstUseHints{
    compiled<&checkIfHintIsNeeded>(VYR_MAIN_METHOD(checkIfHintIsNeeded)),
    compiled<&removeShownHints>(VYR_MAIN_METHOD(removeShownHints)),
    VYR_HINT_FUNCTIONS(1)
    VYR_HINT_FUNCTIONS(2)
    VYR_HINT_FUNCTIONS(3)
    VYR_HINT_FUNCTIONS(4)
    compiled<&touchBegin>(VYR_MAIN_METHOD(closure_hint04TouchBegin)),
    compiled<&touchMove>(VYR_MAIN_METHOD(closure_hint04TouchMove)),
    compiled<&touchEnd>(VYR_MAIN_METHOD(closure_hint04TouchEnd)),
};

#undef VYR_HINT_FUNCTIONS
#undef VYR_MAIN_METHOD

} // namespace

} // namespace vyr::game
