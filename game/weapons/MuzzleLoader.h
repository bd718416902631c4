#pragma once

// The two muzzle-loaders, the flintlock rifle and the caplock blunderbuss,
// share one body of methods: the same lock, ramrod, horn, ball and shot,
// told apart by the numbers and the few differences below. The flintlock
// primes a pan under a frizzen from a flask; the blunderbuss seats a
// percussion cap instead.

#include <array>
#include <optional>

#include "game/weapons/WeaponSteps.h"

namespace vyr::game::weapons {

// Where a clip made at run time goes in the weapon clip, and how big it is.
struct Placement {
    double x;
    double y;
    double width;
    double height;
};

struct MuzzleLoaderKind {
    // The main timeline's field that holds the placed clip.
    const char* placedField;
    // The classes of the sounds, in the order of kMuzzleLoaderSoundFields.
    std::array<const char*, 15> soundClasses;
    // Flintlock: a frizzen over a pan primed from a flask that moves up and
    // down only. Otherwise a cap offered and seated along x and y.
    bool frizzen;
    // The child that takes the ramrod's touches: the rod itself, or a touch area.
    const char* ramrodTouchArea;
    // Which way a swipe on the drawn rod rams: towards larger x, or smaller.
    bool ramTowardsLargerX;
    // Whether a ram counts only after the powder.
    bool ramNeedsPowder;
    HammerAngles hammer;
    double ramrodPulledOutX;
    double ramrodPackY;
    // Where the rod's ram ends along x; without it, 200 past the rod at rest.
    std::optional<double> ramrodJamX;
    double hornPouringX;
    double hornPouringY;
    double hornPouringRotation;
    // The ball set in the muzzle lies this far from where it is offered.
    double ballLoadedOffset;
    // The cap's hidden and offered places.
    double capHiddenX = 0;
    double capHiddenY = 0;
    double capStagingX = 0;
    double capStagingY = 0;
    Placement sparks;
    double sparksRotation;
    Placement smokeBurst;
    double smokeBurstDrift;
};

inline constexpr std::array<const char*, 15> kMuzzleLoaderSoundFields = {
    "fireSound",        "rodInsertSound",   "rodSlideOutSound", "rodRamBallSound",     "cockingSound",
    "decockingSound",   "halfcockingSound", "triggerBackSound", "triggerForwardSound", "dryFireSound",
    "ballLoadSound",    "frizenCloseSound", "frizenOpenSound",  "hornFillSound",       "primePanSound",
};

inline constexpr MuzzleLoaderKind kFlintlock{
    .placedField = "stage_Flintlock",
    .soundClasses = {"Flintlock_Fire", "Flintlock_Rod_Store", "Flintlock_Rod_Out", "Flintlock_Rod_Ram",
                     "Flintlock_FullCock", "Flintlock_DeCock", "Flintlock_HalfCock", "Flintlock_Trigger",
                     "SAA_Trigger_Forward", "Flintlock_DryFire", "Flintlock_BallLoad", "Flintlock_FrizenClose",
                     "Flintlock_FrizenOpen", "Flintlock_Horn", "Flintlock_PrimePan"},
    .frizzen = true,
    .ramrodTouchArea = "mc_Ramrod",
    .ramTowardsLargerX = true,
    .ramNeedsPowder = false,
    .hammer = {.maxRotation = -95, .halfCockMax = -85, .halfCockMin = -35, .halfCockRotation = -50},
    .ramrodPulledOutX = 3400,
    .ramrodPackY = -110,
    .ramrodJamX = std::nullopt,
    .hornPouringX = 2514,
    .hornPouringY = -340,
    .hornPouringRotation = 50,
    .ballLoadedOffset = -70,
    .sparks = {274, -112, 206, 142},
    .sparksRotation = 0,
    .smokeBurst = {2300, -103, 2183, 1048},
    .smokeBurstDrift = 300,
};

inline constexpr MuzzleLoaderKind kBlunderbuss{
    .placedField = "stage_blunderbuss",
    .soundClasses = {"Blunderbuss_Fire", "Flintlock_Rod_Store", "Flintlock_Rod_Out", "Flintlock_Rod_Ram",
                     "Blunderbuss_FullCock", "Blunderbuss_DeCock", "Blunderbuss_HalfCock", "Flintlock_Trigger",
                     "SAA_Trigger_Forward", "Blunderbuss_DryFire", "Flintlock_BallLoad", "Flintlock_FrizenClose",
                     "Flintlock_FrizenOpen", "Flintlock_Horn", "Flintlock_PrimePan"},
    .frizzen = false,
    .ramrodTouchArea = "mc_hitbox_Ramrod",
    .ramTowardsLargerX = false,
    .ramNeedsPowder = true,
    .hammer = {.maxRotation = -70, .halfCockMax = -60, .halfCockMin = -30, .halfCockRotation = -40},
    .ramrodPulledOutX = 2370,
    .ramrodPackY = -142,
    .ramrodJamX = 1211,
    .hornPouringX = 1954,
    .hornPouringY = -488,
    .hornPouringRotation = 50,
    .ballLoadedOffset = -200,
    .capHiddenX = 147,
    .capHiddenY = -570,
    .capStagingX = 342,
    .capStagingY = -296,
    .sparks = {409.3, -216.3, 149.65, 140.3},
    .sparksRotation = -35,
    .smokeBurst = {1577, -32, 4643, 2228},
    .smokeBurstDrift = 200,
};

// The numbers every muzzle-loader shares.
inline constexpr double kSwipe = 10;
inline constexpr double kBarrelSmokeSeconds = 0.05;

// The main timeline's field of the kind: the clip as placed.
inline Atom placedClip(CompiledFrame& frame, Atom self, const MuzzleLoaderKind& kind)
{
    return field(frame, mainTimeline(frame, self), kind.placedField);
}

// The child put above its siblings, so that it takes the touch where touch
// areas overlap.
void bringToFront(CompiledFrame& frame, Atom self, const char* childName);

} // namespace vyr::game::weapons

// The method's one code for both clips.
#define VYR_MUZZLE_LOADERS(name)                                                                                      \
    razuvez::builtin::compiled<&name>(block::methods::flintlock_All_##name),                                          \
        razuvez::builtin::compiled<&name>(block::methods::blunderbuss_All_##name)

// The method's code for both clips, each with its own kind.
#define VYR_MUZZLE_LOADER_KINDS(name)                                                                                 \
    razuvez::builtin::compiled<&name<kFlintlock>>(block::methods::flintlock_All_##name),                              \
        razuvez::builtin::compiled<&name<kBlunderbuss>>(block::methods::blunderbuss_All_##name)
