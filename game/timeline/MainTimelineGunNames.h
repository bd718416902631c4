#pragma once

// The weapons' names as the selection screen's set-up loads them.

#include "vm/exec/CompiledFrame.h"

namespace vyr::game {

// Every name slot from the store, its default where the store holds none,
// and the shown weapons' names as `gunNameArray`.
void loadGunNames(razuvez::CompiledFrame& frame, razuvez::Atom self);

} // namespace vyr::game
