#pragma once

// A weapon screen with its option menu: the game started on the virtual
// clock, the playhead sent to the weapon's frame, and the menu's buttons
// pressed by dispatching the events their listeners hear.

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/GameFixture.h"

namespace vyr::game::test {

struct MenuWeapon {
    const char* label;
    const char* clipField;
    const char* suffix;
    // The wide layout an empty store gives: x, y, width, height.
    double wide[4];
    double tight[4];
    bool unlimitedAmmo;
    bool reloadOptions;
};

inline constexpr MenuWeapon kCoachGun{"weapon06", "stage_CoachGun", "CoachGun", {328, 271, 1606, 856.8},
                                      {205, 338, 3959.7, 2112.5}, true, true};
inline constexpr MenuWeapon kFlintlock{"weapon05", "stage_Flintlock", "Flintlock", {161, 237, 1705.7, 677.4},
                                       {98, 330, 5407.25, 2147.5}, false, false};
inline constexpr MenuWeapon kRifle{"weapon04", "stage_M1873", "M1873", {360, 223, 2620.45, 1143.6},
                                   {286, 269, 7562.9, 3300.5}, true, false};
inline constexpr MenuWeapon kRevolver{"weapon03", "stage_SAA", "ColtSAA", {284, 276, 1662.35, 1785.6},
                                      {212, 296, 2677.95, 2876.45}, true, false};
inline constexpr MenuWeapon kCapRevolver{"weapon02", "stage_ColtNavy", "ColtNavy", {182, 284, 1358.6, 1264.25},
                                         {150, 260, 2367.55, 2230.2}, false, false};
inline constexpr MenuWeapon kBlunderbuss{"weapon01", "stage_blunderbuss", "Blunderbuss", {238, 235, 1897.95, 1208.05},
                                         {-13, 275, 2483.25, 1580.6}, false, false};
// The weapons whose clips can be entered now.
inline constexpr const MenuWeapon* kEnterableWeapons[] = {&kCoachGun,   &kFlintlock,   &kRifle,
                                                          &kRevolver,   &kCapRevolver, &kBlunderbuss};

// How near a gun's width or height comes back to the one the menus set: the
// clip's scale is held in 16.16 fixed point and its bounds in whole twips,
// so that the revolvers' frames, some 7,000 to 9,000 pixels across, come
// back up to three twips short.
inline constexpr double kSizeReadBack = 0.2;

inline constexpr const char* kPanel = "settings_Menu_All";
inline constexpr const char* kFirstPage = "settings_Menu_All.settings_tab_Options_01";
inline constexpr const char* kSecondPage = "settings_Menu_All.settings_tab_Options_02";

class WeaponMenuFixture : public GameFixture {
protected:
    // The game on its loading frame, before any screen, its hand-over to
    // the home screen (due 2.5 s after the start) called off so that it
    // cannot leave the screen a test enters. The first-use hints were
    // closed long ago: the selection screen the menus leave to shows none.
    void startOnLoadingFrame()
    {
        ASSERT_NO_FATAL_FAILURE(startGame());
        runFrames(2);
        set("delayFunctionActive", razuvez::falseAtom);
        for (const char* hint : {"hint01CheckedData", "hint02CheckedData", "hint03CheckedData", "hint04CheckedData"})
            store(hint, razuvez::trueAtom);
    }

    // The weapon's frame entered and its first frame shown.
    // From the selection screen, after its own teardown (its listeners off,
    // its arrows stopped), as its exit does.
    void enter(const MenuWeapon& weapon)
    {
        if (get("currentFrameLabel") == "weaponSelect")
            EXPECT_EQ(call("killAllEventsOfWeaponSelectScreen"), "undefined");
        EXPECT_EQ(call("gotoAndStop", {string(weapon.label)}), "undefined");
        runFrames(1);
    }

    void startOn(const MenuWeapon& weapon)
    {
        ASSERT_NO_FATAL_FAILURE(startOnLoadingFrame());
        enter(weapon);
    }

    // So many seconds of frames at 60 a second.
    void wait(double seconds) { runFrames(int64_t(std::lround(seconds * 60))); }

    std::string dispatch(const std::string& path, razuvez::Atom event)
    {
        return callOn(path, "dispatchEvent", {event});
    }

    // The mouse event of the type ("click", "mouseDown") on the clip down the path.
    std::string mouse(const std::string& path, const char* type)
    {
        return dispatch(path, construct("zephyl.events::MouseEvent", {string(type), razuvez::trueAtom}));
    }

    std::string press(const std::string& path) { return mouse(path, "mouseDown"); }
    std::string onFirstPage(const char* name) { return std::string(kFirstPage) + "." + name; }
    std::string onSecondPage(const char* name) { return std::string(kSecondPage) + "." + name; }
    std::string click(const std::string& path) { return mouse(path, "click"); }

    razuvez::Atom keyEvent(const char* type, uint32_t keyCode)
    {
        return construct("zephyl.events::KeyboardEvent", {string(type), razuvez::trueAtom, razuvez::trueAtom,
                                                          razuvez::intAtom(0), core->atomFromDouble(keyCode)});
    }

    razuvez::Atom classNamed(const char* qualifiedName)
    {
        razuvez::Atom found = razuvez::undefinedAtom;
        EXPECT_TRUE(inCore([&] {
            coreplayer::MovieScriptEnv* env = core->movieScriptEnv(&stage->displayList()->rootMovie()->scriptSide());
            found = core->playerToplevel()->getDefinition(env->codeContext(), core->internLatin1(qualifiedName));
        })) << qualifiedName << ": " << raisedText;
        return found;
    }

    // The application object the game's code made when it first asked for it.
    razuvez::Atom application()
    {
        razuvez::VmObject* made = core->applicationObject();
        EXPECT_NE(made, nullptr);
        return made ? made->toAtom() : razuvez::undefinedAtom;
    }

    // A device key's event of the type ("keyDown", "keyUp") on the application object.
    std::string key(const char* type, uint32_t keyCode)
    {
        const razuvez::Atom event = keyEvent(type, keyCode);
        const razuvez::Atom target = application();
        std::string answer;
        const bool ran = inCore([&] {
            razuvez::Atom argv[] = {target, event};
            answer = text(razuvez::atomObject(read(target, "dispatchEvent"))->call(1, argv));
        });
        return ran ? answer : raisedText;
    }

    bool listens(const std::string& path, const char* type)
    {
        return callOn(path, "hasEventListener", {string(type)}) == "true";
    }

    // A collection of everything the roots do not reach.
    void collectAll()
    {
        gc->collect(false, true);
        gc->finishLazySweep();
    }

    int32_t liveTimers() { return player->intervals().count(); }

    std::string stored(const std::string& key) { return get("mySharedObject.data." + key); }

    // The frame a check box shows.
    std::string box(const char* page, const char* name) { return get(std::string(page) + "." + name + ".currentFrame"); }
};

} // namespace vyr::game::test
