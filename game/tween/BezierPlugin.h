#pragma once

// BezierPlugin: moves numeric properties along chains of quadratic Bezier
// segments, optionally turning the target along its path.

#include "game/tween/PluginSupport.h"

namespace vyr::game::tween {

class BezierPlugin {
public:
    static void construct(razuvez::CompiledFrame& frame, razuvez::MethodEnv* env, razuvez::VmObject* self);
    // The path of every property named by the points (and its own key as
    // the last point): control points, or points passed through.
    static void init(razuvez::CompiledFrame& frame, razuvez::VmObject* self, razuvez::VmObject* tween,
                     razuvez::Atom beziers, bool through);
};

} // namespace vyr::game::tween
