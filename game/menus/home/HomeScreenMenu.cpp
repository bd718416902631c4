// The home screen's build: one object per visit, made by the main
// timeline's buildHomeSettingsMenu, which plays the entry, hooks every
// listener of the screen to its operations from one table, starts the
// banner's timer and the slideshow, and takes its listeners off again when
// the screen is left for the weapons.

#include <string>

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/menus/home/HomeMenu.h"
#include "game/menus/home/HomeScreenSteps.h"
#include "vm/abc/Traits.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"

namespace vyr::game::home {

namespace {

using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace classes = block::classes;
namespace methods = block::methods;

// The timer counts in milliseconds, so this is 4.5 seconds between ticks, while the tween times
// below are in seconds.
constexpr int32_t kMessageMilliseconds = 4500;
constexpr double kFlagSeconds = 0.25;
constexpr double kFirstFlagSeconds = 0.5;
constexpr double kRedBarSeconds = 0.2;
constexpr double kMessageFadeDelay = 0.1;

// Tells sourceOf where to find the object that dispatches the event. Only Main rows use a path;
// Application and Timer rows carry nullptr there.
enum class Source { Main, Application, Timer };

// A listener of the screen: what it listens to (an instance down a path
// from the main timeline), the event and the operation, and whether
// leaving takes it off. Every one is weak, without capture, at priority 0.
struct Listener {
    // The group number passed to registerListeners. It only selects rows: within one group,
    // listeners are added in table order, and a row whose number is not passed during the build is
    // not added.
    int32_t step;
    Source source;
    // Instance names joined by dots, starting from a child of the main timeline; nullptr unless
    // the source is Main.
    const char* path;
    const char* eventClass;
    const char* eventType;
    // Name of a script method of the menu object. It is looked up once when the listener is added
    // and again when it is removed, so both lookups must give the same method.
    const char* operation;
    // Read only by killAllEventsOfHomeScreen; registration ignores it.
    bool removedOnLeaving;
};

// In the order the build registers them, by its steps.
constexpr Listener kListeners[] = {
    {2, Source::Main, "homeFacebook", "MouseEvent", "CLICK", "zl_homeFacebook", true},
    {2, Source::Main, "homeTwitter", "MouseEvent", "CLICK", "zl_homeTwitter", true},
    {3, Source::Main, "homeRate", "MouseEvent", "CLICK", "zl_homeRate", false},
    {4, Source::Main, "homeSelectTrelbow", "MouseEvent", "CLICK", "zl_homeSelectTrelbow", true},
    {8, Source::Timer, nullptr, "TimerEvent", "TIMER", "onTick", false},
    {kPopUpListeners, Source::Main, "rateAll.rateYes", "MouseEvent", "CLICK", "zl_userIsRating", true},
    {kPopUpListeners, Source::Main, "rateAll.rateLater", "MouseEvent", "CLICK", "zl_userIsNotRating", true},
    {kPopUpListeners + 1, Source::Main, "crossPromoteMarrowAll.rateYes", "MouseEvent", "CLICK", "zl_userClickMarrow", true},
    {kPopUpListeners + 1, Source::Main, "crossPromoteMarrowAll.rateLater", "MouseEvent", "CLICK", "zl_userIsNotClickMarrow", true},
    {kPopUpListeners + 2, Source::Main, "crossPromoteSarvik1All.rateYes", "MouseEvent", "CLICK", "zl_userClickSarvik1", true},
    {kPopUpListeners + 2, Source::Main, "crossPromoteSarvik1All.rateLater", "MouseEvent", "CLICK", "zl_userIsNotClickSarvik1", true},
    {kPopUpListeners + 3, Source::Main, "crossPromoteSarvik2All.rateYes", "MouseEvent", "CLICK", "zl_userClickSarvik2", true},
    {kPopUpListeners + 3, Source::Main, "crossPromoteSarvik2All.rateLater", "MouseEvent", "CLICK", "zl_userIsNotClickSarvik2", true},
    {kUpgradeListeners, Source::Main, "upgradeCuriovaPopUp.rateYes", "MouseEvent", "CLICK", "zl_userClickCuriovaUpgrade", true},
    {kUpgradeListeners, Source::Main, "upgradeCuriovaPopUp.rateLater", "MouseEvent", "CLICK", "zl_userIsNotClickCuriovaUpgrade",
     true},
    {kSoundListener, Source::Main, "sound_Settings", "MouseEvent", "CLICK", "clickToToggleHomeMusic", false},
    {kPanelButtonListeners, Source::Main, "gear_Settings", "MouseEvent", "CLICK", "clickToLoadHomeMenu", true},
    {kPanelButtonListeners, Source::Main, "home_Quit", "MouseEvent", "CLICK", "clickToLoadQuitMenu", true},
    {kPanelListeners, Source::Main, "settings_Menu_All_Home.settings_tab_Options_01.settings_btn_rotation_01", "MouseEvent",
     "MOUSE_DOWN", "switchRotation01", true},
    {kPanelListeners, Source::Main, "settings_Menu_All_Home.settings_tab_Options_01.settings_btn_rotation_02", "MouseEvent",
     "MOUSE_DOWN", "switchRotation02", true},
    {kPanelListeners, Source::Main, "settings_Menu_All_Home.settings_tab_Options_01.settings_btn_rotation_03", "MouseEvent",
     "MOUSE_DOWN", "switchRotation03", true},
    {kPanelListeners, Source::Main, "settings_Menu_All_Home.settings_tab_Options_01.settings_btn_rotation_04", "MouseEvent",
     "MOUSE_DOWN", "switchRotation04", true},
    {kPanelListeners, Source::Main, "settings_Menu_All_Home.settings_tab_Options_01.settings_btn_ResetAll", "MouseEvent",
     "MOUSE_DOWN", "resetAllSOCheck", true},
    {kPanelListeners, Source::Main, "settings_Menu_All_Home.settings_tab_Options_01.settings_btn_ResetWarnings", "MouseEvent",
     "MOUSE_DOWN", "resetAllWarningsSOCheck", true},
    {kPanelListeners, Source::Main, "settings_Menu_All_Home.settings_tab_Options_01.settings_btn_ZephylOn", "MouseEvent",
     "MOUSE_DOWN", "enableAllZephylCheck", true},
    {kPanelListeners, Source::Main, "settings_Menu_All_Home.settings_tab_Options_01.settings_btn_ZephylOff", "MouseEvent",
     "MOUSE_DOWN", "disableAllZephylCheck", true},
    {kPanelListeners, Source::Main, "settings_Menu_All_Home.settings_tab_Options_01.settings_btn_FlickerZephylOn", "MouseEvent",
     "MOUSE_DOWN", "enableAllFlickerZephylCheck", true},
    {kPanelListeners, Source::Main, "settings_Menu_All_Home.settings_tab_Options_01.settings_btn_SmokeOn", "MouseEvent",
     "MOUSE_DOWN", "enableAllSmokeCheck", true},
    {kPanelListeners, Source::Main, "settings_Menu_All_Home.settings_tab_Options_01.settings_btn_SmokeOff", "MouseEvent",
     "MOUSE_DOWN", "disableAllSmokeCheck", true},
    {kPanelListeners, Source::Main, "settings_Menu_All_Home.settings_btn_Save", "MouseEvent", "CLICK", "saveOptions", true},
    {kPanelListeners, Source::Main, "settings_Menu_All_Home.settings_btn_Cancel", "MouseEvent", "CLICK", "cancelOptions", true},
    {kPanelListeners, Source::Main, "settings_Quit_All_Home.settings_btn_Cancel", "MouseEvent", "CLICK", "cancelQuit", true},
    {kPanelListeners, Source::Main, "settings_Quit_All_Home.settings_btn_Quit", "MouseEvent", "CLICK", "yesQuit", true},
    {kKeyListeners, Source::Application, nullptr, "KeyboardEvent", "KEY_DOWN", "onMenuKeyDown", true},
    {kKeyListeners, Source::Application, nullptr, "KeyboardEvent", "KEY_UP", "onMenuKeyUp", true},
    {kBannerListeners, Source::Main, "homeMsg01", "MouseEvent", "CLICK", "zl_homeUpgradeLink", true},
};

// Finds the dispatcher anew on every call, so whatever a row refers to must already exist when its
// group is registered, and must still be reachable when it is removed. The Timer row therefore
// needs messageTimer to be set first.
Atom sourceOf(HomeMenu& menu, const Listener& listener)
{
    switch (listener.source) {
    case Source::Application:
        return field(menu.frame(), definition(menu.frame(), "zephyl.desktop", "NativeApplication"), "nativeApplication");
    case Source::Timer: return menu.get("messageTimer");
    case Source::Main: break;
    }
    // Reached for Main rows only. A path such as "settings_Menu_All_Home.settings_btn_Save" leads
    // from the timeline through the panel to its button.
    return menu.instance(listener.path);
}

// Reads the event's name from the constant on its event class instead of repeating the string
// here: the row with MouseEvent and CLICK reads CLICK from zephyl.events.MouseEvent. A name in the
// table must therefore match a constant of that class.
Atom eventType(HomeMenu& menu, const Listener& listener)
{
    return field(menu.frame(), definition(menu.frame(), "zephyl.events", listener.eventClass), listener.eventType);
}

} // namespace

// Goes through the whole table and adds the rows of one group, so step 2 adds homeFacebook and
// homeTwitter and nothing else. A number that no row carries adds nothing. The build and
// setUpSettings decide when each group is added.
void registerListeners(HomeMenu& menu, int32_t step)
{
    CompiledFrame& frame = menu.frame();
    for (const Listener& listener : kListeners) {
        if (listener.step != step)
            continue;
        // The last three arguments are the capture flag, the priority and the weak flag, in the
        // order addEventListener takes them. killAllEventsOfHomeScreen has to pass the same
        // capture flag.
        frame.callProperty(frame.publicName("addEventListener"), sourceOf(menu, listener), eventType(menu, listener),
                           menu.operation(listener.operation), razuvez::falseAtom, razuvez::intAtom(0),
                           razuvez::trueAtom);
    }
}

namespace {

// The slot defaults go in first, then the base constructor runs, and only then is the main
// timeline stored, so that no default overwrites it. Nothing is animated or hooked up here; that
// waits for the separate call to build.
Atom construct(VmObject* self, VmObject* main, MethodEnv* env)
{
    env->method()->declaringTraits()->initSlotDefaults(self, env->toplevel());
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    menu.put("main", valueOf(main));
    return razuvez::undefinedAtom;
}

// Starts the upper rows. With from() the values given are where the clip starts and its present
// state is where it ends; with to() they are the end, so clips moved by to() are first put in
// their starting state.
void enterFirstRows(HomeMenu& menu)
{
    const Atom select = menu.member("homeSelectTrelbow");
    menu.from(select, 1, {{"x", menu.number(menu.pastRight(select))}});
    const Atom message = menu.member("homeMsg01");
    menu.setNumber(message, "alpha", 0);
    // Half a second of delay and one second of fading, so the banner is fully in only 1.5 seconds
    // after the build. Leaving earlier than that meets this tween still pending, which
    // reverseHomeTweens has to handle.
    menu.to(message, 1, {{"alpha", razuvez::intAtom(1)}, {"delay", menu.number(0.5)}});
    const Atom redBar = menu.member("homeBarRed01");
    menu.setNumber(redBar, "x", menu.beforeLeft(redBar));
    menu.setNumber(redBar, "alpha", 0);
    menu.to(redBar, 0.5, {{"x", menu.member("redLine01X")}, {"alpha", razuvez::intAtom(1)}});
    // The lower bar is only parked here, transparent and beyond the right edge, at its final
    // height. enterLastRows slides it in to redLine02X.
    const Atom lowerBar = menu.member("homeBarRed02");
    menu.setNumber(lowerBar, "x", menu.pastRight(lowerBar));
    setField(menu.frame(), lowerBar, "y", menu.member("redLine02Y"));
    menu.setNumber(lowerBar, "alpha", 0);
    menu.from(menu.member("homeScreenSlideShowAll"), 1, {{"alpha", razuvez::intAtom(0)}});
}

// They start stacked at the middle button's place and spread out once the
// black bar is in.
void stackLinks(HomeMenu& menu)
{
    // homeTwitter gets no new x, as the middle place is its own and fadeInFlags only fades it in.
    // All three labels are moved, the Twitter one included, because each label has its own resting
    // x to travel to.
    const Atom middle = menu.member("twitterX");
    for (const char* link : {"homeFacebook", "homeTwitter", "homeRate"})
        menu.setNumber(menu.member(link), "alpha", 0);
    setField(menu.frame(), menu.member("homeFacebook"), "x", middle);
    setField(menu.frame(), menu.member("homeRate"), "x", middle);
    for (const char* label : {"homeFacebookType", "homeTwitterType", "homeRateType"}) {
        menu.setNumber(menu.member(label), "alpha", 0);
        setField(menu.frame(), menu.member(label), "x", middle);
    }
}

// Starts the bars, the logo and the corner buttons. It must follow enterFirstRows, which parks the
// lower red bar, and stackLinks, since the black bar's completion spreads the links from their
// stacked place.
void enterLastRows(HomeMenu& menu)
{
    const Atom blackBar = menu.member("homeBarBlack01");
    // When this quarter second is over, fadeInFlags runs and the links leave the stack. Without
    // the onComplete they would stay transparent.
    menu.from(blackBar, kFlagSeconds,
              {{"x", menu.number(menu.beforeLeft(blackBar))},
               {"alpha", razuvez::intAtom(0)},
               {"onComplete", menu.operation("fadeInFlags")}});
    menu.to(menu.member("homeBarRed02"), kFlagSeconds,
            {{"x", menu.member("redLine02X")}, {"alpha", razuvez::intAtom(1)}});
    const Atom logo = menu.member("homeLogoTrelbow");
    menu.setNumber(logo, "alpha", 0);
    // Ends 2.25 seconds after the build: a quarter second of delay and two seconds of fading.
    menu.to(logo, 2, {{"alpha", razuvez::intAtom(1)}, {"delay", menu.number(0.25)}});
    for (const char* button : {"gear_Settings", "sound_Settings", "home_Quit"}) {
        const Atom clip = menu.member(button);
        // The first letter picks the side: of these three names only home_Quit begins with h, so
        // it comes in from the left and the other two from the right. Another name beginning with
        // h would also come from the left.
        const double away = *button == 'h' ? menu.beforeLeft(clip) : menu.pastRight(clip);
        menu.from(clip, 0.5, {{"x", menu.number(away)}, {"alpha", razuvez::intAtom(0)}, {"delay", menu.number(0.5)}});
    }
}

// The timer is stored before its listener is registered, because sourceOf reads messageTimer to
// find it, and it is started last so that the first tick already has its listener.
void startMessageTimer(HomeMenu& menu)
{
    CompiledFrame& frame = menu.frame();
    // The second argument is the repeat count; 0 keeps the timer ticking until it is stopped,
    // which selectTrelbow does.
    menu.put("messageTimer", frame.construct(definition(frame, "zephyl.utils", "Timer"),
                                             razuvez::intAtom(kMessageMilliseconds), razuvez::intAtom(0)));
    registerListeners(menu, 8);
    menu.callOn(menu.get("messageTimer"), "start");
}

// The order matters in places: the clips are put in their starting states before the tweens that
// rely on them, the timer exists before its listener, and the settings are set up after the
// pop-ups. The tweens only start here and go on after build has returned.
Atom build(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    registerListeners(menu, 2);
    // Puts the rate button on its first frame before it can be clicked.
    menu.showFrame(menu.member("homeRate"), razuvez::intAtom(1));
    registerListeners(menu, 3);
    registerListeners(menu, 4);
    enterFirstRows(menu);
    stackLinks(menu);
    enterLastRows(menu);
    startMessageTimer(menu);
    menu.run("homeSlideshowStep1");
    // The indexes 0 to 3 are the offsets the table adds to kPopUpListeners, giving groups 10 to
    // 13. The upgrade pop-up's group, 14, lies outside this loop and is registered just after it.
    for (int32_t popUp = 0; popUp < kDecidedPopUps; ++popUp)
        decidePopUp(menu, popUp);
    registerListeners(menu, kUpgradeListeners);
    setUpSettings(menu);
    registerListeners(menu, kBannerListeners);
    return razuvez::undefinedAtom;
}

// Runs when the black bar's tween completes. The Twitter button fades in where it stands over half
// a second, while the other two buttons and all three labels slide from the middle to their
// resting places and fade in over a quarter second.
Atom fadeInFlags(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    menu.to(menu.member("homeTwitter"), kFirstFlagSeconds, {{"alpha", razuvez::intAtom(1)}});
    // Pairs each clip with the member that holds its resting x, read when the tween is made.
    const struct {
        const char* clip;
        const char* rest;
    } spreads[] = {
        {"homeFacebook", "facebookX"},         {"homeRate", "rateX"},
        {"homeTwitterType", "twitterTypeX"},   {"homeFacebookType", "facebookTypeX"},
        {"homeRateType", "rateTypeX"},
    };
    for (const auto& spread : spreads)
        menu.to(menu.member(spread.clip), kFlagSeconds, {{"x", menu.member(spread.rest)}, {"alpha", razuvez::intAtom(1)}});
    return razuvez::undefinedAtom;
}

// One body for the three link buttons, told apart by the template argument. The page address is
// read from the named member at the click, not when the listener is added.
template <const char* const* kAddress>
Atom openLink(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    menu.openPage(menu.member(*kAddress));
    return razuvez::undefinedAtom;
}

// These are named pointers with static storage because a string literal cannot be a template
// argument, while the address of such a constant can.
constexpr const char* kFacebookLink = "faceBookLink";
constexpr const char* kTwitterLink = "twitterLink";
constexpr const char* kRateLink = "rateLink";

// Starts the way out. The timer is stopped first so that no tick comes in during the exit.
Atom selectTrelbow(VmObject* self, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    setField(frame, menu.main(), "canExecuteFunctionsHome", razuvez::falseAtom);
    menu.callOn(menu.get("messageTimer"), "stop");
    menu.run("reverseHomeTweens");
    // Set after the exit tweens are started but still in time: goToWeaponSelectScreen reads it
    // only when the banner's last tween completes.
    setField(frame, menu.main(), "moveToThisFrameFromHome", text(frame, "weaponSelect"));
    return razuvez::undefinedAtom;
}

// Sends the entry's clips out again, mostly over closeAnimationSpeed. All these tweens run side by
// side, and only the banner's, started last, leads on to the next screen.
Atom reverseHomeTweens(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    const double d = menu.memberNumber("closeAnimationSpeed");
    const Atom gone = razuvez::intAtom(0);
    // Both helpers work out the off-screen x from the clip itself at the time of the call, so each
    // clip gets a target of its own.
    const auto right = [&](const char* clip) { return menu.number(menu.pastRight(menu.member(clip))); };
    const auto left = [&](const char* clip) { return menu.number(menu.beforeLeft(menu.member(clip))); };
    menu.to(menu.member("homeSelectTrelbow"), d, {{"x", right("homeSelectTrelbow")}});
    menu.to(menu.member("homeBarRed01"), d, {{"x", right("homeBarRed01")}, {"alpha", gone}});
    menu.to(menu.member("homeBarRed02"), d, {{"x", right("homeBarRed02")}, {"alpha", gone}});
    // Once the slides have faded out, their own tweens are ended too.
    menu.to(menu.member("homeScreenSlideShowAll"), d,
            {{"alpha", gone}, {"onComplete", menu.operation("killAllTweensSlideShow")}});
    menu.to(menu.member("settings_Menu_All_Home"), d, {{"alpha", gone}});
    menu.to(menu.member("homeBarBlack01"), d, {{"x", left("homeBarBlack01")}, {"alpha", gone}});
    menu.to(menu.member("homeBarRed02"), kRedBarSeconds, {{"x", right("homeBarRed02")}, {"alpha", gone}});
    for (const char* link : {"homeFacebook", "homeTwitter", "homeRate"})
        menu.to(menu.member(link), d, {{"x", left(link)}});
    for (const char* faded : {"homeTwitterType", "homeFacebookType", "homeRateType", "homeLogoTrelbow"})
        menu.to(menu.member(faded), d, {{"alpha", gone}});
    for (const char* button : {"gear_Settings", "sound_Settings"})
        menu.to(menu.member(button), d, {{"x", right(button)}, {"alpha", gone}});
    menu.to(menu.member("home_Quit"), d, {{"x", left("home_Quit")}, {"alpha", gone}});
    // The entry's fade-in of the banner waits half a second: starting
    // after the exit's fade, it would take over the banner's alpha and the
    // exit would never complete, leaving the screen frozen on home.
    const Atom banner = menu.member("homeMsg01");
    menu.killTweensOf(banner);
    // The screen changes 0.1 seconds plus lastAnimationSpeed after this point. The other exit
    // tweens are not waited for, so these two durations decide how much of them is seen.
    menu.to(banner, menu.memberNumber("lastAnimationSpeed"),
            {{"alpha", gone},
             {"delay", menu.number(kMessageFadeDelay)},
             {"onComplete", menu.operation("goToWeaponSelectScreen")}});
    return razuvez::undefinedAtom;
}

// The end of the exit, called by the banner's tween. The listeners have to go before the children:
// their sources are found by paths from the main timeline, and those paths lead through the very
// clips that are removed below.
Atom goToWeaponSelectScreen(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    // The slideshow's own fade also asks for this on completion; asking here covers an exit in
    // which that fade has not finished yet.
    menu.run("killAllTweensSlideShow");
    menu.run("killAllEventsOfHomeScreen");
    const Atom main = menu.main();
    // Removing index 0 moves the remaining children down by one, and the count is read again on
    // each pass, so three children take three passes and an empty timeline takes none.
    while (frame.toInt32(field(frame, main, "numChildren")) > 0) {
        frame.callProperty(frame.publicName("removeChildAt"), main, razuvez::intAtom(0));
        trace(frame, text(frame, "removing all stage children"));
    }
    // The timeline moves on only when it is empty, to the label selectTrelbow stored.
    menu.showFrame(main, field(frame, main, "moveToThisFrameFromHome"));
    return razuvez::undefinedAtom;
}

// Walks the same table as registerListeners, but over all groups at once, skipping the rows not
// marked for removal. A row whose group was not added does no harm, as removing an absent listener
// has no effect.
Atom killAllEventsOfHomeScreen(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    HomeMenu menu(frame, self);
    for (const Listener& listener : kListeners) {
        if (!listener.removedOnLeaving)
            continue;
        // The last argument is the capture flag. It must be false as at registration, since a
        // listener is matched by type, function and phase together.
        frame.callProperty(frame.publicName("removeEventListener"), sourceOf(menu, listener),
                           eventType(menu, listener), menu.operation(listener.operation), razuvez::falseAtom);
    }
    return razuvez::undefinedAtom;
}

// This one runs on the main timeline, not on a menu: it passes the timeline to the constructor,
// which stores it as main, and then calls build through the script by name.
Atom buildHomeSettingsMenu(VmObject* main, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom menu = frame.construct(definition(frame, "TrelbowCuriovaApple_doc", "HomeScreenMenu"), main->toAtom());
    frame.callProperty(frame.publicName("build"), menu);
    return razuvez::undefinedAtom;
}

// Shortens the method indices to the script method's name; it is undefined again right after the
// table.
#define VYR_HOME_METHOD(name) methods::TrelbowCuriovaApple_doc_HomeScreenMenu_##name

// Ties the functions above to script methods. The listener table, run() and operation() use the
// script names, so a function can be renamed freely while its script name cannot. The last row
// belongs to the main timeline's class, so it is written out without the macro.
const GameBindings kHomeScreenMenu{
    compiled<&coreplayer::api::classesScriptInit<classes::TrelbowCuriovaApple_doc_HomeScreenMenu>>(
        VYR_HOME_METHOD(init)),
    compiled<&coreplayer::api::emptyClassInit>(VYR_HOME_METHOD(cinit)),
    compiled<&construct>(VYR_HOME_METHOD(iinit)),
    compiled<&build>(VYR_HOME_METHOD(build)),
    compiled<&openLink<&kFacebookLink>>(VYR_HOME_METHOD(zl_homeFacebook)),
    compiled<&openLink<&kTwitterLink>>(VYR_HOME_METHOD(zl_homeTwitter)),
    compiled<&openLink<&kRateLink>>(VYR_HOME_METHOD(zl_homeRate)),
    compiled<&selectTrelbow>(VYR_HOME_METHOD(zl_homeSelectTrelbow)),
    compiled<&fadeInFlags>(VYR_HOME_METHOD(fadeInFlags)),
    compiled<&reverseHomeTweens>(VYR_HOME_METHOD(reverseHomeTweens)),
    compiled<&goToWeaponSelectScreen>(VYR_HOME_METHOD(goToWeaponSelectScreen)),
    compiled<&killAllEventsOfHomeScreen>(VYR_HOME_METHOD(killAllEventsOfHomeScreen)),
    compiled<&buildHomeSettingsMenu>(methods::TrelbowCuriovaApple_doc_MainTimeline_buildHomeSettingsMenu),
};

#undef VYR_HOME_METHOD

} // namespace

} // namespace vyr::game::home
