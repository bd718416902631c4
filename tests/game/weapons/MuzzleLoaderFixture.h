#pragma once

// A muzzle-loader's screen as the game shows it: the playhead sent to the
// weapon's frame, whose script makes the clip and builds its option menu,
// and the placement settled. Both options that change a shot are on, so
// tests see the torch and the smoke; each test sets what it needs of the
// rest.

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/weapons/CoachGunFixture.h"

namespace vyr::game::test {

// What tells the two muzzle-loaders apart in the tests.
struct MuzzleLoaderGun {
    const char* name;
    const char* frameLabel;
    const char* field;
    bool frizzen;
    double fullCock;
    double halfCockMax;
    double halfCockMin;
    double halfCock;
    const char* fullCockSound;
    const char* halfCockSound;
    const char* deCockSound;
    const char* dryFireSound;
    const char* fireSound;
    // The ramrod's touch area, and which way a swipe on the drawn rod rams.
    const char* ramrodArea;
    double ramSwipe;
};

inline const MuzzleLoaderGun kFlintlockGun{
    "flintlock",         "weapon05",          "stage_Flintlock",   true,        -95, -85, -35, -50,
    "Flintlock_FullCock", "Flintlock_HalfCock", "Flintlock_DeCock", "Flintlock_DryFire", "Flintlock_Fire",
    "mc_Ramrod",         40};
inline const MuzzleLoaderGun kBlunderbussGun{
    "blunderbuss",          "weapon01",             "stage_blunderbuss",   false,        -70, -60, -30, -40,
    "Blunderbuss_FullCock", "Blunderbuss_HalfCock", "Blunderbuss_DeCock", "Blunderbuss_DryFire", "Blunderbuss_Fire",
    "mc_hitbox_Ramrod",     -40};

class MuzzleLoaderFixture : public CoachGunFixture {
protected:
    void enterScreen(const MuzzleLoaderGun& weapon)
    {
        gun = &weapon;
        gunField = weapon.field;
        ASSERT_NO_FATAL_FAILURE(startGame());
        runFrames(2);
        set("delayFunctionActive", razuvez::falseAtom);
        EXPECT_EQ(call("gotoAndStop", {string(weapon.frameLabel)}), "undefined");
        runSeconds(0.5);
        // The camera taken for the torch, as the menu's torch option does.
        set("cameraAccessNeeded", razuvez::trueAtom);
        EXPECT_EQ(call("zl_makeZephylCall"), "undefined");
        setGunFlag("enableCameraZephyl", true);
        setGunFlag("simulateSmokeEffects", true);
        takeTraces();
        sounds.played.clear();
    }

    // The handler of the clip called with a touch event at the local x.
    void touchHandler(const char* handler, const char* type, double localX)
    {
        EXPECT_EQ(gunCall(handler, {touchEvent(type, localX, 0)}), "undefined") << handler;
    }

    // A drag on the hammer's touch area by the handlers: begun at x 0 and
    // moved a point at a time to the travel, then let go when asked.
    void dragHammer(double travel, bool release = true)
    {
        touchHandler("zl_HammerBegin", "touchBegin", 0);
        const double step = travel < 0 ? -1 : 1;
        for (double x = step; std::abs(x) <= std::abs(travel); x += step)
            touchHandler("zl_HammerMove", "touchMove", x);
        if (release)
            touchHandler("zl_HammerEnd", "touchEnd", travel);
    }

    // The hammer let go at the angle.
    void releaseAt(double angle)
    {
        setGun("mc_Hammer.rotation", number(angle));
        touchHandler("zl_HammerEnd", "touchEnd", 0);
    }

    // A swipe on the rod by a touch of its own.
    void swipeRod(double travel)
    {
        touchHandler("zl_RamRodBegin", "touchBegin", 0);
        touchHandler("zl_RamRodMove", "touchMove", travel);
        touchHandler("zl_RamRodEnd", "touchEnd", travel);
    }

    // The stacking index of the child down the path in the clip.
    int indexOf(const char* part)
    {
        return std::stoi(gunCall("getChildIndex", {value(gunField + "." + part)}));
    }

    // How many children of the clip are of the class.
    int childrenOf(const char* className)
    {
        int count = 0;
        const int children = int(gunNumber("numChildren"));
        for (int index = 0; index < children; ++index) {
            const razuvez::Atom child = callOnValue(value(gunField), "getChildAt", index);
            count += text(child) == std::string("[object ") + className + "]";
        }
        return count;
    }

    razuvez::Atom callOnValue(razuvez::Atom object, const char* name, int argument)
    {
        razuvez::Atom answer = razuvez::undefinedAtom;
        EXPECT_TRUE(inCore([&] {
            razuvez::Atom argv[] = {object, razuvez::intAtom(argument)};
            answer = razuvez::atomObject(read(object, name))->call(1, argv);
        })) << name << ": " << raisedText;
        return answer;
    }
    using CoachGunFixture::callOnValue;

    // Where a part is after the tweens have run.
    std::pair<double, double> placeOf(const std::string& part)
    {
        return {gunNumber(part + ".x"), gunNumber(part + ".y")};
    }

    const MuzzleLoaderGun* gun = nullptr;
};

} // namespace vyr::game::test
