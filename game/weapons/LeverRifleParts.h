#pragma once

// The lever-action rifle's words shared by its families of methods: the
// cartridge's two labels, when the lever counts as closed, and the clip as
// the main timeline holds it.

#include "vm/exec/CompiledFrame.h"

namespace vyr::game::weapons::rifle {

inline constexpr const char* kLive = "pistol1911_Full";
inline constexpr const char* kFired = "pistol1911_Spent";
// The lever counts as closed above this rotation.
inline constexpr double kLeverClosedAbove = -1;
// Past this many rounds the magazine is the menu's unlimited one.
inline constexpr double kNormalTube = 15;

// The main timeline's stage_M1873: the rifle as placed.
razuvez::Atom placedRifle(razuvez::CompiledFrame& frame, razuvez::Atom self);
// Whether the lever is closed.
bool leverClosed(razuvez::CompiledFrame& frame, razuvez::Atom self);
// Whether the safety is on.
bool onSafe(razuvez::CompiledFrame& frame, razuvez::Atom self);
// The smoke that puffs out of the action behind a thrown case.
void smokeChamber(razuvez::CompiledFrame& frame, razuvez::Atom self);

} // namespace vyr::game::weapons::rifle
