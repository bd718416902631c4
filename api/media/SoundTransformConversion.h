#pragma once

// Between the script's SoundTransform (gains as Numbers, 1 being the sound as
// recorded) and the mixer's SoundXform (whole percentages).

#include <cstdint>

#include "player/media/SoundXform.h"
#include "vm/core/Atom.h"

namespace coreplayer {
class PlayerToplevel;
}

namespace coreplayer::api {

// The gain times 100, truncated toward zero; NaN is 0 and values beyond the
// int32 range stop at its ends.
int32_t gainPercent(double gain);
SoundXform soundXformFromTransform(PlayerToplevel* toplevel, razuvez::Atom transform);
// A new SoundTransform with each percentage over 100.
razuvez::Atom newSoundTransform(PlayerToplevel* toplevel, const SoundXform& xform);

} // namespace coreplayer::api
