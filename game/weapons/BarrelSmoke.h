#pragma once

// The smoke that curls from a muzzle after a shot, the same on every weapon
// clip that has it: it fades in while its frames step round, holds, fades
// out and stops; a new start first stops the running loop. The clip keeps
// it in mc_BarrelSmoke, its step in barrelSmokeFPS and whether it runs in
// smokeAnimationActive.

#include "vm/core/VmObject.h"

namespace razuvez {
class MethodEnv;
}

namespace vyr::game::weapons {

razuvez::Atom startBarrelSmokeAnimation(razuvez::VmObject* receiver, razuvez::MethodEnv* env);
razuvez::Atom playBarrelSmokeAnimation(razuvez::VmObject* receiver, razuvez::MethodEnv* env);
razuvez::Atom fadeDownSmokeAnimation(razuvez::VmObject* receiver, razuvez::MethodEnv* env);
razuvez::Atom stopBarrelSmokeAnimation(razuvez::VmObject* receiver, razuvez::MethodEnv* env);

} // namespace vyr::game::weapons
