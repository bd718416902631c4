#pragma once

// A revolver's screen as the game shows it: the playhead sent to the
// weapon's frame, whose script makes the clip and builds its option menu,
// and the placement settled; torch and smoke on. Handlers are called with
// events made for their thresholds, as the muzzle-loaders' tests do.

#include <string>
#include <vector>

#include "tests/game/weapons/MuzzleLoaderFixture.h"

namespace vyr::game::test {

// What tells the two revolvers apart in the tests.
struct RevolverGun {
    const char* name;
    const char* frameLabel;
    const char* field;
    bool capAndBall;
    // The field naming the chamber under the hammer, and the sounds' prefix.
    const char* firingField;
    const char* prefix;
    double pollMilliseconds;
    // Where the gate's chamber stands after set-up and after one chamber.
    int firstLoad;
    int secondLoad;
    const char* cylinder;
    double smokeBurstX;
    double chamberSmokeX;
    double chamberSmokeY;
};

inline const RevolverGun kCapAndBall{"cap-and-ball", "weapon02",  "stage_ColtNavy", true, "currentChamberRound",
                                     "ColtNavy",     100,         6,                1,    "mc_Crane.mc_Cylinder",
                                     1680,           455,         -485};
inline const RevolverGun kSingleAction{"single-action", "weapon03", "stage_SAA", false, "currentRound", "SAA", 10, 1, 2,
                                       "mc_Cylinder",   1480,       411,         -560};

class RevolverFixture : public MuzzleLoaderFixture {
protected:
    void enterRevolver(const RevolverGun& weapon)
    {
        revolver = &weapon;
        gunField = weapon.field;
        ASSERT_NO_FATAL_FAILURE(startGame());
        runFrames(2);
        set("delayFunctionActive", razuvez::falseAtom);
        EXPECT_EQ(call("gotoAndStop", {string(weapon.frameLabel)}), "undefined");
        runSeconds(0.5);
        set("cameraAccessNeeded", razuvez::trueAtom);
        EXPECT_EQ(call("zl_makeZephylCall"), "undefined");
        setGunFlag("enableCameraZephyl", true);
        setGunFlag("simulateSmokeEffects", true);
        takeTraces();
        sounds.played.clear();
    }

    // The sound of the weapon's own ("Full_Cock" is "SAA_Full_Cock").
    std::string own(const char* sound) const { return std::string(revolver->prefix) + "_" + sound; }

    double firing() { return gunNumber(revolver->firingField); }

    void setText(const std::string& path, const char* stored) { setGun(path, string(stored)); }

    // The hammer settled where a release at the angle leaves it.
    void settleAt(double angle)
    {
        releaseAt(angle);
        runSeconds(0.3);
    }

    // The hammer drawn to full cock by the finger and let go, its advance
    // run out.
    void cock()
    {
        dragHammer(-100);
        runSeconds(0.4);
    }

    // The trigger pulled and let go.
    void pull()
    {
        touchHandler("zl_TriggerBegin", "touchBegin", 0);
        touchHandler("zl_TriggerEnd", "touchEnd", 0);
    }

    // A touch event at a local y.
    void touchY(const char* handler, const char* type, double localY)
    {
        EXPECT_EQ(gunCall(handler, {touchEvent(type, 0, localY)}), "undefined") << handler;
    }

    std::vector<std::string> played()
    {
        std::vector<std::string> names;
        for (const PlayedSound& sound : sounds.played)
            names.push_back(sound.name);
        sounds.played.clear();
        return names;
    }

    const RevolverGun* revolver = nullptr;
};

} // namespace vyr::game::test
