#pragma once

// TintPlugin and its two subclasses blend a colour transform field by field
// toward an end transform; they share its records and render step.

#include "game/tween/PluginSupport.h"

namespace vyr::game::tween {

enum TintSlot : uint32_t { kTransform = kPluginSlotCount };

class TintPlugin {
public:
    static void construct(razuvez::CompiledFrame& frame, razuvez::MethodEnv* env, razuvez::VmObject* self,
                          const char* propName);
    // A record for every field that differs between start and end; each
    // record's target is the start transform.
    static void init(razuvez::CompiledFrame& frame, razuvez::VmObject* self, razuvez::Atom start, razuvez::Atom end);
    static razuvez::Atom newColorTransform(razuvez::CompiledFrame& frame);
};

} // namespace vyr::game::tween
