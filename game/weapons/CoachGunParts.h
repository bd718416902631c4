#pragma once

// The coach gun's numbers shared by its families of methods, and the clip
// as the main timeline holds it.

#include "vm/exec/CompiledFrame.h"

namespace vyr::game::weapons {

// Shells: where they wait and hide, left of their seats, and how they slide.
constexpr double kStagingOffset = 250;
constexpr double kHiddenOffset = 600;
constexpr double kSecondShellStagingOffset = 80;
constexpr double kShellSlideSeconds = 0.3;
constexpr double kStagingAlpha = 0.5;
constexpr double kBarrelSmokeFrameSeconds = 0.05;
// Requested sensor intervals in milliseconds.
constexpr double kSlowSensorInterval = 100000;
constexpr double kFastSensorInterval = 25;
constexpr double kFastReferenceInterval = 50;

// The main timeline's stage_CoachGun: the clip as placed.
razuvez::Atom placedGun(razuvez::CompiledFrame& frame, razuvez::Atom self);

} // namespace vyr::game::weapons
