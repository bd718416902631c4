// The document class: its constructor and the start-up frames. Frame 1 sets
// the stage up, opens the store and reads the user's choices; frame 2 is the
// loading screen, which stops and hands over to "home" at the launch
// interval's first call. Home is game/timeline/MainTimelineHome.cpp, the
// selection screen of frame 4 game/timeline/MainTimelineSelection.cpp, the
// tutorials of frame 5 game/timeline/MainTimelineTutorial.cpp and the weapon
// frames 6 to 11 game/timeline/WeaponFrames.cpp.

#include <algorithm>
#include <cstdio>
#include <string>

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/timeline/ScriptSteps.h"
#include "vm/abc/Traits.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotHelpers.h"

namespace vyr::game {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::intAtom;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// Sets both the size of the argument array and the range of names looked up, frame1 to frame11. It
// has to change together with the number of frame methods on the timeline.
constexpr int32_t kFrameScripts = 11;
// Frame 1 copies this into maxFPSLimit, and setUpStage takes the stage's frame rate from that
// field, not from here.
constexpr int32_t kMaxFramesPerSecond = 60;
// Shorter than the panels' slide: at 2500 of 3000 milliseconds, an even slide has covered 125 of
// its 150 pixels when the first launch call falls due.
constexpr int32_t kLaunchDelayMilliseconds = 2500;
// The loading panels slide apart by this many pixels each, over three seconds.
constexpr double kLoadingPanelTravel = 150;
// In seconds, as the tween takes it, while the launch delay above is in milliseconds.
constexpr double kLoadingSeconds = 3;
// The name identifies the saved store. Under another name a different store would be opened, and
// the choices saved under this one would not be found.
constexpr const char* kStoreName = "trelbowCuriova";
// The store's keys of the four first-use hints, and the fields they fill.
constexpr const char* kHintKeys[][2] = {{"hint01CheckedData", "hint01Checked"},
                                        {"hint02CheckedData", "hint02Checked"},
                                        {"hint03CheckedData", "hint03Checked"},
                                        {"hint04CheckedData", "hint04Checked"}};
// The weapon numbers the free gun of the day picks from.
constexpr int32_t kPreviewWeapons[] = {2, 3, 4, 5, 6, 8, 9, 11, 12, 13, 15, 16, 17, 18};
// No advert service is used: the unit is a placeholder that reaches nothing.
constexpr const char* kInterstitialAdUnit = "interstitial-unit-placeholder";

// Every frame script is a method frameN of the receiver.
Atom frameScript(CompiledFrame& frame, Atom self, int32_t frameNumber)
{
    return method(frame, self, ("frame" + std::to_string(frameNumber)).c_str());
}

// Registers all the frame scripts in one addFrameScript call, including those whose bodies are
// bound outside this table.
void registerFrameScripts(CompiledFrame& frame, Atom self)
{
    // The receiver and eleven pairs make 23 slots.
    Atom argv[1 + 2 * kFrameScripts] = {self};
    for (int32_t index = 0; index < kFrameScripts; ++index) {
        // Pairs start at the odd slots: index 0 and frame1 go to slots 1 and 2, index 10 and
        // frame11 to slots 21 and 22, the last of the array.
        argv[1 + 2 * index] = intAtom(index);
        argv[2 + 2 * index] = frameScript(frame, self, index + 1);
    }
    const razuvez::Multiname addFrameScript = frame.publicName("addFrameScript");
    // The count includes the receiver in slot 0.
    razuvez::aotCallProperty(frame.link(), &addFrameScript, 1 + 2 * kFrameScripts, argv);
}

Atom constructMainTimeline(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    // Number fields start as NaN, as the declarations' types want.
    env->method()->declaringTraits()->initSlotDefaults(receiver, env->toplevel());
    const Atom self = receiver->toAtom();
    // The slot defaults are filled in before this call. Filling them afterwards would wipe out
    // anything set in those fields while the base constructor ran.
    coreplayer::api::constructSuper(env, self, {});
    registerFrameScripts(frame, self);
    return razuvez::undefinedAtom;
}

Atom stageOf(CompiledFrame& frame, Atom self) { return field(frame, self, "stage"); }

// Runs in frame 1 and again in frame 2, each time setting the same values. It reads maxFPSLimit,
// so that field must be set before the first call.
void setUpStage(CompiledFrame& frame, Atom self)
{
    const Atom stage = stageOf(frame, self);
    const Atom aspectRatios = definition(frame, "zephyl.display", "StageAspectRatio");
    frame.callProperty(frame.publicName("setAspectRatio"), stage, field(frame, aspectRatios, "LANDSCAPE"));
    setField(frame, stage, "frameRate", field(frame, self, "maxFPSLimit"));
}

// A store that cannot be opened or written is kept in memory for the run:
// start-up goes on with it, each failure told once, here.
void openStore(CompiledFrame& frame, Atom self)
{
    const Atom sharedObjects = definition(frame, "zephyl.net", "SharedObject");
    guarded(frame, "the store could not be opened: ", [&] {
        // The assignment is inside the guard together with getLocal: if opening fails, the field
        // is not written, and the test below sees that there is no store.
        setField(frame, self, "mySharedObject",
                 frame.callProperty(frame.publicName("getLocal"), sharedObjects, text(frame, kStoreName)));
    });
    // Covers a failed opening as well as an empty result, so that later reads through the store's
    // data have an object to start from.
    if (razuvez::isNullOrUndefined(field(frame, self, "mySharedObject")))
        setField(frame, self, "mySharedObject", frame.construct(sharedObjects));
    // Set on the SharedObject class itself, not on the one store opened above.
    setField(frame, sharedObjects, "preventBackup", razuvez::trueAtom);
    // Comes after the fallback, so there is an object to flush in either case. It has a guard of
    // its own, so a failed write does not stop the rest of frame 1.
    guarded(frame, "the store keeps its data in memory only: ", [&] {
        frame.callProperty(frame.publicName("flush"), field(frame, self, "mySharedObject"));
    });
}

// The saved values lie one level down, in the store's data object. A key that was never saved
// reads as undefined, which callers must allow for; openStore has to run first.
Atom stored(CompiledFrame& frame, Atom self, const char* key)
{
    return field(frame, field(frame, field(frame, self, "mySharedObject"), "data"), key);
}

void setEditionAndLimits(CompiledFrame& frame, Atom self)
{
    // The carousel's stepWeapons reads this flag: while it is false, a step ends at the
    // neighbouring picture without scrolling on to an offered one.
    setField(frame, self, "adVersion", razuvez::falseAtom);
    setField(frame, self, "systemVersion", intAtom(1));
    setField(frame, self, "defaultYForWarningSymbol", intAtom(540));
}

Atom applicationObject(CompiledFrame& frame)
{
    return field(frame, definition(frame, "zephyl.desktop", "NativeApplication"), "nativeApplication");
}

// The fixed arguments are the capture flag, off, and the priority, 0. With weak true, the
// registration alone does not keep the listener from being collected; with false it does.
void listen(CompiledFrame& frame, Atom target, Atom type, Atom listener, bool weak)
{
    frame.callProperty(frame.publicName("addEventListener"), target, type, listener, razuvez::falseAtom, intAtom(0),
                       frame.toAtom(weak));
}

// The device's back key reaches the application object before any screen.
void listenToTheBackKey(CompiledFrame& frame, Atom self)
{
    listen(frame, applicationObject(frame), field(frame, definition(frame, "zephyl.events", "KeyboardEvent"), "KEY_DOWN"),
           method(frame, self, "onBackKeyDown"), true);
}

void prepareFreeGun(CompiledFrame& frame, Atom self)
{
    const Atom arrayClass = definition(frame, "", "Array");
    const Atom weapons = frame.construct(arrayClass);
    // These numbers and the carousel's kAlwaysOffered (1, 7, 10, 14, 19) have none in common and
    // together fill 1 to 19, so a change to one list calls for a look at the other. The gaps mean
    // that position and number differ: position 5 holds 8.
    for (int32_t weapon : kPreviewWeapons)
        frame.callProperty(frame.publicName("push"), weapons, intAtom(weapon));
    setField(frame, self, "allPossiblePreviewWeapons", weapons);
    const Atom dateClass = definition(frame, "", "Date");
    // Both fields start at the present time, but as two separate objects, so that changing one
    // date in place leaves the other alone.
    setField(frame, self, "freeGunCurrentDate", frame.construct(dateClass));
    setField(frame, self, "freeGunRollOverDate", frame.construct(dateClass));
    setField(frame, self, "userTryingNewFreeGun", intAtom(0));
    setField(frame, self, "showcaseFreeWeapon", razuvez::falseAtom);
}

// The music fades go through the sound transform of the theme's channel.
void activateVolumePlugin(CompiledFrame& frame)
{
    // The plugins go to activate as an array, even for one, and the array holds the class itself,
    // not an instance.
    const Atom plugins = frame.construct(definition(frame, "", "Array"));
    frame.callProperty(frame.publicName("push"), plugins, definition(frame, "com.glidekit.plugins", "VolumePlugin"));
    frame.callProperty(frame.publicName("activate"), definition(frame, "com.glidekit.plugins", "TweenPlugin"),
                       plugins);
}

// The left and right positions mirror each other about x = 512: 58.5 + 965.5 and -64 + 1088 both
// give 1024. Each hidden position lies 122.5 beyond its visible one, so moving a single value
// makes the two sides uneven.
void setScreenEdges(CompiledFrame& frame, Atom self)
{
    setField(frame, self, "visibleRight", frame.toAtom(965.5));
    setField(frame, self, "hiddenRight", intAtom(1088));
    setField(frame, self, "visibleLeft", frame.toAtom(58.5));
    setField(frame, self, "hiddenLeft", intAtom(-64));
    setField(frame, self, "dimGearTransparency", frame.toAtom(0.2));
    setField(frame, self, "maxSmokePuffsShells", intAtom(10));
    setField(frame, self, "maxBulletsSpawned", intAtom(4));
}

void prepareMusic(CompiledFrame& frame, Atom self)
{
    // Nothing is played yet, so musicIsPlaying is false below. The fresh channel keeps the field
    // from being null before a sound has supplied one.
    setField(frame, self, "musicChannel1", frame.construct(definition(frame, "zephyl.media", "SoundChannel")));
    setField(frame, self, "homeThemeMusic", frame.construct(definition(frame, "", "homeMusicTheme")));
    setField(frame, self, "musicIsPlaying", razuvez::falseAtom);
}

void readChoices(CompiledFrame& frame, Atom self)
{
    const Atom music = stored(frame, self, "playHomeMusicData");
    // A saved value is kept as it is if it counts as true, otherwise the choice is 1. A saved 2
    // stays 2, while a missing value and a saved 0 both become 1, so 0 cannot stand for a choice
    // of its own.
    setField(frame, self, "playHomeMusic", frame.toBoolean(music) ? music : intAtom(1));
    // The hints are reduced to plain Booleans, so a key missing on a first run gives false.
    for (const auto& hint : kHintKeys)
        setField(frame, self, hint[1], frame.toAtom(frame.toBoolean(stored(frame, self, hint[0]))));
}

Atom frame1(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    // Must come before setUpStage, which reads this field for the frame rate.
    setField(frame, self, "maxFPSLimit", intAtom(kMaxFramesPerSecond));
    setUpStage(frame, self);
    setField(frame, definition(frame, "zephyl.ui", "Multitouch"), "inputMode",
             field(frame, definition(frame, "zephyl.ui", "MultitouchInputMode"), "TOUCH_POINT"));
    // Must come before readChoices at the end of this frame, which reads through the store set
    // here.
    openStore(frame, self);
    setEditionAndLimits(frame, self);
    listenToTheBackKey(frame, self);
    prepareFreeGun(frame, self);
    activateVolumePlugin(frame);
    setScreenEdges(frame, self);
    prepareMusic(frame, self);
    readChoices(frame, self);
    return razuvez::undefinedAtom;
}

// Only gives the fields their starting values; nothing is requested or shown here.
void prepareAdverts(CompiledFrame& frame, Atom self)
{
    setField(frame, self, "adMobReceived", razuvez::falseAtom);
    setField(frame, self, "canDisplayAdMob", razuvez::falseAtom);
    setField(frame, self, "showLoadedAd", razuvez::trueAtom);
    setField(frame, self, "delayCallForRefresh", intAtom(10));
    setField(frame, self, "userHadManuallyClosedAd", razuvez::falseAtom);
}

// The screen's sides in pixels, the longer one as the width: the game is
// played held sideways, however the device counts its sides.
void measureScreen(CompiledFrame& frame, Atom self)
{
    const Atom capabilities = definition(frame, "zephyl.system", "Capabilities");
    const double x = frame.toNumber(field(frame, capabilities, "screenResolutionX"));
    const double y = frame.toNumber(field(frame, capabilities, "screenResolutionY"));
    // A device that reports 640 by 1136 gets width 1136 and height 640, the same as one that
    // reports 1136 by 640.
    setField(frame, self, "screenWidth", intAtom(razuvez::VmCore::doubleToInt32(std::max(x, y))));
    setField(frame, self, "screenHeight", intAtom(razuvez::VmCore::doubleToInt32(std::min(x, y))));
}

void keepTheDeviceAwake(CompiledFrame& frame)
{
    // The mode belongs to the application object, not to this frame, so it stays in force after
    // the loading screen until something sets it again.
    setField(frame, applicationObject(frame), "systemIdleMode",
             field(frame, definition(frame, "zephyl.desktop", "SystemIdleMode"), "KEEP_AWAKE"));
}

void startLaunchInterval(CompiledFrame& frame, Atom self)
{
    setField(frame, self, "delayFunctionActive", razuvez::trueAtom);
    // setInterval repeats, so calls fall due after 2500 milliseconds, 5000 and so on, not just
    // once. It is a plain function and not a method, which is why the receiver is null.
    frame.call(definition(frame, "zephyl.utils", "setInterval"), razuvez::nullObjectAtom,
               method(frame, self, "delayBeforeProperLaunch"), intAtom(kLaunchDelayMilliseconds));
}

// The panel moves sideways by the distance over the loading time, evenly.
void slidePanel(CompiledFrame& frame, Atom self, const char* panel, double distance)
{
    const Atom clip = field(frame, self, panel);
    const Atom linear = field(frame, definition(frame, "com.glidekit.easing", "Linear"), "easeNone");
    // The target is worked out from where the panel is now: a panel at x = 200 with distance -150
    // ends at 50. A second call during the slide would start from the position reached and carry
    // the panel further than intended.
    const Atom vars =
        frame.newObject({{"x", frame.toAtom(frame.toNumber(field(frame, clip, "x")) + distance)}, {"ease", linear}});
    frame.callProperty(frame.publicName("to"), definition(frame, "com.glidekit", "BasicTween"), clip,
                       frame.toAtom(kLoadingSeconds), vars);
}

void listenToTheStage(CompiledFrame& frame, Atom self)
{
    const Atom stage = stageOf(frame, self);
    const Atom events = definition(frame, "zephyl.events", "Event");
    const Atom orientationEvents = definition(frame, "zephyl.events", "StageOrientationEvent");
    // The activation listeners are weak and the orientation listeners below are strong, so the
    // latter keep the timeline reachable from the stage as long as they are registered.
    listen(frame, stage, field(frame, events, "ACTIVATE"), method(frame, self, "stage_activateZephylHandler"), true);
    listen(frame, stage, field(frame, events, "DEACTIVATE"), method(frame, self, "stage_deactivateZephylHandler"),
           true);
    listen(frame, stage, field(frame, orientationEvents, "ORIENTATION_CHANGING"),
           method(frame, self, "onOrientationChanging"), false);
    listen(frame, stage, field(frame, orientationEvents, "ORIENTATION_CHANGE"),
           method(frame, self, "onOrientationChange"), false);
}

Atom frame2(razuvez::VmObject* receiver, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom self = receiver->toAtom();
    prepareAdverts(frame, self);
    measureScreen(frame, self);
    setField(frame, self, "adHeight", intAtom(101));
    setField(frame, self, "interstitialAdIdiOS", text(frame, kInterstitialAdUnit));
    // Holds the playhead on this frame; the rest of the script still runs, and the interval
    // started below leads on from here.
    frame.callProperty(frame.publicName("stop"), self);
    keepTheDeviceAwake(frame);
    setUpStage(frame, self);
    startLaunchInterval(frame, self);
    // Opposite signs move the panels apart, each at 50 pixels a second.
    slidePanel(frame, self, "loadingLeft", -kLoadingPanelTravel);
    slidePanel(frame, self, "loadingRight", kLoadingPanelTravel);
    frame.callProperty(frame.publicName("checkRotation"), self);
    setField(frame, self, "cameraAccessNeeded", razuvez::falseAtom);
    setField(frame, self, "cameraZephylIsSupported", razuvez::trueAtom);
    // The two camera fields are set before this call so that they already hold their values while
    // it runs.
    frame.callProperty(frame.publicName("initializeCamera"), self);
    // Comes last, so that the fields prepared above are in place before a stage event can reach
    // the handlers.
    listenToTheStage(frame, self);
    return razuvez::undefinedAtom;
}

// Binds the constructor and two of the eleven frame methods that registerFrameScripts looks up by
// name.
const GameBindings kMainTimeline{
    compiled<&constructMainTimeline>(methods::TrelbowCuriovaApple_doc_MainTimeline_iinit),
    compiled<&frame1>(methods::TrelbowCuriovaApple_doc_MainTimeline_frame1),
    compiled<&frame2>(methods::TrelbowCuriovaApple_doc_MainTimeline_frame2),
};

} // namespace

} // namespace vyr::game
