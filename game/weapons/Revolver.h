#pragma once

// The two revolvers, the cap-and-ball and the single-action, share one body
// for the hammer, the trigger, the cylinder's turning and the effects of a
// shot, told apart by the record below. The cap-and-ball charges each
// chamber with powder and ball at a gate two chambers behind the hammer and
// caps it; its loading lever, when down, blocks the cylinder and the
// hammer. The single-action takes cartridges at a gate one chamber behind
// the hammer and counts its shots.

#include <cstdint>
#include <span>

#include "game/weapons/WeaponSteps.h"

namespace vyr::game::weapons {

struct RevolverKind {
    // The main timeline's field that holds the placed clip.
    const char* placedField;
    // The side view of the cylinder that steps through its frames.
    const char* cylinderPath;
    // The field naming the chamber under the hammer.
    const char* firingField;
    // How many chambers the loading gate lies behind the hammer.
    int loadBehind;
    // Powder, ball, caps and the loading lever; the hammer's clicks also
    // work the loading gate's poll.
    bool capAndBall;
    // Where the smoke burst of a shot starts, past a spread of 200.
    double smokeBurstX;
    double chamberSmokeX;
    double chamberSmokeY;
    // The bolt timer's period, and whether the loading gate starts open.
    int32_t pollMilliseconds;
    bool gateStartsOpen;
};

inline constexpr RevolverKind kCapRevolver{
    .placedField = "stage_ColtNavy",
    .cylinderPath = "mc_Crane.mc_Cylinder",
    .firingField = "currentChamberRound",
    .loadBehind = 2,
    .capAndBall = true,
    .smokeBurstX = 1680,
    .chamberSmokeX = 455,
    .chamberSmokeY = -485,
    .pollMilliseconds = 100,
    .gateStartsOpen = true,
};

// The cylinder's touches, the same on both.
inline constexpr WeaponListener kCylinderListeners[] = {
    {"hitbox_Cylinder", "TouchEvent", "TOUCH_BEGIN", "zl_CylinderTouchBegin"},
    {"hitbox_Cylinder", "TouchEvent", "TOUCH_MOVE", "zl_CylinderTouchMove"},
    {"hitbox_Cylinder", "TouchEvent", "TOUCH_ROLL_OUT", "zl_CylinderTouchRollOut"},
};

inline constexpr RevolverKind kGateRevolver{
    .placedField = "stage_SAA",
    .cylinderPath = "mc_Cylinder",
    .firingField = "currentRound",
    .loadBehind = 1,
    .capAndBall = false,
    .smokeBurstX = 1480,
    .chamberSmokeX = 411,
    .chamberSmokeY = -560,
    .pollMilliseconds = 10,
    .gateStartsOpen = false,
};

// The lever down this far blocks the cylinder and the hammer.
inline constexpr double kLeverBlocks = 70;

// The names of the chambers' fields, chamber N at N - 1.
inline constexpr const char* kRoundFields[] = {"round01", "round02", "round03", "round04", "round05", "round06"};
inline constexpr const char* kBallFields[] = {"ball01", "ball02", "ball03", "ball04", "ball05", "ball06"};

// The chamber after or before, 1 to 6 round the cylinder.
inline int chamberAfter(int chamber, int steps)
{
    return ((chamber - 1 + steps) % 6 + 6) % 6 + 1;
}

// The cap-and-ball's side cap (holder "mc_Bullets") or side ball
// ("mc_Balls") of the chamber.
Atom sidePiece(CompiledFrame& frame, Atom self, const char* holder, int chamber);

// The chamber a name of kRoundFields gives, or 0.
int chamberNamed(CompiledFrame& frame, Atom name);

inline Atom placedRevolver(CompiledFrame& frame, Atom self, const RevolverKind& kind)
{
    return field(frame, mainTimeline(frame, self), kind.placedField);
}

// The set-up both clips share, before their own: the channels and sounds,
// the options and flags, the hammer's, the trigger's, the cylinder's and
// the smoke's numbers and the bolt timer, not started.
void setUpRevolver(CompiledFrame& frame, Atom self, const RevolverKind& kind, std::span<const WeaponSound> sounds);
void showFrame(CompiledFrame& frame, Atom clip, Atom frameOrLabel);
// The chamber under the hammer when it holds a charge or a live round, else 0.
int loadedChamberUnderHammer(CompiledFrame& frame, Atom self, const RevolverKind& kind);

} // namespace vyr::game::weapons

// The method's one code for both clips.
#define VYR_REVOLVERS(name)                                                                                           \
    razuvez::builtin::compiled<&name>(block::methods::ColtNavy_All_##name),                                           \
        razuvez::builtin::compiled<&name>(block::methods::SAA_All_##name)

// The method's code for both clips, each with its own kind.
#define VYR_REVOLVER_KINDS(name)                                                                                      \
    razuvez::builtin::compiled<&name<kCapRevolver>>(block::methods::ColtNavy_All_##name),                             \
        razuvez::builtin::compiled<&name<kGateRevolver>>(block::methods::SAA_All_##name)
